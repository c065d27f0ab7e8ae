/*
 * Exchanges framed packets with the meter and runs downloads and command lists on top of them.
 * Requests are built in buildRequest and sent by requestCommand, which refuses while m_state is 1.
 * handleBytes sorts what arrives into raw acknowledgements, factory blocks and frames; frames go
 * to processPacket, which either requests the next download step or advances the list. Errors and
 * time-outs end a running list through failList.
 */
#include "meter/SerialProtocol3.h"

#include "app/Settings.h"
#include "meter/FactoryCommands.h"
#include "meter/SerialComm.h"

#include <QDebug>
#include <QJsonDocument>
#include <QLocale>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QTimerEvent>

using namespace MeterPacket;

namespace {
// Bit 3 of a record's flag byte: the meter's Hi mark.
constexpr quint8 HiMarkBit = 0x08;
// Looked at only when the Hi bit is clear.
constexpr quint8 LoMarkBit = 0x04;
} // namespace

SerialProtocol3::SerialProtocol3(SerialComm *comm, QObject *parent)
    : SerialProtocolAbstract(comm, parent, 3)
{
    qDebug() << Q_FUNC_INFO;
}

SerialProtocol3::~SerialProtocol3()
{
    qDebug() << Q_FUNC_INFO;
    stopReplyTimer();
}

// Does nothing; deletion goes through requestDeleteData.
void SerialProtocol3::deleteData() { }

// The flag makes processPacket stop after the serial number instead of going on to NCOT. The
// result is 0 whether or not the request went out.
int SerialProtocol3::readSerialNumberOnly()
{
    requestCommand(Sp::RSNB, nullptr, nullptr, nullptr);
    m_serialOnly = true;
    return 0;
}

// The result is 0 even when the request was refused. Success shows later as completeDelData,
// emitted once the meter's DELD reply is processed.
int SerialProtocol3::requestDeleteData()
{
    requestCommand(Sp::DELD, nullptr, nullptr, nullptr);
    return 0;
}

QByteArray SerialProtocol3::makeGluecoseResultDataTx(QByteArray index)
{
    return body("GLUC", index);
}

QByteArray SerialProtocol3::makeGluecoseResultDataTxExpanded(QByteArray index, QByteArray count)
{
    return body("GLUE", index + count);
}

QByteArray SerialProtocol3::makeCurrentIndexOfGluecose()
{
    return body("NCOT", QByteArray());
}

QByteArray SerialProtocol3::makeReadSerialNumber()
{
    return body("RSNB", QByteArray());
}

QByteArray SerialProtocol3::makeWriteSerialNumber(QByteArray serial)
{
    return body("WSNB", serial);
}

QByteArray SerialProtocol3::makeWriteAPNNumber() const
{
    const QString key = m_table.value("q_apnkey").toString();
    // The length byte counts the text and its closing zero: a key of 4 ASCII letters gives 5, the
    // letters, then 0.
    return body("WAPN", QByteArray(1, char(key.size() + 1)) + key.toLocal8Bit() + QByteArray(1, '\0'));
}

// Building this body already changes state: the new number becomes the current one and the pending
// one is emptied, in m_table and in Settings, before any meter reply. Call it once per new number,
// since a second call would find the pending number empty.
QByteArray SerialProtocol3::makeWriteNewSerialNumber()
{
    const QString serial = m_table.value("q_new_serialnumber").toString();
    m_table.insert("q_serialnumber", serial);
    m_table.insert("q_new_serialnumber", QString());
    Settings::instance()->setQcSerialNumbers(serial, QString());
    // Spaces are removed from the transmitted copy only; the stored number keeps them.
    QString compact = serial;
    compact.remove(' ');
    return body("WSNB", QByteArray(1, 0x0D) + compact.toLocal8Bit() + QByteArray(1, '\0'));
}

