#include "SingleInstanceKey.h"

#include <QFile>
#include <QHash>
#include <QSharedMemory>
#include <QVector>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SingleInstanceKey {

namespace {

// The file QSharedMemory derives its System V key from.
QByteArray keyFile(const QString &key)
{
    return QFile::encodeName(QSharedMemory(key).nativeKey());
}

// The System V key QSharedMemory uses for a key file.
key_t systemKey(const QByteArray &file)
{
    return ::ftok(file.constData(), 'Q');
}

// The mark of blocks made through this key file; 0 when it cannot be read.
quint32 markOf(const QByteArray &file)
{
    struct stat info { };
    if (::stat(file.constData(), &info) != 0)
        return 0;
    const quint64 parts[2] = { quint64(info.st_dev), quint64(info.st_ino) };
    return quint32(qHashBits(parts, sizeof(parts)) | 1u);
}

// Whether a live block carries the mark of this key file.
bool carriesMark(int id, int size, const QByteArray &file)
{
    void *data = ::shmat(id, nullptr, SHM_RDONLY);
    if (data == reinterpret_cast<void *>(-1))
        return false;
    quint32 mark = 0;
    std::memcpy(&mark, static_cast<const char *>(data) + size - kMarkSize, kMarkSize);
    ::shmdt(data);
    return mark == markOf(file);
}

enum class Block { None, Abandoned, Live, Foreign };

// What sits under a System V key. Abandoned means a block like ours that no
// process holds; Foreign a block that is held but cannot be ours.
Block judge(key_t systemKey, int size, int *id, const QByteArray &file)
{
    *id = ::shmget(systemKey, 0, 0);
    if (*id == -1)
        return errno == ENOENT ? Block::None : Block::Foreign;
    struct shmid_ds state { };
    if (::shmctl(*id, IPC_STAT, &state) != 0)
        return Block::Foreign;
    const bool likeOurs = state.shm_perm.uid == ::geteuid() && state.shm_segsz == size_t(size);
    if (!likeOurs)
        return Block::Foreign;
    if (state.shm_nattch == 0)
        return Block::Abandoned;
    return carriesMark(*id, size, file) ? Block::Live : Block::Foreign;
}

// Gives the key file an inode whose key is free. Files whose key is taken stay
// in place until the end, so each new one gets a fresh inode.
void makeKeyFile(const QByteArray &file, int size)
{
    QVector<QByteArray> taken;
    for (int attempt = 0; attempt < 32; ++attempt) {
        QByteArray candidate = file + ".XXXXXX";
        const int fd = ::mkstemp(candidate.data());
        if (fd == -1)
            break;
        ::close(fd);
        int id = -1;
        const key_t k = systemKey(candidate);
        // A block under the candidate's key was made through another file.
        const Block block = k == -1 ? Block::Foreign : judge(k, size, &id, QByteArray());
        if (block == Block::Abandoned)
            ::shmctl(id, IPC_RMID, nullptr);
        if (block == Block::None || block == Block::Abandoned) {
            if (::rename(candidate.constData(), file.constData()) != 0)
                ::unlink(candidate.constData());
            break;
        }
        taken << candidate;
    }
    for (const QByteArray &candidate : taken)
        ::unlink(candidate.constData());
}

} // namespace

QString userKey(const QString &key)
{
    return QStringLiteral("%1-%2").arg(key).arg(getuid());
}

GuardLock::GuardLock(const QString &key)
{
    const QByteArray file = keyFile(key) + ".lock";
    m_fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd == -1)
        return;
    while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) { }
}

GuardLock::~GuardLock()
{
    // Closing drops the lock; the file stays so every process locks the same one.
    if (m_fd != -1)
        ::close(m_fd);
}

void clearAbandonedBlock(const QString &key, int size)
{
    const QByteArray file = keyFile(key);
    const key_t k = systemKey(file);
    if (k == -1) {
        makeKeyFile(file, size);
        return;
    }
    int id = -1;
    switch (judge(k, size, &id, file)) {
    case Block::None:
    case Block::Live:
        break;
    case Block::Abandoned:
        // A crash leaves the block with no holder; the kernel keeps it anyway.
        ::shmctl(id, IPC_RMID, nullptr);
        break;
    case Block::Foreign:
        // No instance of ours holds this key, since ours would hold a block
        // like ours: move the key file to an inode with a free key.
        ::unlink(file.constData());
        makeKeyFile(file, size);
        break;
    }
}

void markBlock(const QString &key, void *data, int size)
{
    const quint32 mark = markOf(keyFile(key));
    std::memcpy(static_cast<char *>(data) + size - kMarkSize, &mark, kMarkSize);
}

} // namespace SingleInstanceKey
