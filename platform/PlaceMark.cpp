/*
 * Turns file system and memory state into small values that can be compared between looks. Marks
 * are built path by path from lstat, stat and statvfs results, with errno standing in where lstat
 * or stat fails, while the scales reduce byte counts to a power of two. Nothing is kept between
 * calls.
 */
#include "PlaceMark.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace PlaceMark {

namespace {

void addStat(QByteArray &mark, const struct stat &info)
{
    mark += QByteArray::number(quint64(info.st_mode)) + ' ' + QByteArray::number(quint64(info.st_uid)) + ' '
        + QByteArray::number(quint64(info.st_gid)) + ' ' + QByteArray::number(quint64(info.st_dev)) + ' '
        + QByteArray::number(quint64(info.st_ino));
    if (S_ISREG(info.st_mode))
        mark += ' ' + QByteArray::number(qint64(info.st_size));
}

// Halves the amount until at most 1 is left, which gives the rounded-down base-2 logarithm: 1000
// gives 9, and both 0 and 1 give 0.
int scaleOf(quint64 amount)
{
    int scale = 0;
    while (amount > 1) {
        amount >>= 1;
        ++scale;
    }
    return scale;
}

} // namespace

QByteArray of(const QStringList &paths)
{
    QByteArray mark;
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        const QByteArray native = QFile::encodeName(path);
        // The NUL marks the end of the path, since no path can contain one.
        mark += native + '\0';
        struct stat info { };
        // lstat looks at the link itself, so a replaced link shows even when its target is the
        // same.
        if (::lstat(native.constData(), &info) != 0) {
            mark += '-' + QByteArray::number(errno) + '\n';
            continue;
        }
        addStat(mark, info);
        if (S_ISLNK(info.st_mode)) {
            mark += " > " + QFile::encodeName(QFileInfo(path).symLinkTarget()) + ' ';
            struct stat target { };
            if (::stat(native.constData(), &target) == 0)
                addStat(mark, target);
            else
                mark += '-' + QByteArray::number(errno);
        }
        struct statvfs disk { };
        if (::statvfs(native.constData(), &disk) == 0 && (disk.f_flag & ST_RDONLY))
            mark += " ro";
        mark += '\n';
    }
    return mark;
}

int roomScale(const QString &folder)
{
    struct statvfs disk { };
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return -1;
    return scaleOf(quint64(disk.f_bavail) * quint64(disk.f_frsize));
}

bool hasRoom(const QString &folder, qint64 bytes)
{
    struct statvfs disk { };
    // A negative request counts as 0; cast without the clamp it would become a huge unsigned
    // number.
    return ::statvfs(QFile::encodeName(folder).constData(), &disk) == 0
        && quint64(disk.f_bavail) * quint64(disk.f_frsize) >= quint64(qMax<qint64>(bytes, 0));
}

int memoryScale()
{
    QFile info(QStringLiteral("/proc/meminfo"));
    if (!info.open(QIODevice::ReadOnly))
        return -1;
    while (!info.atEnd()) {
        const QByteArray line = info.readLine();
        if (!line.startsWith("MemAvailable:"))
            continue;
        bool ok = false;
        // The 13 skips "MemAvailable:"; the value is in KiB, so 8388608 becomes 2^33 bytes and
        // scale 33.
        const quint64 kib = line.mid(13).trimmed().split(' ').value(0).toULongLong(&ok);
        return ok ? scaleOf(kib * 1024) : -1;
    }
    return -1;
}

} // namespace PlaceMark
