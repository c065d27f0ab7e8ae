/*
 * Reads a meter's memory and sets its clock, one request at a time. handleBytes() gathers bytes
 * until replyComplete() finds the length the current request calls for, then processPacket()
 * parses the reply and sends the next request. A serial number leads to the record count, the ring
 * pointer and then blocks of records; one model goes from its serial number straight to the
 * records. m_command tells which reply is awaited, and m_state is 1 while a request is
 * outstanding, so it must change before the next one can go out.
 */
#include "meter/SerialProtocol1.h"

#include "meter/Protocol1Layout.h"
#include "meter/SerialComm.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTimerEvent>

using namespace MeterPacket;

namespace {
constexpr int ShortSerialReply = 24;
constexpr int LongSerialReply = 30;
constexpr int ModelPositionHexSerial = 17;
} // namespace

SerialProtocol1::SerialProtocol1(SerialComm *comm, QObject *parent)
    : SerialProtocolAbstract(comm, parent, 1)
{
    qDebug() << Q_FUNC_INFO;
    connect(&m_followUpTimer, &QTimer::timeout, this, &SerialProtocol1::serialNumberType1Timeout);
}

SerialProtocol1::~SerialProtocol1()
{
    qDebug() << "SerialProtocol1::~SerialProtocol1()";
    stopReplyTimer();
}

int SerialProtocol1::syncTime()
{
    startReplyTimer();
    requestCommand(Sp::WTIM, nullptr, nullptr, nullptr);
    return 0;
}

// Gives the address of the first record slot, so it needs the fields that parseSerialNumber()
// sets. In the second kind a size code of 4, which means 1000 readings, is tested before the model
// code.
quint16 SerialProtocol1::recordBase() const
{
    using namespace Protocol1;
    if (m_serialKind == 1) {
        if (serialContains(m_serialnumber, 0) || serialContains(m_serialnumber, 1))
            return 0xC200;
        return serialContains(m_serialnumber, 2) ? 0xD200 : 0xE200;
    }
    if (m_sizeCode == 4)
        return 0xCC00;
    return m_serialnumber.contains(furtherModelCode(), Qt::CaseSensitive) ? 0xC200 : 0xE200;
}

qint64 SerialProtocol1::requestCommand(const Sp::ProtocolCommand &command, QByteArray *, QByteArray *, QByteArray *)
{
    // A request made while another is outstanding is dropped, not queued. processPacket()
    // therefore sets m_state to 2 before it asks for more.
    if (m_state == 1) {
        qDebug() << "Request Waiting......" << int(m_command);
        return 0;
    }
    QByteArray request;
    switch (command) {
    case Sp::RSNB:
        request = memoryRead(Protocol1::SerialAddress, Protocol1::SerialLength);
        break;
    case Sp::NCOT:
        request = memoryRead(Protocol1::CountAddress, 2);
        break;
    case Sp::READ_RING_POINTER:
        request = memoryRead(Protocol1::PointerAddress, 2);
        break;
    case Sp::GLUC: {
        const int total = m_progress.total;
        const int received = m_progress.received;
        m_readAddress = quint16(recordBase() + Protocol1::RecordSize * m_progress.nextRequestIndex());
        if (Protocol1::serialContains(m_serialnumber, ModelPositionHexSerial)) {
            m_nReqMaxCnt = 1;
        } else {
            // A full ring is read up to its wrap point first, never across it.
            const int wrap = m_readingMaximum - m_ringPointer;
            // With a maximum of 250, a full ring and the pointer at 100, the wrap point is 150:
            // after 140 records n is 10, and after 150 it is the remaining 100. The bound below
            // then caps n and keeps it at least 1.
            const int n = total == m_readingMaximum && wrap > received ? wrap - received : total - received;
            m_nReqMaxCnt = qBound(1, n, Protocol1::MaxRecordsPerRead);
        }
        qDebug() << "m_nReqMaxCnt = " << m_nReqMaxCnt;
        request = memoryRead(m_readAddress, quint8(Protocol1::RecordSize * m_nReqMaxCnt));
        break;
    }
    case Sp::WTIM:
        request = Protocol1::timeSetRequest(QDateTime::currentDateTime());
        break;
    default:
        return 0;
    }
    // State and command are set before the write, since replyComplete() judges incoming bytes by
    // m_command.
    m_state = 1;
    m_command = command;
    startReplyTimer();
    qDebug() << "request" << hex(request);
    return writeToLink(request);
}

