/*
 * Takes the right to write in a folder away and gives it back, in one of two ways chosen by the
 * effective user. close() notes in m_immutable or m_mode what open() needs to undo it, and
 * m_closed makes a repeated call of either do nothing.
 */
#include "ClosedFolder.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets or clears the immutable attribute of the folder; false with errno.
bool setImmutable(const QString &folder, bool on)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // Starts from the flags just read, so the folder's other attributes stay as they are.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    // ::close() may change errno, which close() below still reads for its message.
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

} // namespace

ClosedFolder::ClosedFolder(const QString &folder)
    : m_folder(folder)
{
}

ClosedFolder::~ClosedFolder()
{
    open();
}

bool ClosedFolder::close()
{
    if (m_closed)
        return true;
    if (::geteuid() == 0) {
        if (!setImmutable(m_folder, true)) {
            m_why = QStringLiteral("the file system of %1 keeps no immutable attribute (%2), and no mode stops the "
                                   "superuser")
                        .arg(m_folder, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        m_immutable = true;
    } else {
        struct stat info { };
        if (::stat(QFile::encodeName(m_folder).constData(), &info) != 0) {
            m_why = QStringLiteral("%1 cannot be looked at").arg(m_folder);
            return false;
        }
        // The mask keeps the set-id and sticky bits too, so that open() restores them; without the
        // write bits 0755 becomes 0555.
        m_mode = info.st_mode & 07777;
        if (::chmod(QFile::encodeName(m_folder).constData(), m_mode & ~0222) != 0) {
            m_why = QStringLiteral("the mode of %1 cannot be changed").arg(m_folder);
            return false;
        }
    }
    // Set only on success, so after a failure open() has nothing to undo.
    m_closed = true;
    return true;
}

void ClosedFolder::open()
{
    if (!m_closed)
        return;
    if (m_immutable)
        setImmutable(m_folder, false);
    else
        ::chmod(QFile::encodeName(m_folder).constData(), m_mode);
    m_closed = false;
    m_immutable = false;
}
