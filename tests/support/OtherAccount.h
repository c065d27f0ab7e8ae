#pragma once

#include <QProcess>
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// For a child process between fork and exec: takes another account, with
// that group, and the group it is a member of besides where one is given
// (the test runs as the superuser); -1 keeps this one's. A child that
// cannot take it ends at once rather than run as the superuser.
inline void takeOtherAccount(long long uid, long long gid, long long memberOf = -1)
{
    if (gid >= 0) {
        const gid_t groups[] = { gid_t(gid), gid_t(memberOf) };
        if (::setgroups(memberOf >= 0 ? 2 : 1, groups) != 0 || ::setgid(groups[0]) != 0)
            ::_exit(126);
    }
    if (uid >= 0 && ::setuid(uid_t(uid)) != 0)
        ::_exit(126);
}

// A program started as another account (-1 keeps this one's), with a umask of
// its own (-1 for this process's), which its own children inherit.
class OtherAccountProcess : public QProcess {
public:
    OtherAccountProcess(long long uid, long long gid, int mask = -1, QObject *parent = nullptr)
        : QProcess(parent)
        , m_uid(uid)
        , m_gid(gid)
        , m_mask(mask)
    {
    }
    // The group the account is a member of besides its own.
    void setMemberOf(long long group) { m_memberOf = group; }

protected:
    void setupChildProcess() override
    {
        if (m_mask >= 0)
            ::umask(mode_t(m_mask));
        takeOtherAccount(m_uid, m_gid, m_memberOf);
    }

private:
    long long m_uid;
    long long m_gid;
    int m_mask;
    long long m_memberOf = -1;
};