void SerialProtocol1::handleBytes(const QByteArray &bytes)
{
    if (!appendReplyBytes(bytes))
        return;
    {
        // The lock ends with this block because replyComplete() and takeReply() lock the same
        // mutex themselves.
        QMutexLocker lock(&m_bufferMutex);
        qDebug() << "readBuffer " << hex(readBuffer);
    }
    if (!replyComplete()) {
        // The timer is started again for each partial reply, so a long reply arriving in pieces is
        // not timed as a whole.
        startReplyTimer();
        return;
    }
    const QByteArray reply = takeReply();
    m_lastPacket = reply;
    processPacket(reply);
}

bool SerialProtocol1::replyComplete()
{
    QMutexLocker lock(&m_bufferMutex);
    const int size = readBuffer.size();
    switch (m_command) {
    case Sp::RSNB: {
        // m_shortSerial still holds the form seen last. While it is false, a 24-byte reply stays
        // incomplete here and is picked up by timerEvent() if nothing follows.
        if (size < (m_shortSerial ? ShortSerialReply : LongSerialReply))
            return false;
        // Value 7 tells the form: 0 for the short one, 1 for the long one. With other values the
        // reply does not complete, and the reply timer ends the wait.
        const int kind = Protocol1::groupValue(readBuffer, 7);
        if (kind == 0 && size >= ShortSerialReply) {
            m_shortSerial = true;
            return true;
        }
        if (kind == 1 && size >= LongSerialReply) {
            m_shortSerial = false;
            return true;
        }
        return false;
    }
    case Sp::GLUC:
        // The length follows from the record count of the outstanding request, so m_nReqMaxCnt
        // must not change until the reply is in.
        return size >= Protocol1::GroupSize * Protocol1::RecordSize * m_nReqMaxCnt;
    case Sp::NCOT:
    case Sp::READ_RING_POINTER:
        return size >= 6;
    case Sp::WTIM:
        return size >= Protocol1::TimeSetReplySize;
    default:
        return false;
    }
}

QByteArray SerialProtocol1::takeReply()
{
    QMutexLocker lock(&m_bufferMutex);
    QByteArray reply;
    // Bytes beyond the serial number stay in the buffer, where serialNumberType1Timeout() looks
    // for the tail of a short reply. Other replies empty the buffer, so no surplus runs into the
    // next one.
    if (m_command == Sp::RSNB) {
        const int n = m_shortSerial ? ShortSerialReply : LongSerialReply;
        reply = readBuffer.left(n);
        readBuffer.remove(0, n);
    } else {
        reply = readBuffer;
        readBuffer.clear();
    }
    return reply;
}

void SerialProtocol1::processPacket(QByteArray reply)
{
    m_state = 2;
    // Parsing comes before the switch, whose branches use the total, the form of the serial number
    // and the number of readings it stores, and clear m_command.
    parseReceivedData(reply);
    switch (m_command) {
    case Sp::RSNB:
        if (m_shortSerial) {
            stopReplyTimer();
            // m_command stays RSNB during this wait, which is how the timer slot knows that it
            // still applies. With no tail the slot runs at about 200, 400 and 600 ms, and the
            // third run goes on.
            m_followUpRetries = 3;
            m_followUpTimer.start(200);
        } else {
            continueAfterSerial();
        }
        break;
    case Sp::WTIM:
        m_command = Sp::NONE;
        stopReplyTimer();
        emit completeTimeSync(nullptr, nullptr);
        break;
    case Sp::NCOT:
        m_command = Sp::NONE;
        requestCommand(Sp::READ_RING_POINTER, nullptr, nullptr, nullptr);
        break;
    case Sp::READ_RING_POINTER:
        m_command = Sp::NONE;
        // The first record request waits for both total and ring pointer, as its block size
        // depends on them. An empty meter finishes here.
        if (m_progress.nextRequestCount() != 0)
            requestCommand(Sp::GLUC, nullptr, nullptr, nullptr);
        else
            finishDownload();
        break;
    case Sp::GLUC: {
        m_command = Sp::NONE;
        emit packetReceived();
        m_progress.addReceived(m_readingsInReply);
        // These two bytes end the download even when the count says that more records are due.
        const bool endMarker = byteAt(reply, 1) == 0x1F && byteAt(reply, 2) == 0x2F;
        if (endMarker || m_progress.nextRequestCount() == 0) {
            finishDownload();
        } else {
            m_state = 2;
            requestCommand(Sp::GLUC, nullptr, nullptr, nullptr);
        }
        break;
    }
    default:
        break;
    }
}

