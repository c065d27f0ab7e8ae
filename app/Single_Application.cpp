#include "Single_Application.h"

#include "platform/SingleInstanceKey.h"

#include <QDebug>
#include <QTimer>
#include <cstring>

namespace {

// Offset of the terminating zero of the record list, or -1 when the records
// run to the end of the block.
int endOfRecords(const char *block, int size)
{
    int at = 0;
    while (at < size) {
        const int length = static_cast<unsigned char>(block[at]);
        if (length == 0)
            return at;
        if (at + 1 + length > size)
            return -1;
        at += 1 + length;
    }
    return -1;
}

} // namespace

Single_Application::Single_Application(int &argc, char **argv, const QString &key)
    : QApplication(argc, argv)
{
    const QString userKey = SingleInstanceKey::userKey(key);
    // Another start or end of the program must not change the block between
    // judging it and creating or attaching it.
    SingleInstanceKey::GuardLock guard(userKey);
    SingleInstanceKey::clearAbandonedBlock(userKey, kBlockSize);
    sharedMemory.setKey(userKey);
    if (sharedMemory.create(kBlockSize, QSharedMemory::ReadWrite)) {
        sharedMemory.lock();
        static_cast<char *>(sharedMemory.data())[0] = 0;
        SingleInstanceKey::markBlock(userKey, sharedMemory.data(), sharedMemory.size());
        sharedMemory.unlock();
        isRunning = false;
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &Single_Application::checkForMessage);
        timer->start(200);
    } else if (sharedMemory.attach(QSharedMemory::ReadWrite)) {
        isRunning = true;
    } else {
        // Without shared memory no guard is possible; rather run than refuse.
        qWarning() << "single-instance guard unavailable:" << sharedMemory.errorString();
    }
}

Single_Application::~Single_Application()
{
    // The last holder removes the block and its key file; a start running its
    // guard at the same moment must see either both or neither.
    if (!sharedMemory.isAttached())
        return;
    SingleInstanceKey::GuardLock guard(sharedMemory.key());
    sharedMemory.detach();
}

void Single_Application::checkForMessage()
{
    if (!sharedMemory.isAttached() || !sharedMemory.lock())
        return;
    char *block = static_cast<char *>(sharedMemory.data());
    const int size = sharedMemory.size();
    QStringList messages;
    int at = 0;
    while (at < size) {
        const int length = static_cast<unsigned char>(block[at]);
        if (length == 0 || at + 1 + length > size)
            break;
        const QByteArray record(block + at + 1, length);
        const int nul = record.indexOf('\0');
        messages << QString::fromUtf8(nul >= 0 ? record.left(nul) : record);
        at += 1 + length;
    }
    block[0] = 0;
    sharedMemory.unlock();
    if (!messages.isEmpty())
        emit messageAvailable(messages);
}

bool Single_Application::sendMessage(const QString &message)
{
    if (!isRunning)
        return false;
    const QByteArray text = message.toUtf8();
    // A record holds 1 to 127 bytes; anything else has no place in the format.
    if (text.isEmpty() || text.size() > 127)
        return false;
    if (!sharedMemory.lock())
        return false;
    char *block = static_cast<char *>(sharedMemory.data());
    // The mark at the end of the block is no room for messages.
    const int size = sharedMemory.size() - SingleInstanceKey::kMarkSize;
    const int end = endOfRecords(block, size);
    const bool fits = end >= 0 && end + 1 + text.size() + 1 <= size;
    if (fits) {
        block[end] = static_cast<char>(text.size());
        std::memcpy(block + end + 1, text.constData(), text.size());
        block[end + 1 + text.size()] = 0;
    }
    sharedMemory.unlock();
    return fits;
}
