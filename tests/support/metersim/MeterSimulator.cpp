#include "MeterSimulator.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

MeterSimulator::MeterSimulator(QObject *parent)
    : QObject(parent)
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        qWarning() << "no pseudo-terminal:" << strerror(errno);
        return;
    }
    char name[128] = {};
    if (ptsname_r(m_master, name, sizeof name) != 0) {
        qWarning() << "no pseudo-terminal name:" << strerror(errno);
        return;
    }
    m_terminal = QString::fromLocal8Bit(name);
    const QString link = m_linkFolder.filePath(QStringLiteral("meter"));
    if (!m_linkFolder.isValid() || !QFile::link(m_terminal, link)) {
        qWarning() << "no link to" << m_terminal << "in" << m_linkFolder.path();
        return;
    }
    m_path = link;
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_slave >= 0) {
        // A meter line has no echo and no line editing, even before the host
        // sets its own modes.
        termios modes {};
        if (tcgetattr(m_slave, &modes) == 0) {
            cfmakeraw(&modes);
            tcsetattr(m_slave, TCSANOW, &modes);
        }
    }
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &MeterSimulator::readHost);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &MeterSimulator::flush);
    connect(&m_engine, &MeterEngine::output, this, &MeterSimulator::writeOut);
}

MeterSimulator::~MeterSimulator()
{
    hangUp();
}

void MeterSimulator::hangUp()
{
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    if (m_slave >= 0)
        ::close(m_slave);
    m_slave = -1;
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

bool MeterSimulator::isOpen() const
{
    return !m_path.isEmpty();
}

QString MeterSimulator::portPath() const
{
    return m_path;
}

MeterEngine &MeterSimulator::engine()
{
    return m_engine;
}

int MeterSimulator::hostHandles() const
{
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // A hung-up terminal is gone from /dev while the host still holds it.
        const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget();
        if (target == m_terminal || target == m_terminal + QLatin1String(" (deleted)"))
            ++count;
    }
    return m_slave >= 0 ? count - 1 : count;
}

MeterSimulator *MeterSimulator::probeAnswering(int protocol, QObject *parent)
{
    auto *meter = new MeterSimulator(parent);
    meter->engine().add(ProbeResponder(protocol));
    return meter;
}

void MeterSimulator::readHost()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            m_engine.feed(QByteArray(buffer, int(n)));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
}

void MeterSimulator::writeOut(const QByteArray &bytes)
{
    m_outgoing += bytes;
    flush();
}

void MeterSimulator::flush()
{
    if (m_master < 0) {
        // Hung up: nothing reaches the host any more.
        m_outgoing.clear();
        return;
    }
    while (!m_outgoing.isEmpty()) {
        const ssize_t n = ::write(m_master, m_outgoing.constData(), size_t(m_outgoing.size()));
        if (n > 0) {
            m_outgoing.remove(0, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    m_writeNotifier->setEnabled(!m_outgoing.isEmpty());
}

namespace {
constexpr const char *kPortsVariable = "KANORO_SERIAL_PORTS";
}

ScopedSerialPorts::ScopedSerialPorts(const QStringList &paths)
    : m_saved(qgetenv(kPortsVariable))
    , m_wasSet(qEnvironmentVariableIsSet(kPortsVariable))
{
    qputenv(kPortsVariable, ("only:" + paths.join(':')).toLocal8Bit());
}

ScopedSerialPorts::~ScopedSerialPorts()
{
    if (m_wasSet)
        qputenv(kPortsVariable, m_saved);
    else
        qunsetenv(kPortsVariable);
}
