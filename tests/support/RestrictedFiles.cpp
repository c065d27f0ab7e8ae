#include "RestrictedFiles.h"

#include <QFile>
#include <QFileInfo>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The capabilities that let root write and read whatever the modes say.
constexpr quint32 kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// Sets or clears the overrides in the thread's effective set; they stay in
// its permitted set, so they can be taken back. False when they were not there.
bool setOverrides(bool on)
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    if (!on && (data[0].effective & kOverrides) == 0)
        return false;
    data[0].effective = on ? data[0].effective | (data[0].permitted & kOverrides) : data[0].effective & ~kOverrides;
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

RestrictedFiles::RestrictedFiles(const QStringList &paths, QFileDevice::Permissions modes)
{
    for (const QString &path : paths) {
        m_saved.append({ path, QFileInfo(path).permissions() });
        QFile::setPermissions(path, modes);
    }
    m_privilegeSetAside = setOverrides(false);
}

RestrictedFiles::~RestrictedFiles()
{
    if (m_privilegeSetAside)
        setOverrides(true);
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it)
        QFile::setPermissions(it->first, it->second);
}

QFileDevice::Permissions RestrictedFiles::readOnly()
{
    return QFileDevice::ReadOwner | QFileDevice::ExeOwner;
}