// Returns a complete request, or an empty array for a command that is refused. requestCommand
// relies on that empty result to leave its state untouched.
QByteArray SerialProtocol3::buildRequest(Sp::ProtocolCommand command, QByteArray *first, QByteArray *second)
{
    if (command == Sp::QC_READ_MEMORY)
        return QByteArray(); // only requestNextQcData sends it
    // Raw factory requests return here, so they get neither the header nor the CRC added below.
    if (FactoryCommands::isRaw(command))
        return FactoryCommands::request(command, m_table, m_readoutAddress);

    const QByteArray one = first ? *first : QByteArray();
    const QByteArray two = second ? *second : QByteArray();
    QByteArray requestBody;
    switch (command) {
    case Sp::GLUC:
        qDebug() << "request GluecoseResultDataTx index =" << hex(one);
        requestBody = makeGluecoseResultDataTx(one);
        break;
    case Sp::GLUE:
        requestBody = makeGluecoseResultDataTxExpanded(one, two);
        break;
    case Sp::NCOT:
        requestBody = makeCurrentIndexOfGluecose();
        break;
    case Sp::RSNB:
        requestBody = makeReadSerialNumber();
        break;
    case Sp::WSNB:
        requestBody = makeWriteSerialNumber(one);
        break;
    case Sp::WTIM:
        requestBody = body("WTIM", clockSettingData());
        break;
    case Sp::SVDT: {
        const int count = Settings::instance()->getSaveDataCount();
        // High byte first: a count of 300 is sent as 0x01 0x2C.
        requestBody = body("SVDT", QByteArray(1, char(count >> 8)) + QByteArray(1, char(count & 0xFF)));
        break;
    }
    case Sp::DBLE:
        requestBody = body("DBLE", QByteArray(1, char(FactoryCommands::tableInt(m_table, "u_setbleonoff"))));
        break;
    case Sp::WBLE: {
        const QString name = m_table.value("q_blename").toString();
        requestBody = body("WBLE", QByteArray(1, char(name.size() + 1)) + name.toLocal8Bit());
        break;
    }
    case Sp::WAPN:
        requestBody = makeWriteAPNNumber();
        break;
    case Sp::WKY1: {
        // Each request draws a new key. With the leading byte the data is 33 bytes long.
        QByteArray key(1, 0x27);
        for (int i = 0; i < 32; ++i)
            key.append(char(QRandomGenerator::global()->generate() & 0xFF));
        requestBody = body("WKY1", key);
        break;
    }
    case Sp::RTIM:
    case Sp::DELD:
    case Sp::RBLE:
    case Sp::CBLE:
    case Sp::RKY1:
    case Sp::RAPN:
        requestBody = body(commandTag(command), QByteArray());
        break;
    default:
        return QByteArray();
    }
    // LEN is one byte: a request whose data does not fit is refused, not cut.
    if (requestBody.size() - 1 + 2 > 255) {
        // The longest body that passes has 254 bytes, since 254 - 1 + 2 is 255.
        qWarning() << "request too long for a frame:" << command << requestBody.size();
        return QByteArray();
    }
    // The CRC goes on last because it is computed from the packet with its header and body already
    // in place.
    QByteArray packet = header() + requestBody;
    appendCrc(packet);
    return packet;
}

qint64 SerialProtocol3::requestCommand(
    const Sp::ProtocolCommand &command, QByteArray *first, QByteArray *second, QByteArray *)
{
    if (m_state == 1) {
        qDebug() << "Request Waiting......" << m_command;
        return 0;
    }
    const QByteArray request = buildRequest(command, first, second);
    if (request.isEmpty())
        return 0;
    m_state = 1;
    qDebug() << "lastcommand = " << command << "request" << hex(request);
    // Counts every accepted request, including those outside a list, which is why doCommands
    // zeroes it before its first one. A refused request returns earlier and is not counted.
    ++m_listIndex;
    m_command = command;
    m_waitCounter = 0;
    return sendRequest(request);
}

