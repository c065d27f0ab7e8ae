#pragma once

#include <QString>
#include <QTemporaryDir>

// A small disk of a test's own, for tests that run as the superuser: an ext2
// file system in a file, on a loop device, mounted on a folder. It can be
// left nearly full, and cut short: the device then ends at a given byte, so
// that every read of a block past it fails with EIO, as on a disk that can
// no longer be read, until it is made whole again. The loop device goes
// when the disk is unmounted, also where the test ends early.
class LoopDisk {
public:
    LoopDisk() = default;
    ~LoopDisk();
    LoopDisk(const LoopDisk &) = delete;
    LoopDisk &operator=(const LoopDisk &) = delete;

    // Makes and mounts a disk of that size. False, with why(), where this
    // process may not: not the superuser, no loop device, no mkfs.ext2.
    bool make(qint64 bytes);
    QString why() const { return m_why; }
    // Where it is mounted.
    QString folder() const;

    // Leaves that many bytes free (a file of its own, "filler", takes the
    // rest); 0 for none taken.
    bool leaveFree(qint64 bytes);
    qint64 freeBytes() const;
    // Mounts it anew: nothing of its files stays in memory, so every read
    // goes to the device.
    bool remount();
    // Mounts it read-only, as a system does after errors on a disk, or
    // writable again.
    bool setReadOnly(bool readOnly);
    // Has the system find an error on it, mounted with errors=remount-ro:
    // it takes no more writes (each gets EROFS) while it still counts as
    // mounted for writing (statvfs does not say read-only), as a current
    // kernel leaves an ext4 disk after errors. False, with why(), where the
    // kernel cannot be asked to, or marks the mount read-only instead.
    bool failWithErrors();
    // Unmounted, as a disk taken away: its folder stays, empty. detach: also
    // while files on it are open, which then keep it for those who hold
    // them, as the kernel does with a disk unmounted under a running program.
    bool unmount(bool detach = false);
    // Mounted again after unmount() or failWithErrors(), writable.
    bool mountAgain();
    // Where on the disk the byte at the given place of a file lies; -1 when
    // unknown.
    qint64 placeOf(const QString &file, qint64 at) const;
    // Where the last of a file's blocks on the disk ends; -1 when unknown.
    qint64 endOf(const QString &file) const;
    // The device ends at that byte of the disk (rounded down to a block);
    // what lies past it is kept aside.
    bool cutAt(qint64 byte);
    // Puts back what cutAt() kept aside.
    bool makeWhole();

private:
    bool mount();
    bool attach();
    void fail(const QString &why);

    QTemporaryDir m_dir;
    QString m_image;
    QString m_device;
    int m_loopFd = -1;
    qint64 m_size = 0;
    qint64 m_cut = -1;
    bool m_mounted = false;
    QString m_why;
};
