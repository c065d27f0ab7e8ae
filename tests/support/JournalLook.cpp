#include "JournalLook.h"

#include "DatabaseWriter.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

namespace {

// SQLite's pending byte, the first of its lock bytes, and the byte an agent
// holds while it opens the file.
const off_t kPendingByte = 0x40000000;
const off_t kOpeningByte = kPendingByte + 1024;

// A lock another process holds on the byte, as F_GETLK reports it: l_pid is
// -1 for an open file description lock, which SQLite never takes.
struct flock lockOn(const QString &db, off_t byte)
{
    struct flock probe { };
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = byte;
    probe.l_len = 1;
    // Opened and closed here: this process holds no lock on the file.
    const int fd = ::open(QFile::encodeName(db).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fcntl(fd, F_GETLK, &probe) != 0)
        probe.l_type = F_UNLCK;
    if (fd >= 0)
        ::close(fd);
    return probe;
}

} // namespace

bool addBulk(const QString &db, int rows)
{
    DatabaseWriter other(db);
    return other.exec("CREATE TABLE bulk (a INTEGER, b TEXT)") && other.exec("CREATE INDEX bulk_b ON bulk(b)")
        && other.exec(QByteArray("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<"
            + QByteArray::number(rows) + ") INSERT INTO bulk SELECT i, hex(randomblob(12)) FROM n")
                          .constData());
}

bool lookUnderWay(const QString &db)
{
    const struct flock mark = lockOn(db, kOpeningByte);
    const struct flock fence = lockOn(db, kPendingByte);
    return mark.l_type != F_UNLCK && mark.l_pid == -1 && fence.l_type == F_WRLCK && fence.l_pid == -1;
}
