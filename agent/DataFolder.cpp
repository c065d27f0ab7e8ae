#include "DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace agent {

namespace {

const mode_t kOthers = S_IRWXG | S_IRWXO;

// Takes group and other permissions off; a symbolic link is left alone, since
// its target is not ours to change.
bool takeOthersOff(const QByteArray &path)
{
    struct stat info { };
    if (::lstat(path.constData(), &info) != 0)
        return false;
    if (S_ISLNK(info.st_mode) || !(info.st_mode & kOthers))
        return true;
    return ::chmod(path.constData(), info.st_mode & 07777 & ~kOthers) == 0;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= size_t(n);
    }
    return true;
}

} // namespace

QString userDataFolder()
{
    QString base = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/Kanoro"));
}

bool inUserDataFolder(const QString &filePath)
{
    return QDir::cleanPath(QFileInfo(filePath).absolutePath())
        == QDir::cleanPath(QFileInfo(userDataFolder()).absoluteFilePath());
}

bool isSymLink(const QString &path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(QDir::cleanPath(path)).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool keepPrivate(const QString &folder)
{
    if (isSymLink(folder))
        return QFileInfo(folder).isDir();
    const QByteArray path = QFile::encodeName(folder);
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        // The umask may only have taken bits away.
        return ::chmod(path.constData(), 0700) == 0;
    }
    if (!QFileInfo(folder).isDir() || !takeOthersOff(path))
        return false;
    bool ok = true;
    const QFileInfoList files
        = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &file : files)
        ok = takeOthersOff(QFile::encodeName(file.absoluteFilePath())) && ok;
    return ok;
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
    if (::stat(QFile::encodeName(databaseFile).constData(), &info) != 0)
        return 0644;
    return 0600 | (info.st_mode & (S_IRGRP | S_IROTH));
}

bool writeKey(const QString &path, const QByteArray &key, mode_t mode)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary = target + ".XXXXXX";
    // Made by us alone (mkstemp never follows a link), so the mode set on it
    // changes nothing of anyone else's.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    const bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, key + '\n') && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

} // namespace agent
