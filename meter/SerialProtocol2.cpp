/*
 * Downloads readings one at a time over framed packets. requestCommand sets m_state to 1 when it
 * sends and refuses further requests while that value stands. Incoming bytes gather through
 * handleBytes until takeFrame returns a whole packet, which processPacket checks, parses and
 * answers with the next request: serial number, then count, then readings. A meter that stays
 * silent ends in timerEvent.
 */
#include "meter/SerialProtocol2.h"

#include "meter/SerialComm.h"

#include <QDebug>
#include <QTimerEvent>

using namespace MeterPacket;

namespace {
// Bytes per record. Dividing the data size by it drops a partial record: 25 data bytes give 2
// records.
constexpr int GlucRecordSize = 10;
}

SerialProtocol2::SerialProtocol2(SerialComm *comm, QObject *parent)
    : SerialProtocolAbstract(comm, parent, 2)
{
    qDebug() << Q_FUNC_INFO;
    m_replyTimeout = 5000;
}

SerialProtocol2::~SerialProtocol2()
{
    qDebug() << Q_FUNC_INFO;
    stopReplyTimer();
}

qint64 SerialProtocol2::requestCommand(
    const Sp::ProtocolCommand &command, QByteArray *first, QByteArray *second, QByteArray *)
{
    if (m_state == 1) {
        qDebug() << "Request Waiting......" << m_command;
        return 0;
    }
    // The test relies on the enum order from GLUC to DELD. A command in that range without a case
    // below, such as NCOT, is sent with empty data.
    if (command < Sp::GLUC || command > Sp::DELD)
        return 0;
    const QByteArray one = first ? *first : QByteArray();
    QByteArray data;
    switch (command) {
    case Sp::GLUC:
        qDebug() << "request GluecoseResultDataTx index =" << hex(one);
        data = one;
        break;
    case Sp::GLUE:
        data = one + (second ? *second : QByteArray());
        break;
    case Sp::WSNB:
        data = one;
        break;
    case Sp::WTIM:
        data = clockSettingData();
        break;
    default:
        break;
    }
    const QByteArray packet = frame(commandTag(command), data);
    // An empty frame must be refused before m_state becomes 1, or a request that was never sent
    // would block the later ones.
    if (packet.isEmpty())
        return 0;
    m_state = 1;
    qDebug() << "request" << hex(packet);
    m_command = command;
    return sendRequest(packet);
}

void SerialProtocol2::handleBytes(const QByteArray &bytes)
{
    if (!appendReplyBytes(bytes))
        return;
    const QByteArray packet = takeFrame();
    if (packet.isEmpty()) {
        qDebug() << "timerStart()";
        // The timer also covers a partial packet, so a meter that stops in the middle of one still
        // ends in a time-out.
        startReplyTimer();
        return;
    }
    m_lastPacket = packet;
    processPacket(packet);
}

void SerialProtocol2::processPacket(QByteArray packet)
{
    stopReplyTimer();
    // Set ahead of the check so that a rejected packet also frees requestCommand, and ahead of the
    // switch because the next request is sent from there.
    m_state = 2;
    // The check depends on which request is pending, so m_command has to be read here before it is
    // cleared.
    if (!acceptCrc(packet, m_command == Sp::GLUC))
        return;
    m_command = Sp::NONE;
    const Sp::ProtocolCommand command = tagToCommandProtocol2(packet);
    // Relies on the error values lying above LastNonErrorCommand in the enum.
    if (command > Sp::LastNonErrorCommand) {
        produceError(command, packet);
        return;
    }
    parseReceivedData(packet);
    switch (command) {
    case Sp::RSNB:
        m_state = 2;
        m_progress.reset();
        emit downloadProgress(m_progress.progress());
        requestCommand(Sp::NCOT, nullptr, nullptr, nullptr);
        break;
    case Sp::NCOT:
        m_progress.setTotal(readTotalCount(packet));
        emit downloadProgress(m_progress.progress());
        // A meter without readings is done: asking it for reading 1 would
        // only fetch whatever its empty memory holds.
        if (m_progress.total == 0)
            completeDownload(0);
        else
            requestReadings(Sp::GLUC);
        break;
    case Sp::GLUC:
        continueDownload(1, Sp::GLUC);
        break;
    case Sp::RTIM:
    case Sp::WTIM:
        break;
    default:
        emit errorUnresolvedCommand(command);
        break;
    }
}

QJsonObject SerialProtocol2::glucReading(const QByteArray &packet, int offset)
{
    const ReadingRecord record = readingRecord(packet, offset);
    const int breedIndex = qint8(byteAt(packet, offset + 9));
    qDebug() << "Index =" << breedIndex << "data = " << record.value << " gflag = " << record.flag;
    if (!acceptRecord(record))
        return QJsonObject();
    QJsonObject reading = readingObject(record);
    int base = 0;
    // Flags n and n + 4 share a base, and 5 to 7 also mark control solution. Flag 6 with a last
    // byte of 3 gives base 20, breed "23" and flag_cs "cs"; a flag outside both groups leaves base
    // 0.
    switch (record.flag) {
    case 1:
    case 5:
        base = 10;
        break;
    case 2:
    case 6:
        base = 20;
        break;
    case 3:
    case 7:
        base = 30;
        break;
    default:
        break;
    }
    const bool controlSolution = record.flag >= 5 && record.flag <= 7;
    reading.insert("flag_cs", controlSolution ? QStringLiteral("cs") : QStringLiteral("0"));
    for (const char *key : { "flag_meal", "flag_hilo", "flag_fasting", "flag_nomark", "flag_ketone" })
        reading.insert(key, QStringLiteral("0"));
    reading.insert("breed", QString::number(base + breedIndex));
    return reading;
}

void SerialProtocol2::parseReceivedData(QByteArray packet)
{
    const Sp::ProtocolCommand command = tagToCommandProtocol2(packet);
    if (takeSerialOrClock(command, packet))
        return;
    switch (command) {
    case Sp::GLUC: {
        // An empty object means the record was not accepted, so nothing is stored for it.
        const QJsonObject reading = glucReading(packet, DataOffset);
        if (!reading.isEmpty())
            prependReading(reading);
        break;
    }
    case Sp::GLUE: {
        // Protocol 2 never asks for GLUE; a stray reply is read as GLUC records and reported unresolved.
        const int count = (dataOf(packet).size()) / GlucRecordSize;
        for (int i = 0; i < count; ++i) {
            const QJsonObject reading = glucReading(packet, DataOffset + i * GlucRecordSize);
            if (!reading.isEmpty())
                prependReading(reading);
        }
        break;
    }
    default:
        break;
    }
}

void SerialProtocol2::timerEvent(QTimerEvent *event)
{
    if (isReplyTimer(event->timerId()))
        reportTimeout();
}