void SerialProtocol1::continueAfterSerial()
{
    m_command = Sp::NONE;
    m_state = 2;
    emit downloadProgress(m_progress.progress());
    // For this model parseSerialNumber() has already set the total to the full capacity, so the
    // progress must not be reset. For the others the total comes from the count reply.
    if (!m_serialnumber.isEmpty() && Protocol1::serialContains(m_serialnumber, ModelPositionHexSerial)) {
        requestCommand(Sp::GLUC, nullptr, nullptr, nullptr);
    } else {
        m_progress.reset();
        requestCommand(Sp::NCOT, nullptr, nullptr, nullptr);
    }
}

void SerialProtocol1::finishDownload()
{
    stopReplyTimer();
    completeDownload(m_progress.total);
}

void SerialProtocol1::serialNumberType1Timeout()
{
    // Another command has taken over, so the wait for a tail is void.
    if (m_command != Sp::RSNB) {
        m_followUpTimer.stop();
        return;
    }
    {
        QMutexLocker lock(&m_bufferMutex);
        qDebug() << "readBuffer = " << hex(readBuffer.left(1));
        qDebug() << "readBuffer = " << hex(readBuffer.mid(1, 1));
        const int size = readBuffer.size();
        // A meter that sends no tail at all is waited for as long as one with
        // a short tail, not for ever.
        if (size < 6) {
            if (--m_followUpRetries > 0)
                return;
        } else if (readBuffer.startsWith(QByteArray("\x8B\x1F\x2F", 3))) {
            // A tail left in the buffer would already satisfy the six bytes that replyComplete()
            // wants for the record count, and would be read as that count.
            readBuffer.remove(0, 6);
        }
        qDebug() << "readBuffer = " << hex(readBuffer);
    }
    m_followUpTimer.stop();
    continueAfterSerial();
}

void SerialProtocol1::timerEvent(QTimerEvent *event)
{
    if (!isReplyTimer(event->timerId()))
        return;
    qDebug() << Q_FUNC_INFO;
    QByteArray shortSerial;
    if (m_command == Sp::RSNB) {
        QMutexLocker lock(&m_bufferMutex);
        // Accepts a short serial number that replyComplete() held back while expecting 30 bytes.
        // m_shortSerial is still false then, so processPacket() continues at once without waiting
        // for a tail.
        if (readBuffer.size() == ShortSerialReply && Protocol1::groupValue(readBuffer, 7) == 0) {
            shortSerial = readBuffer;
            readBuffer.clear();
        }
    }
    if (!shortSerial.isEmpty()) {
        stopReplyTimer();
        m_lastPacket = shortSerial;
        processPacket(shortSerial);
        return;
    }
    reportTimeout();
}

void SerialProtocol1::parseReceivedData(QByteArray reply)
{
    switch (m_command) {
    case Sp::RSNB:
        parseSerialNumber(reply);
        break;
    case Sp::NCOT: {
        const int count = Protocol1::groupWord(reply, 0);
        qDebug() << "itemcount = " << count;
        // Capped by the capacity from the serial number, which must be parsed first: a count of
        // 300 on a meter for 250 gives 250.
        m_progress.setTotal(qMin(count, m_readingMaximum));
        break;
    }
    case Sp::READ_RING_POINTER:
        m_ringPointer = Protocol1::groupWord(reply, 0);
        break;
    case Sp::GLUC:
        parseReadings(reply);
        break;
    default:
        break;
    }
}

