#include "MeterSession.h"

#include "ProtocolMeter.h"
#include "meter/SerialComm.h"
#include "meter/SerialProtocol1.h"
#include "meter/SerialProtocol2.h"
#include "meter/SerialProtocol3.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

MeterSession::MeterSession(int protocol)
    : m_type(protocol)
    , m_settings(TempSettings::externalAgent("http://127.0.0.1:9/"))
    , m_simulator(std::make_unique<MeterSimulator>())
{
    m_ports = std::make_unique<ScopedSerialPorts>(QStringList { m_simulator->portPath() });
    engine().add(ProbeResponder(protocol));
}

MeterSession::~MeterSession()
{
    m_protocol.reset();
    delete m_link;
}

bool MeterSession::connect(int replyTimeoutMs)
{
    m_link = new SerialComm();
    QSignalSpy ready(m_link, &SerialComm::portReady);
    m_link->open();
    if (!ready.wait(3000) || m_link->protocolType() != m_type)
        return false;
    switch (m_type) {
    case 1:
        m_protocol = std::make_unique<SerialProtocol1>(m_link, nullptr);
        break;
    case 2:
        m_protocol = std::make_unique<SerialProtocol2>(m_link, nullptr);
        break;
    default:
        m_protocol = std::make_unique<SerialProtocol3>(m_link, nullptr);
        break;
    }
    m_protocol->setReplyTimeout(replyTimeoutMs);
    m_recorder = new ProtocolRecorder(m_protocol.get());
    return true;
}

void MeterSession::closeLine()
{
    m_simulator.reset();
}

void MeterSession::closeLineAt(ProtocolMeter &meter, const QByteArray &request, int occurrence)
{
    meter.addFault(request, occurrence, ProtocolMeter::Fault::Silence);
    meter.onRequest = [this, request, occurrence](const QByteArray &taken, int n) {
        if (taken == request && n == occurrence)
            QTimer::singleShot(0, [this] { closeLine(); });
    };
}
