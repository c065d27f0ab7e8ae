#include "KeyFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace agent {

namespace {

// A key file holds a line per port; more than this is no key file of ours.
const qint64 kLargestFile = 64 * 1024;

bool isKey(const QByteArray &text)
{
    if (text.size() < 32 || text.size() > 128)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

bool isNumber(const QByteArray &text)
{
    bool ok = false;
    text.toUInt(&ok);
    return ok;
}

QByteArray lineOf(const QByteArray &key, int port)
{
    return key + ' ' + QByteArray::number(port) + ' ' + QByteArray::number(uint(::getuid())) + '\n';
}

// Reads the whole file from its start; false on a read error or a file too
// large to be ours.
bool readAll(int fd, QByteArray *out)
{
    out->clear();
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out->append(buffer, int(n));
        offset += n;
        if (out->size() > kLargestFile)
            return false;
    }
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    size_t left = size_t(bytes.size());
    off_t offset = 0;
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, data, left, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        offset += n;
        left -= size_t(n);
    }
    return true;
}

// The lines of other ports, in their order; lines that are not
// "<key> <port> <uid>" are dropped.
QByteArray otherLines(const QByteArray &content, int port)
{
    QByteArray kept;
    for (const QByteArray &line : content.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 3 || !isKey(fields[0]) || !isNumber(fields[1]) || !isNumber(fields[2]))
            continue;
        if (fields[1].toInt() == port)
            continue;
        kept += fields.join(' ') + '\n';
    }
    return kept;
}

// Takes the lock, waiting a little at most: whoever holds it only writes a
// few lines, and a lock held for good must not stop the agent.
int lockFile(int fd, int operation)
{
    if (operation == LOCK_UN)
        return ::flock(fd, LOCK_UN);
    for (int attempt = 0;; ++attempt) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return 0;
        if ((errno != EWOULDBLOCK && errno != EINTR) || attempt >= 100)
            return -1;
        ::usleep(20 * 1000);
    }
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

KeyFile::KeyFile(const QString &path, int port, const QByteArray &key, mode_t mode, gid_t group)
    : m_path(path)
    , m_port(port)
    , m_key(key)
    , m_mode(mode)
    , m_group(group)
{
}

bool KeyFile::publish()
{
    m_why.clear();
    const QByteArray native = QFile::encodeName(m_path);
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(native.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            // Made by us alone; another agent that makes it at the same
            // moment wins and we write into its file.
            fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, m_mode);
            if (fd < 0 && errno == EEXIST)
                continue;
        }
        if (fd < 0 && (errno == EACCES || errno == EPERM))
            return replace();
        if (fd < 0) {
            m_why = errno == ELOOP ? QStringLiteral("%1 is a symbolic link").arg(m_path)
                                   : QStringLiteral("cannot write %1: %2").arg(m_path, errorText(errno));
            return false;
        }
        const bool ok = rewrite(fd);
        ::close(fd);
        return ok;
    }
    m_why = QStringLiteral("cannot write %1: it keeps changing").arg(m_path);
    return false;
}

bool KeyFile::rewrite(int fd)
{
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_why = QStringLiteral("%1 is not a plain file").arg(m_path);
        return false;
    }
    if (lockFile(fd, LOCK_EX) != 0) {
        m_why = QStringLiteral("cannot lock %1: %2").arg(m_path, errorText(errno));
        return false;
    }
    QByteArray content;
    bool ok = readAll(fd, &content);
    if (!ok)
        content.clear(); // no key file of ours: written anew
    const QByteArray wanted = otherLines(content, m_port) + lineOf(m_key, m_port);
    ok = ::ftruncate(fd, 0) == 0 && writeAll(fd, wanted) && ::fsync(fd) == 0;
    if (!ok)
        m_why = QStringLiteral("cannot write %1: %2").arg(m_path, errorText(errno));
    // A file of ours keeps the mode and group of the database it opens.
    if (ok && info.st_uid == ::getuid()) {
        if (m_group != gid_t(-1) && info.st_gid != m_group && ::fchown(fd, uid_t(-1), m_group) != 0)
            m_group = gid_t(-1);
        ::fchmod(fd, m_mode);
    }
    lockFile(fd, LOCK_UN);
    return ok;
}

bool KeyFile::replace()
{
    // A file we may not write (another account's, made before the key file
    // was shared with the group) is replaced where the folder allows it. The
    // other ports' lines are carried over when we may read them.
    const QByteArray target = QFile::encodeName(m_path);
    QByteArray content;
    const int old = ::open(target.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (old >= 0) {
        if (lockFile(old, LOCK_SH) != 0 || !readAll(old, &content))
            content.clear();
        ::close(old);
    }
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        m_why = QStringLiteral("%1 belongs to another account and the folder may not be written: %2")
                    .arg(m_path, errorText(errno));
        return false;
    }
    if (m_group != gid_t(-1))
        (void)::fchown(fd, uid_t(-1), m_group);
    const bool written = ::fchmod(fd, m_mode) == 0 && writeAll(fd, otherLines(content, m_port) + lineOf(m_key, m_port))
        && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        m_why = QStringLiteral("%1 belongs to another account, which has not let this one write it: %2")
                    .arg(m_path, errorText(error));
        return false;
    }
    return true;
}

bool KeyFile::holdsOurs() const
{
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    QByteArray content;
    const bool read = lockFile(fd, LOCK_SH) == 0 && readAll(fd, &content);
    ::close(fd);
    return read && content.split('\n').contains(lineOf(m_key, m_port).trimmed());
}

QString keyFile(const QString &databaseFile)
{
    return QFileInfo(databaseFile).absolutePath() + QStringLiteral("/agent.key");
}

QByteArray newKey()
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char *>(words), int(sizeof words)).toHex();
}

mode_t keyMode(const QString &databaseFile, bool privateFiles)
{
    if (privateFiles)
        return 0600;
    struct stat info { };
    if (::stat(QFile::encodeName(databaseFile).constData(), &info) == 0)
        return 0600 | (info.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH));
    // The database the agent creates there is open to everyone.
    return 0666;
}

gid_t keyGroup(const QString &databaseFile, bool privateFiles)
{
    struct stat info { };
    if (privateFiles || ::stat(QFile::encodeName(databaseFile).constData(), &info) != 0)
        return gid_t(-1);
    return info.st_gid;
}

} // namespace agent
