#pragma once

#include <QByteArray>
#include <QString>
#include <sys/stat.h>
#include <sys/types.h>

namespace agent {

// The file "agent.key" beside the database, where each agent serving that
// database publishes the key its requests must carry: one line
// "<key> <port> <uid>" per port, so that agents of several users on ports of
// their own share a machine-wide folder without replacing each other's key.
// The uid names the account whose agent listens on the port; the program
// sends the key only to a listener of that account or its own.
//
// The file is rewritten in place under a lock: in a group folder with the
// sticky bit, another member may write a file but not rename over it, so any
// member's agent can publish its key after another's ended. Readers take the
// shared lock when it is free and count only whole lines, so none sees half a
// file. What the agent may not write, what is no regular file (a named pipe,
// a link) and a file whose lock is held for long (any account that may read
// it can hold one) are replaced by a new file where the folder allows it; a
// locked file the folder keeps is emptied and then written at once. The
// agent keeps one line for its port, its own.
class KeyFile {
public:
    // mode: the file's mode when we make it or own it; group: its group
    // (-1 to leave it as it comes).
    KeyFile(const QString &path, int port, const QByteArray &key, mode_t mode, gid_t group);

    // Writes our line, keeping the lines of other ports. False when the file
    // can be neither written nor replaced; why() then says why.
    bool publish();
    // The mode and group of the file from the next publish() on.
    void setModes(mode_t mode, gid_t group)
    {
        m_mode = mode;
        m_group = group;
    }
    // Whether the file at the path is a regular one that holds our line as
    // we wrote it, and no other line for our port.
    bool holdsOurs() const;
    QString why() const { return m_why; }
    QString path() const { return m_path; }

private:
    bool rewrite(int fd, const struct stat &info);
    // content: the file's as read, whose other ports' lines are kept.
    bool replace(const QByteArray &content, const QString &whyNotInPlace);

    QString m_path;
    int m_port;
    QByteArray m_key;
    mode_t m_mode;
    gid_t m_group;
    QString m_why;
};

// "agent.key" beside the database.
QString keyFile(const QString &databaseFile);
// A fresh key from the system's random source: 32 bytes as 64 hex digits.
QByteArray newKey();
// Who may read the key may reach the records through the agent, and who may
// write it may publish a key of their own: beside a database named with
// --db, whoever may read or write the database file (for a file the agent
// has yet to create there, the mode it will get). The other places give
// the key a mode of their own (fileModesOf).
mode_t keyMode(const QString &databaseFile);
// The database file's group, so that the users who share the file share the
// key; -1 when the file is missing.
gid_t keyGroup(const QString &databaseFile);

} // namespace agent