void SerialProtocol1::parseSerialNumber(const QByteArray &reply)
{
    quint8 d[10];
    for (int i = 0; i < 10; ++i)
        d[i] = Protocol1::groupValue(reply, i);
    auto ch = [](quint8 c) { return QString(QChar(c)); };
    // Values 8 and 9 are used in the long form alone; a short reply of 24 bytes ends with value 7.
    if (d[7] != 0) {
        m_serialKind = 2;
        m_sizeCode = d[3];
        // The size code counts blocks of 250 readings, so 2 gives 500.
        m_readingMaximum = 250 * d[3];
        m_serialnumber = ch(d[0]) + ch(d[1]) + ch(d[2]) + QString::asprintf("%03d", d[4] + 256 * d[5]) + ch(d[6])
            + QString::asprintf("%05d", d[8] + 256 * d[9]);
    } else {
        m_serialKind = 1;
        // Words come low byte first: 0x39 and 0x30 give 0x3039, which prints as 12345.
        const int w0 = d[0] + 256 * d[1];
        const int w1 = d[2] + 256 * d[3];
        const int w2 = d[4] + 256 * d[5];
        const int w3 = d[6];
        // Up to 18, w2 is an index into modelCodes(). Above that, its two bytes are themselves
        // characters of the model code, followed by d[3].
        if (w2 <= 18) {
            // A w1 of 26 becomes "1A" for the hexadecimal model and "26" for the others. The
            // letter after it wraps round the alphabet, so a w3 of 27 gives B.
            const QString middle
                = w2 == ModelPositionHexSerial ? QString::asprintf("%02X", w1) : QString::asprintf("%02d", w1);
            m_serialnumber
                = Protocol1::modelCodes().at(w2) + middle + ch('A' + w3 % 26) + QString::asprintf("%05d", w0);
        } else {
            m_serialnumber = ch(d[4]) + ch(d[5]) + ch(d[3]) + QString::asprintf("%02d", d[2]) + ch('A' + w3 % 10)
                + QString::asprintf("%05d", w0);
        }
        m_readingMaximum = (w2 == 12 || w2 == 13 || w2 == 16 || w2 == 17) ? 500 : 250;
        // No count is requested for this model, so the capacity serves as the total.
        if (!m_serialnumber.isEmpty() && Protocol1::serialContains(m_serialnumber, ModelPositionHexSerial))
            m_progress.setTotal(m_readingMaximum);
    }
    qDebug() << "m_serialnumber = " << m_serialnumber << "maximum" << m_readingMaximum;
}

void SerialProtocol1::parseReadings(const QByteArray &reply)
{
    m_readingsInReply = 0;
    // Limited by the bytes received as well as by the request, so a short reply yields just its
    // whole records.
    const int records = qMin(m_nReqMaxCnt, reply.size() / (Protocol1::GroupSize * Protocol1::RecordSize));
    for (int i = 0; i < records; ++i) {
        QByteArray bytes;
        for (int k = 0; k < Protocol1::RecordSize; ++k)
            bytes.append(char(Protocol1::groupValue(reply, i * Protocol1::RecordSize + k)));
        // An erased record ends the reply: what follows it is neither stored nor counted.
        if (Protocol1::isErased(bytes))
            break;
        // Counted before acceptRecord(), so a rejected record still moves the download forward and
        // is not requested again.
        ++m_readingsInReply;
        const ReadingRecord record = Protocol1::decodeRecord(bytes);
        qDebug() << "data = " << record.value << " gflag = " << record.flag;
        if (!acceptRecord(record))
            continue;
        QJsonObject reading = readingObject(record);
        // All flags start as "0", so every reading carries the full set of keys.
        for (const char *key : { "flag_cs", "flag_meal", "flag_hilo", "flag_fasting", "flag_nomark", "flag_ketone" })
            reading.insert(key, QStringLiteral("0"));
        const int flag = record.flag;
        if (flag >= 5 && flag <= 7)
            reading.insert("flag_cs", QStringLiteral("cs"));
        // Flags 5 to 7 stand for 1 to 3 with "cs" added: 2 and 6 both give breed 21, and 6 also
        // sets flag_cs. Flags 0 and 4 and those above 7 set neither.
        if ((flag >= 1 && flag <= 3) || (flag >= 5 && flag <= 7))
            reading.insert("breed", QString::number((flag > 4 ? flag - 4 : flag) * 10 + 1));
        prependReading(reading);
    }
}
