#include "DeviceAccess.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QString groupName(gid_t gid)
{
    long size = ::sysconf(_SC_GETGR_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 4096));
    group entry {};
    group *found = nullptr;
    while (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    return found ? QString::fromLocal8Bit(found->gr_name) : QString();
}

} // namespace

namespace DeviceAccess {

bool isPermissionError(int errorNumber)
{
    return errorNumber == EACCES || errorNumber == EPERM;
}

bool mayNotOpen(const QString &path)
{
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), R_OK | W_OK, AT_EACCESS) == 0)
        return false;
    return isPermissionError(errno);
}

RefusedDevice refused(const QString &path)
{
    RefusedDevice device;
    device.path = path;
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && info.st_gid != 0
        && (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP))
        device.group = groupName(info.st_gid);
    return device;
}

} // namespace DeviceAccess
