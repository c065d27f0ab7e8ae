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

// How many lines name the port.
int linesFor(const QByteArray &content, int port)
{
    int count = 0;
    for (const QByteArray &line : content.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        count += fields.size() == 3 && isNumber(fields[1]) && fields[1].toInt() == port;
    }
    return count;
}

// Takes the lock if it can be had within a moment: an agent holds it only
// while it writes a few lines. A lock held longer is a reader's, and any
// account that may read the file can hold one: it is not waited for.
bool lockBriefly(int fd, int operation)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        ::usleep(20 * 1000);
    }
    return false;
}

// The content of the file when it is a regular one, opened without
// following a link and without waiting (a named pipe put there would block);
// false for anything else. Read under the shared lock when it is free.
bool readRegular(const QByteArray &path, QByteArray *out)
{
    out->clear();
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info { };
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (regular)
        ::flock(fd, LOCK_SH | LOCK_NB);
    const bool read = regular && readAll(fd, out);
    ::close(fd);
    return read;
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
    const QString notPlain = QStringLiteral("%1 is not a plain file").arg(m_path);
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Never through a link, and never waiting on a named pipe.
        int fd = ::open(native.constData(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            // Made by us alone; another agent that makes it at the same
            // moment wins and we write into its file.
            fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, m_mode);
            if (fd < 0 && errno == EEXIST)
                continue;
        }
        if (fd < 0 && (errno == EACCES || errno == EPERM)) {
            // The other ports' lines are carried over when we may read them.
            QByteArray content;
            readRegular(native, &content);
            return replace(content, QStringLiteral("%1 belongs to another account").arg(m_path));
        }
        // A link or a socket put there: replaced, never written through.
        if (fd < 0 && (errno == ELOOP || errno == ENXIO))
            return replace(QByteArray(), notPlain);
        if (fd < 0) {
            m_why = QStringLiteral("cannot write %1: %2").arg(m_path, errorText(errno));
            return false;
        }
        struct stat info { };
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            // A named pipe, say: neither read nor written.
            ::close(fd);
            return replace(QByteArray(), notPlain);
        }
        const bool ok = rewrite(fd, info);
        ::close(fd);
        return ok;
    }
    m_why = QStringLiteral("cannot write %1: it keeps changing").arg(m_path);
    return false;
}

bool KeyFile::rewrite(int fd, const struct stat &info)
{
    const bool locked = lockBriefly(fd, LOCK_EX);
    QByteArray content;
    if (!readAll(fd, &content))
        content.clear(); // no key file of ours: written anew
    // A reader holds the lock: the file is replaced instead, which it cannot
    // stop. Where the folder keeps another member's file (the sticky bit),
    // it is written in place all the same: emptied first and then written at
    // once, so a reader sees nothing or whole lines of the new text.
    if (!locked && replace(content, QStringLiteral("%1 is locked").arg(m_path)))
        return true;
    const QByteArray wanted = otherLines(content, m_port) + lineOf(m_key, m_port);
    const bool ok = ::ftruncate(fd, 0) == 0 && writeAll(fd, wanted) && ::fsync(fd) == 0;
    m_why = ok ? QString() : QStringLiteral("cannot write %1: %2").arg(m_path, errorText(errno));
    // A file of ours keeps the mode and group of the database it opens.
    if (ok && info.st_uid == ::getuid()) {
        if (m_group != gid_t(-1) && info.st_gid != m_group && ::fchown(fd, uid_t(-1), m_group) != 0)
            m_group = gid_t(-1);
        ::fchmod(fd, m_mode);
    }
    if (locked)
        ::flock(fd, LOCK_UN);
    return ok;
}

bool KeyFile::replace(const QByteArray &content, const QString &whyNotInPlace)
{
    // A new file renamed over the old one, where the folder allows it: a
    // reader sees the one or the other whole.
    const QByteArray target = QFile::encodeName(m_path);
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        m_why = QStringLiteral("%1 and the folder may not be written: %2").arg(whyNotInPlace, errorText(errno));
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
        m_why = QStringLiteral("%1, and it may not be replaced: %2").arg(whyNotInPlace, errorText(error));
        return false;
    }
    return true;
}

bool KeyFile::holdsOurs() const
{
    // Ours alone for our port: a line another member added for it would
    // be taken by readers.
    QByteArray content;
    return readRegular(QFile::encodeName(m_path), &content)
        && content.split('\n').contains(lineOf(m_key, m_port).trimmed()) && linesFor(content, m_port) == 1;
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