void SerialProtocol3::handleBytes(const QByteArray &bytes)
{
    if (!appendReplyBytes(bytes))
        return;
    {
        QMutexLocker lock(&m_bufferMutex);
        qDebug() << "readData" << hex(bytes) << "readBuffer" << hex(readBuffer) << "readBuffer len"
                 << readBuffer.size();
    }
    // The meter acknowledges a raw factory command of a list with bytes of its own.
    if (m_listActive && FactoryCommands::isRaw(m_command) && m_command != Sp::QC_READ_MEMORY) {
        // No bytes means no acknowledgement yet, so the wait goes on. Any other content counts as
        // one, since the bytes themselves are not compared with anything.
        if (bytes.isEmpty()) {
            startReplyTimer();
            return;
        }
        // The state has to leave 1 before advanceList, or requestCommand would refuse the next
        // command and the list would fail.
        m_state = 2;
        m_command = Sp::NONE;
        advanceList();
        return;
    }
    bool endsFrame = false;
    {
        QMutexLocker lock(&m_bufferMutex);
        const int start = readBuffer.indexOf(Stx);
        // Drops whatever precedes the first start byte, or the entire buffer when there is none,
        // so that a frame begins at index 0.
        readBuffer.remove(0, start < 0 ? readBuffer.size() : start);
        qDebug() << "readBuffer.length()1" << readBuffer.size();
        // Only a quick test: the end byte may also occur inside the data, so takeFrame still
        // decides whether the packet is whole.
        endsFrame = !readBuffer.isEmpty() && readBuffer.endsWith(Etx);
    }
    // A factory block is 36 raw bytes, not a frame: it is taken over on a
    // timer tick and never goes through the frame reader.
    if (m_command == Sp::QC_READ_MEMORY) {
        startReplyTimer();
        return;
    }
    if (!endsFrame) {
        qDebug() << "readyRead3";
        if (m_comm)
            m_comm->clearBuffer_mac_stm();
        startReplyTimer();
        return;
    }
    const QByteArray packet = takeFrame();
    if (packet.isEmpty()) {
        qDebug() << "readyRead5";
        startReplyTimer();
        return;
    }
    qDebug() << "readyRead4";
    // Stored before the CRC check, so lastPacket also shows a packet that is then rejected.
    m_lastPacket = packet;
    processPacket(packet);
}

void SerialProtocol3::processPacket(QByteArray packet)
{
    stopReplyTimer();
    m_state = 2;
    // Meters in the field send readings and serial numbers that fail the
    // check; they are taken as they are, but never silently.
    if (!acceptCrc(packet, m_command == Sp::RSNB || m_command == Sp::GLUE)) {
        // m_command still holds the request here, so the list reports the command whose reply
        // failed.
        failList(m_command);
        return;
    }
    m_command = Sp::NONE;
    const Sp::ProtocolCommand command = tagToCommand(packet);
    if (command > Sp::LastNonErrorCommand) {
        produceError(command, packet);
        failList(command);
        return;
    }
    parseReceivedData(packet);
    switch (command) {
    case Sp::RSNB:
        m_state = 2;
        m_progress.reset();
        if (m_serialOnly)
            return;
        emit downloadProgress(m_progress.progress());
        requestCommand(Sp::NCOT, nullptr, nullptr, nullptr);
        // The three download steps return rather than break, so they do not advance a command
        // list.
        return;
    case Sp::NCOT:
        m_progress.setTotal(readTotalCount(packet));
        emit downloadProgress(m_progress.progress());
        requestReadings(Sp::GLUE);
        return;
    case Sp::GLUE:
        // Advances by the number of records the packet really holds, so a short batch does not
        // skip readings.
        continueDownload(glueRecordCount(packet), Sp::GLUE);
        return;
    case Sp::RTIM:
    case Sp::WTIM:
        break;
    case Sp::DELD:
        emit completeDelData();
        break;
    default:
        // This signal does not stop a list: control goes on below and the next command is still
        // sent.
        emit errorUnresolvedCommand(command);
        break;
    }
    if (m_listActive)
        advanceList();
}

