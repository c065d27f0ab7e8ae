/*
 * Fills a database with bulk rows, and asks the system which locks are held on single bytes of it.
 */
#include "JournalLook.h"

#include "DatabaseWriter.h"

#include <QFile>
#include <unistd.h>

bool addBulk(const QString &db, int rows)
{
    DatabaseWriter other(db);
    return other.exec("CREATE TABLE bulk (a INTEGER, b TEXT)")
        && other.exec(QByteArray("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<"
            + QByteArray::number(rows) + ") INSERT INTO bulk SELECT i, hex(randomblob(12)) FROM n")
                          .constData())
        && other.exec("CREATE INDEX bulk_b ON bulk(b)");
}

struct flock lockOn(const QString &db, off_t byte)
{
    struct flock probe { };
    // F_GETLK takes no lock, it asks what would block this one. A write lock clashes with read and
    // write locks alike, so either kind is reported.
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = byte;
    probe.l_len = 1;
    // Opened and closed here: this process holds no lock on the file.
    const int fd = ::open(QFile::encodeName(db).constData(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened or asked counts as unlocked.
    if (fd < 0 || ::fcntl(fd, F_GETLK, &probe) != 0)
        probe.l_type = F_UNLCK;
    if (fd >= 0)
        ::close(fd);
    return probe;
}

bool agentHolds(const QString &db, off_t byte)
{
    const struct flock lock = lockOn(db, byte);
    return lock.l_type != F_UNLCK && lock.l_pid == -1;
}

bool lookUnderWay(const QString &db)
{
    // The probes run one after another, not at one instant.
    return agentHolds(db, kOpeningByte) && agentHolds(db, kLookingByte) && lockOn(db, kPendingByte).l_type == F_WRLCK
        && agentHolds(db, kPendingByte);
}
