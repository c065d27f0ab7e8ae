#include "KeyFile.h"

#include "DataFolder.h"
#include "platform/keyfile/KeyFileBytes.h"
#include "platform/keyfile/KeyFileLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace agent {

namespace {

QByteArray lineOf(const QByteArray &key, int port)
{
    return KeyFileLines::lineOf(key, port, (long long)::getuid());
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

// The lines of other ports, in their order; lines of another form are
// dropped.
QByteArray otherLines(const QByteArray &content, int port)
{
    QByteArray kept;
    for (const KeyFileLines::Line &line : KeyFileLines::parse(content).lines) {
        if (line.port != port)
            kept += KeyFileLines::lineOf(line.key, line.port, line.uid);
    }
    return kept;
}

// How many lines readers would take for the port.
int linesFor(const QByteArray &content, int port)
{
    const QList<KeyFileLines::Line> lines = KeyFileLines::parse(content).lines;
    return int(std::count_if(
        lines.cbegin(), lines.cend(), [port](const KeyFileLines::Line &line) { return line.port == port; }));
}

// An agent holds the lock only while it writes a few lines. A lock held
// longer is a reader's, and any account that may read the file can hold one:
// it is not waited for.
const int kWriteLockWaitMs = 200;

// The file's content when it is a regular one no larger than a key file;
// empty for anything else. Read under the shared lock only if it is free at
// once: this runs in the loop that also sees the signals to end.
QByteArray readRegular(const QString &path)
{
    QByteArray content;
    if (KeyFileBytes::read(path, 0, &content) != KeyFileBytes::Outcome::Whole)
        content.clear();
    return content;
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
            return replace(readRegular(m_path), QStringLiteral("%1 belongs to another account").arg(m_path));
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
    const bool locked = KeyFileBytes::lockWithin(fd, LOCK_EX, kWriteLockWaitMs);
    QByteArray content;
    if (KeyFileBytes::readOpen(fd, &content) != KeyFileBytes::Outcome::Whole)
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
    const QByteArray content = readRegular(m_path);
    return content.split('\n').contains(lineOf(m_key, m_port).trimmed()) && linesFor(content, m_port) == 1;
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

mode_t keyMode(const QString &databaseFile)
{
    // A link that is not followed tells nothing of the database (nor is it
    // served).
    struct stat info { };
    if (isLinkNotFollowed(databaseFile))
        return 0600;
    if (::stat(QFile::encodeName(databaseFile).constData(), &info) == 0)
        return 0600 | (info.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH));
    // The database the agent creates there is open to everyone.
    return 0666;
}

gid_t keyGroup(const QString &databaseFile)
{
    struct stat info { };
    if (isLinkNotFollowed(databaseFile) || ::stat(QFile::encodeName(databaseFile).constData(), &info) != 0)
        return gid_t(-1);
    return info.st_gid;
}

} // namespace agent
