/*
 * Builds an ext2 file system in an image file, binds the image to a loop device and mounts that on
 * a folder in the same temporary directory. make() has to succeed first, as it sets the size,
 * image and device the other calls work on. The loop descriptor stays open until the destructor,
 * so the binding outlasts an unmount and the same device can be mounted again. cutAt() and
 * makeWhole() change the image's length under the disk and have the device take over the new size.
 */
#include "LoopDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

// Given to mkfs.ext2 as the block size, and the unit to which the disk's size and a cut are
// rounded down.
const qint64 kBlock = 4096;

// Copies at given offsets in pieces of at most 1 MiB, leaving the descriptors' own positions
// alone. A source that ends before length is reached counts as a failure, as does a short write.
bool copyRange(int from, qint64 fromAt, int to, qint64 toAt, qint64 length)
{
    std::vector<char> buffer(size_t(1) << 20);
    while (length > 0) {
        const ssize_t n = ::pread(from, buffer.data(), size_t(std::min<qint64>(length, qint64(buffer.size()))), fromAt);
        if (n <= 0 || ::pwrite(to, buffer.data(), size_t(n), toAt) != n)
            return false;
        fromAt += n;
        toAt += n;
        length -= n;
    }
    return true;
}

} // namespace

// Unmounting comes before m_dir is destroyed, which would otherwise clear its folder with the disk
// still mounted in it. The plain unmount is refused while something on the disk is in use; the
// detached one takes it out of the folder even then.
LoopDisk::~LoopDisk()
{
    if (m_mounted && ::umount2(QFile::encodeName(folder()).constData(), 0) != 0)
        ::umount2(QFile::encodeName(folder()).constData(), MNT_DETACH);
    if (m_loopFd >= 0)
        ::close(m_loopFd);
}

void LoopDisk::fail(const QString &why)
{
    m_why = why;
}

QString LoopDisk::folder() const
{
    return m_dir.filePath(QStringLiteral("disk"));
}

