#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

// A program of another account listening on a port: a child process that
// takes the account, listens at the address and writes every byte any
// connection brings into a file, answering each request as an agent that
// serves records would. Shows that nothing of ours reaches it: the file stays
// empty. Needs the superuser to take another account.
class ForeignListener {
public:
    ForeignListener() = default;
    ~ForeignListener();
    ForeignListener(const ForeignListener &) = delete;
    ForeignListener &operator=(const ForeignListener &) = delete;

    // address: "127.0.0.1", "::1", "0.0.0.0"; false when it could not listen.
    bool start(const QString &address, int port, uid_t uid, gid_t gid);
    void stop();
    // All bytes received so far, and how many connections came.
    QByteArray received() const;
    int connections() const;

private:
    pid_t m_child = -1;
    QString m_record;
    QString m_count;
    QString m_dir;
};