void SerialProtocol3::parseReceivedData(QByteArray packet)
{
    const Sp::ProtocolCommand command = tagToCommand(packet);
    if (takeSerialOrClock(command, packet))
        return;
    switch (command) {
    case Sp::GLUE: {
        const int count = glueRecordCount(packet);
        for (int i = 0; i < count; ++i) {
            const ReadingRecord record = readingRecord(packet, DataOffset + i * GlueRecordSize);
            qDebug() << "data = " << record.value << " gflag = " << record.flag;
            // A record that is not accepted is skipped alone; the rest of the batch is still
            // stored.
            if (!acceptRecord(record))
                continue;
            QJsonObject reading = readingObject(record);
            reading.insert("update_date_time",
                QLocale::c().toString(QDateTime::currentDateTimeUtc(), QStringLiteral("yyyy-MM-dd hh:mm:ss")));
            if (record.flag & 0x01)
                reading.insert("flag_cs", QStringLiteral("cs"));
            if (record.flag & HiMarkBit)
                reading.insert("flag_hilo", QStringLiteral("Hi"));
            else if (record.flag & LoMarkBit)
                reading.insert("flag_hilo", QStringLiteral("Lo"));
            // Bits 6-7 and bits 4-5 each give a number from 1 to 4. Flag 0x60 yields species 2 and
            // subCode 3, so breed "23". Species 4 drops the tens digit: 0xD0 yields species 4 and
            // subCode 2, so breed "2".
            const int species = ((record.flag >> 6) & 3) + 1;
            const int subCode = ((record.flag >> 4) & 3) + 1;
            reading.insert("breed", species == 4 ? QString::number(subCode) : QString::number(species * 10 + subCode));
            prependReading(reading);
        }
        break;
    }
    default:
        break;
    }
}

void SerialProtocol3::timerEvent(QTimerEvent *event)
{
    if (!isReplyTimer(event->timerId()))
        return;
    // A factory block gets two ticks to reach 36 bytes. On the third the counter is already 2, so
    // control falls through to the time-out.
    if (m_command == Sp::QC_READ_MEMORY && m_waitCounter < 2) {
        ++m_waitCounter;
        QByteArray block;
        {
            QMutexLocker lock(&m_bufferMutex);
            if (readBuffer.size() < 36)
                return;
            // The copy lets parsing run without the mutex, which matters because parsing also
            // sends the next request.
            block = readBuffer;
        }
        m_lastPacket = block;
        parseQcData(block);
        return;
    }
    // Every command ends in a reply or a time-out, RBLE included: a meter that
    // never answers it must not leave every later request refused.
    m_waitCounter = 0;
    reportTimeout();
    failList(m_command);
}

void SerialProtocol3::readBleInfo()
{
    m_table = Settings::instance()->getSettings();
    // Running RBLE as a list of one makes its end visible through finishDoCommands.
    doCommands({ Sp::RBLE });
}

void SerialProtocol3::doCommands(QList<Sp::ProtocolCommand> commands)
{
    // Requests that take values from m_table use this copy, so a change made in Settings while the
    // list runs does not reach them.
    m_table = Settings::instance()->getSettings();
    m_listIndex = 0;
    m_commandList = commands;
    if (commands.isEmpty()) {
        m_listActive = false;
        emit finishDoCommands(true, Sp::NONE);
        return;
    }
    m_listActive = true;
    // requestCommand sets m_command only after accepting a command. A result of 0 or less with a
    // different m_command therefore means refusal, while an accepted request that wrote nothing is
    // left to the time-out.
    if (requestCommand(commands.first(), nullptr, nullptr, nullptr) <= 0 && m_command != commands.first())
        failList(commands.first());
}

void SerialProtocol3::advanceList()
{
    // The list index counts written requests; the list index of the next command is its count.
    const int next = m_listIndex;
    // With two commands the index is 1 after the first request and 2 after the second, so the
    // second reply ends the list here.
    if (next >= m_commandList.size()) {
        m_listActive = false;
        emit finishDoCommands(true, m_commandList.isEmpty() ? Sp::NONE : m_commandList.last());
        return;
    }
    const Sp::ProtocolCommand command = m_commandList.at(next);
    if (requestCommand(command, nullptr, nullptr, nullptr) <= 0 && m_command != command)
        failList(command);
}

void SerialProtocol3::failList(Sp::ProtocolCommand command)
{
    if (!m_listActive)
        return;
    // Cleared before the signal, so a slot may start a new list at once and a repeated failure is
    // not reported twice.
    m_listActive = false;
    emit finishDoCommands(false, command);
}