bool LoopDisk::make(qint64 bytes)
{
    if (::geteuid() != 0) {
        fail(QStringLiteral("only the superuser may mount a disk"));
        return false;
    }
    const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.ext2"),
        { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin") });
    if (mkfs.isEmpty()) {
        fail(QStringLiteral("mkfs.ext2 is not installed"));
        return false;
    }
    // Whole blocks only: 10000 bytes become 8192.
    m_size = bytes / kBlock * kBlock;
    m_image = m_dir.filePath(QStringLiteral("disk.img"));
    QFile image(m_image);
    if (!image.open(QIODevice::WriteOnly) || !image.resize(m_size)) {
        fail(QStringLiteral("cannot make %1").arg(m_image));
        return false;
    }
    image.close();
    // No blocks kept for the superuser: the agent in these tests is one.
    QProcess format;
    format.start(mkfs,
        { QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-m"), QStringLiteral("0"), QStringLiteral("-b"),
            QString::number(kBlock), m_image });
    if (!format.waitForFinished(120000) || format.exitCode() != 0) {
        fail(QStringLiteral("mkfs.ext2 failed: %1").arg(QString::fromLocal8Bit(format.readAllStandardError())));
        return false;
    }
    if (!attach())
        return false;
    QDir().mkpath(folder());
    return mount();
}

bool LoopDisk::attach()
{
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (control < 0) {
        fail(QStringLiteral("no loop devices: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    const int image = ::open(QFile::encodeName(m_image).constData(), O_RDWR | O_CLOEXEC);
    // Another process may take the free device between the question and the
    // binding: ask again.
    for (int tries = 0; image >= 0 && m_loopFd < 0 && tries < 50; ++tries) {
        const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0)
            break;
        m_device = QStringLiteral("/dev/loop%1").arg(number);
        m_loopFd = ::open(QFile::encodeName(m_device).constData(), O_RDWR | O_CLOEXEC);
        // The binding is refused where another process took the device first. m_loopFd goes back
        // to -1 so that the loop asks for another; with 20 ms after each refusal, 50 of them take
        // about a second.
        if (m_loopFd >= 0 && ::ioctl(m_loopFd, LOOP_SET_FD, image) != 0) {
            ::close(m_loopFd);
            m_loopFd = -1;
            QThread::msleep(20);
        }
    }
    // Kept before the close() calls, which may change errno.
    const int error = errno;
    // The loop device holds its own reference to the image, so this descriptor is no longer
    // needed.
    if (image >= 0)
        ::close(image);
    ::close(control);
    if (m_loopFd < 0) {
        fail(QStringLiteral("no loop device could be bound: %1").arg(QString::fromLocal8Bit(std::strerror(error))));
        return false;
    }
    // Gone with its last user, also where the test ends early.
    struct loop_info64 info { };
    info.lo_flags = LO_FLAGS_AUTOCLEAR;
    ::ioctl(m_loopFd, LOOP_SET_STATUS64, &info);
    return true;
}

// The ext4 driver can mount ext2 too, for a kernel without an ext2 one. With errors=continue the
// disk stays writable after the failed reads that a cut brings about.
bool LoopDisk::mount()
{
    const QByteArray device = QFile::encodeName(m_device);
    const QByteArray target = QFile::encodeName(folder());
    for (const char *type : { "ext2", "ext4" }) {
        if (::mount(device.constData(), target.constData(), type, 0, "errors=continue") == 0) {
            m_mounted = true;
            return true;
        }
    }
    fail(QStringLiteral("cannot mount %1: %2").arg(m_device, QString::fromLocal8Bit(std::strerror(errno))));
    return false;
}

// A plain unmount, refused while a file on the disk is open: a detached file system would live on
// with what it has in memory, and later reads might not reach the device.
bool LoopDisk::remount()
{
    if (m_mounted && ::umount2(QFile::encodeName(folder()).constData(), 0) != 0) {
        fail(QStringLiteral("cannot unmount: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    m_mounted = false;
    return mount();
}

// Changes the flags of the mounted file system in place, so no type is given. The kernel refuses
// to go read-only while a file on the disk is open for writing.
bool LoopDisk::setReadOnly(bool readOnly)
{
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    if (!m_mounted
        || ::mount(QFile::encodeName(m_device).constData(), QFile::encodeName(folder()).constData(), nullptr, flags,
               "errors=continue")
            != 0) {
        fail(QStringLiteral("cannot mount it anew: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    return true;
}

bool LoopDisk::failWithErrors()
{
    const QByteArray target = QFile::encodeName(folder());
    if (!m_mounted
        || ::mount(
               QFile::encodeName(m_device).constData(), target.constData(), nullptr, MS_REMOUNT, "errors=remount-ro")
            != 0) {
        fail(QStringLiteral("cannot mount it with errors=remount-ro: %1")
                 .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    // The entry bears the kernel's name for the device, such as loop3 for /dev/loop3. It exists
    // only where the ext4 driver serves the mount; under a separate ext2 driver the open fails and
    // the caller gets false.
    QFile trigger(QStringLiteral("/sys/fs/ext4/%1/trigger_fs_error")
                      .arg(QFileInfo(QFileInfo(m_device).canonicalFilePath()).fileName()));
    if (!trigger.open(QIODevice::WriteOnly) || trigger.write("a test's error\n") <= 0) {
        fail(QStringLiteral("this kernel cannot be told of an error on the disk (%1)").arg(trigger.fileName()));
        return false;
    }
    // QFile may still hold the short text in its buffer; closing sends it to the kernel before the
    // checks below.
    trigger.close();
    struct statvfs info { };
    if (::statvfs(target.constData(), &info) != 0 || (info.f_flag & ST_RDONLY)) {
        fail(QStringLiteral("this kernel marks a disk with errors read-only in statvfs"));
        return false;
    }
    // Creating a file has to fail now. Together with statvfs above, this shows a disk that refuses
    // writes yet is not marked read-only.
    QFile probe(folder() + QStringLiteral("/.probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        fail(QStringLiteral("the disk still takes writes after the error"));
        return false;
    }
    return true;
}

bool LoopDisk::unmount(bool detach)
{
    if (m_mounted && ::umount2(QFile::encodeName(folder()).constData(), detach ? MNT_DETACH : 0) != 0) {
        fail(QStringLiteral("cannot unmount: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    m_mounted = false;
    return true;
}

// Detached first where still mounted, even with files open, so that the new mount does not lie on
// top of the old one.
bool LoopDisk::mountAgain()
{
    return (!m_mounted || unmount(true)) && mount();
}

qint64 LoopDisk::freeBytes() const
{
    struct statvfs info { };
    if (::statvfs(QFile::encodeName(folder()).constData(), &info) != 0)
        return -1;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

// An earlier filler goes first, so that calls do not add up. Zeros are really written, as a file
// merely lengthened would take no blocks, and each piece is synced so that freeBytes() counts it.
bool LoopDisk::leaveFree(qint64 bytes)
{
    const QByteArray filler = QFile::encodeName(folder() + QStringLiteral("/filler"));
    ::unlink(filler.constData());
    if (bytes <= 0)
        return true;
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::vector<char> zeros(size_t(1) << 20, 0);
    qint64 size = 0;
    // The file's own index blocks take room too: written until the rest is
    // that small, then cut back to it.
    while (freeBytes() > bytes) {
        const qint64 step = std::min<qint64>(qint64(zeros.size()), freeBytes() - bytes);
        const ssize_t n = ::pwrite(fd, zeros.data(), size_t(step), size);
        if (n <= 0 || ::fsync(fd) != 0)
            break;
        size += n;
    }
    // Cuts at least a block each time, as less might free nothing: with 1000000 bytes wanted and
    // 999424 free, 576 are missing but 4096 are cut.
    while (freeBytes() < bytes && size > 0) {
        size = std::max<qint64>(size - std::max<qint64>(bytes - freeBytes(), kBlock), 0);
        if (::ftruncate(fd, size) != 0 || ::fsync(fd) != 0)
            break;
    }
    ::close(fd);
    // Up to 1 MiB more than asked for still counts as success.
    return freeBytes() >= bytes && freeBytes() < bytes + (qint64(1) << 20);
}

// Asks for the one extent that holds the byte, after syncing the file so that its blocks have
// their places. If that extent starts at 8192 in the file and 1048576 on the disk, byte 10000 lies
// at 1050384. A hole gives -1.
qint64 LoopDisk::placeOf(const QString &file, qint64 at) const
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    std::vector<char> room(sizeof(struct fiemap) + sizeof(struct fiemap_extent), 0);
    auto *map = reinterpret_cast<struct fiemap *>(room.data());
    map->fm_start = quint64(at);
    map->fm_length = 1;
    map->fm_flags = FIEMAP_FLAG_SYNC;
    map->fm_extent_count = 1;
    const bool found = ::ioctl(fd, FS_IOC_FIEMAP, map) == 0 && map->fm_mapped_extents == 1;
    ::close(fd);
    return found ? qint64(map->fm_extents[0].fe_physical + (quint64(at) - map->fm_extents[0].fe_logical)) : -1;
}

qint64 LoopDisk::endOf(const QString &file) const
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Asked once for the count of its extents, then for all of them.
    struct fiemap counted { };
    counted.fm_length = FIEMAP_MAX_OFFSET;
    counted.fm_flags = FIEMAP_FLAG_SYNC;
    qint64 end = -1;
    if (::ioctl(fd, FS_IOC_FIEMAP, &counted) == 0) {
        const quint32 count = counted.fm_mapped_extents;
        std::vector<char> room(sizeof(struct fiemap) + count * sizeof(struct fiemap_extent), 0);
        auto *map = reinterpret_cast<struct fiemap *>(room.data());
        map->fm_length = FIEMAP_MAX_OFFSET;
        map->fm_flags = FIEMAP_FLAG_SYNC;
        map->fm_extent_count = count;
        if (::ioctl(fd, FS_IOC_FIEMAP, map) == 0) {
            // Extents come in file order, which need not be disk order, so the highest end is
            // sought.
            for (quint32 i = 0; i < map->fm_mapped_extents; ++i)
                end = std::max(end, qint64(map->fm_extents[i].fe_physical + map->fm_extents[i].fe_length));
        }
    }
    ::close(fd);
    return end;
}

bool LoopDisk::cutAt(qint64 byte)
{
    // A second cut would overwrite the tail kept from the first.
    if (m_cut >= 0 || byte <= 0 || byte >= m_size)
        return false;
    // Everything written so far lies in the image, so what is kept aside is
    // what the disk held.
    const int disk = ::open(QFile::encodeName(folder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (disk >= 0) {
        ::syncfs(disk);
        ::close(disk);
    }
    // The whole block goes: byte 10000 cuts at 8192.
    const qint64 cut = byte / kBlock * kBlock;
    const int image = ::open(QFile::encodeName(m_image).constData(), O_RDWR | O_CLOEXEC);
    const int tail = ::open(QFile::encodeName(m_dir.filePath(QStringLiteral("tail"))).constData(),
        O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The order matters: the image is shortened only once its tail is copied, and
    // LOOP_SET_CAPACITY then makes the device read the new length.
    const bool cutShort = image >= 0 && tail >= 0 && copyRange(image, cut, tail, 0, m_size - cut)
        && ::ftruncate(image, cut) == 0 && ::ioctl(m_loopFd, LOOP_SET_CAPACITY, 0) == 0;
    if (image >= 0)
        ::close(image);
    if (tail >= 0)
        ::close(tail);
    if (cutShort)
        m_cut = cut;
    return cutShort;
}

bool LoopDisk::makeWhole()
{
    if (m_cut < 0)
        return true;
    const int image = ::open(QFile::encodeName(m_image).constData(), O_RDWR | O_CLOEXEC);
    const int tail
        = ::open(QFile::encodeName(m_dir.filePath(QStringLiteral("tail"))).constData(), O_RDONLY | O_CLOEXEC);
    const bool whole = image >= 0 && tail >= 0 && copyRange(tail, 0, image, m_cut, m_size - m_cut)
        && ::ftruncate(image, m_size) == 0 && ::ioctl(m_loopFd, LOOP_SET_CAPACITY, 0) == 0;
    if (image >= 0)
        ::close(image);
    if (tail >= 0)
        ::close(tail);
    // After a failure m_cut stays, so the call can be repeated from the same tail.
    if (whole)
        m_cut = -1;
    return whole;
}
