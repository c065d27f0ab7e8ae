#include "JournalRules.h"

#include "DatabaseView.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace agent {

namespace {

// What a journal tells of the write it was kept for, read as SQLite reads it
// at a playback: the first header's count of the file's pages when the write
// began and the size of its pages, then each header's records (those of a
// part SQLite had not synced yet, which it never plays, have no header).
struct JournalHeader {
    bool read = false; // the first header is one SQLite plays
    quint32 originalPages = 0;
    quint32 pageSize = 0;
    bool holdsPageOne = false;
};

bool isSizeBetween(quint32 size, quint32 least, quint32 most)
{
    return size >= least && size <= most && (size & (size - 1)) == 0;
}

// False with errno on a read error.
bool readExactly(int fd, unsigned char *into, size_t length, qint64 at, bool *whole)
{
    size_t got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd, into + got, length - got, at + qint64(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += size_t(n);
    }
    *whole = got == length;
    return true;
}

// Every record counts, even one SQLite would stop before (a checksum that
// does not match): a journal that may hold page 1 is judged as one that does.
bool readJournalHeader(int journalFd, JournalHeader *header)
{
    static const unsigned char magic[8] = { 0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7 };
    struct stat info { };
    if (::fstat(journalFd, &info) != 0)
        return false;
    qint64 sector = 0;
    qint64 record = 0;
    for (qint64 at = 0; at < info.st_size;) {
        unsigned char bytes[28];
        bool whole = false;
        if (!readExactly(journalFd, bytes, sizeof bytes, at, &whole))
            return false;
        if (!whole || std::memcmp(bytes, magic, sizeof magic) != 0)
            break;
        quint32 records = qFromBigEndian<quint32>(bytes + 8);
        if (at == 0) {
            const quint32 sectorSize = qFromBigEndian<quint32>(bytes + 20);
            const quint32 pageSize = qFromBigEndian<quint32>(bytes + 24);
            // Sizes SQLite would not take (a page size of 0 is the pager's
            // own): nothing to judge by.
            if (!isSizeBetween(sectorSize, 32, 65536) || !isSizeBetween(pageSize, 512, 65536))
                return true;
            header->read = true;
            header->originalPages = qFromBigEndian<quint32>(bytes + 16);
            header->pageSize = pageSize;
            sector = sectorSize;
            record = qint64(pageSize) + 8;
        }
        at += sector;
        if (records == 0xffffffff)
            records = quint32((info.st_size - at) / record);
        for (quint32 n = 0; n < records && at + 4 <= info.st_size; ++n, at += record) {
            unsigned char page[4];
            if (!readExactly(journalFd, page, sizeof page, at, &whole))
                return false;
            if (whole && qFromBigEndian<quint32>(page) == 1)
                header->holdsPageOne = true;
        }
        at = (at + sector - 1) / sector * sector;
    }
    return true;
}

// Rule 2 for a journal without page 1: empty when the file is at least as
// long as the journal began from, in pages of its size.
QString otherLengthBecause(int fd, int journalFd, const DiskHeader &file, LookFailure *failed)
{
    JournalHeader journal;
    if (!readJournalHeader(journalFd, &journal)) {
        *failed = lookFailureOf(SQLITE_IOERR_READ, errno);
        return QString();
    }
    // A write into an empty file writes page 1 anew, never into the journal.
    if (!journal.read || journal.holdsPageOne || journal.originalPages == 0 || !file.present)
        return QString();
    struct stat info { };
    if (::fstat(fd, &info) != 0) {
        *failed = lookFailureOf(SQLITE_IOERR_FSTAT, errno);
        return QString();
    }
    if (file.pageSize != journal.pageSize)
        return QStringLiteral("the journal holds pages of %1 bytes and no page 1, the file's are of %2 bytes")
            .arg(journal.pageSize)
            .arg(file.pageSize);
    const qint64 pages = (qint64(info.st_size) + journal.pageSize - 1) / journal.pageSize;
    if (pages < journal.originalPages)
        return QStringLiteral("the journal holds no page 1 and began from a file of %1 pages, the file has %2")
            .arg(journal.originalPages)
            .arg(pages);
    return QString();
}

} // namespace

QByteArray superJournalNamedIn(int journalFd)
{
    static const unsigned char magic[8] = { 0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7 };
    struct stat info { };
    if (::fstat(journalFd, &info) != 0 || info.st_size < 16)
        return QByteArray();
    // At its end: the name, its length, its checksum, the journal's magic.
    unsigned char end[16];
    bool whole = false;
    if (!readExactly(journalFd, end, sizeof end, info.st_size - 16, &whole) || !whole
        || std::memcmp(end + 8, magic, sizeof magic) != 0)
        return QByteArray();
    const quint32 length = qFromBigEndian<quint32>(end);
    quint32 sum = qFromBigEndian<quint32>(end + 4);
    if (length == 0 || length > 4096 || qint64(length) > info.st_size - 16)
        return QByteArray();
    QByteArray name(int(length), Qt::Uninitialized);
    if (!readExactly(
            journalFd, reinterpret_cast<unsigned char *>(name.data()), length, info.st_size - 16 - length, &whole)
        || !whole)
        return QByteArray();
    for (const char c : name)
        sum -= quint32(qint32(static_cast<signed char>(c)));
    // As SQLite reads it: up to a zero byte within, and none where the
    // checksum does not add up.
    return sum == 0 ? QByteArray(name.constData()) : QByteArray();
}

namespace {

// The number SQLite drew for the journal's first header; false with errno on
// a read error, and with nonce 0 for a journal too short to hold one.
bool readJournalNonce(int journalFd, quint32 *nonce)
{
    unsigned char bytes[4];
    bool whole = false;
    if (!readExactly(journalFd, bytes, sizeof bytes, kJournalNonceAt, &whole))
        return false;
    *nonce = whole ? qFromBigEndian<quint32>(bytes) : 0;
    return true;
}

bool followsFrom(const FileStamp &now, const FileStamp &before)
{
    if (!now.present)
        return false;
    if (now.generation == before.generation)
        return now.fileId == before.fileId;
    // The write that gives the file its id raises the generation too.
    return now.generation == before.generation + 1 && (now.fileId == before.fileId || before.fileId.isEmpty());
}

QString describe(const FileStamp &stamp)
{
    return stamp.present ? QStringLiteral("%1 at generation %2").arg(stamp.fileId).arg(stamp.generation)
                         : QStringLiteral("unstamped");
}

// Rules 2 to 4: empty when the journal began from this file, else why not.
// failed: the look's failure where a view could not be read (the rules are
// then not to be trusted).
QString notOwnBecause(int fd, const DataPlace &place, int journalFd, DatabaseView &played, LookFailure *failed)
{
    // Rule 2. A journal without page 1 leaves the counter as it is.
    const DiskHeader file = headerOnDisk(fd);
    if (!played.isEmpty() && file.present) {
        const quint32 now = file.changeCounter;
        const quint32 before = played.changeCounter();
        if (now != before && now != before + 1)
            return QStringLiteral("the file's change count is %1, the journal began at %2").arg(now).arg(before);
    }
    const QString otherLength = otherLengthBecause(fd, journalFd, file, failed);
    if (!otherLength.isEmpty() || failed->failed())
        return otherLength;
    const FileStamp stamp = played.stamp();
    if (played.failure() != SQLITE_OK) {
        *failed = played.lookFailure();
        return QString();
    }
    if (stamp.present) {
        // Rule 3: the file's stamp page read within the played file, whose
        // other pages are whole.
        const FileStamp atPage = played.stampWithPageOnDisk(played.stampPage());
        if (played.failure() != SQLITE_OK) {
            *failed = played.lookFailure();
            return QString();
        }
        if (!atPage.looksLikeStamp())
            return QString();
        if (!followsFrom(atPage, stamp))
            return QStringLiteral("the journal began from file %1, the file is %2")
                .arg(describe(stamp), describe(atPage));
        // A file one generation on is the cut-off write's only where that
        // write marked it: with the number of this journal.
        if (atPage.generation != stamp.generation + 1 || atPage.nonceGeneration != atPage.generation)
            return QString();
        quint32 nonce = 0;
        if (!readJournalNonce(journalFd, &nonce)) {
            *failed = lookFailureOf(SQLITE_IOERR_READ, errno);
            return QString();
        }
        if (qint64(nonce) == atPage.journalNonce)
            return QString();
        return QStringLiteral("the file is %1, written by another write than the one the journal began for "
                              "(a copy changed elsewhere, say)")
            .arg(describe(atPage));
    }
    // Rule 4.
    DatabaseView alone(fd, place, SideFile::None);
    alone.open();
    const FileStamp now = alone.stamp();
    if (alone.failure() != SQLITE_OK) {
        *failed = alone.lookFailure();
        return QString();
    }
    if (!now.present || now.generation <= 1)
        return QString();
    return QStringLiteral("the journal began from a file without a stamp, the file is at generation %1")
        .arg(now.generation);
}

JournalJudgement failedBy(const LookFailure &failure)
{
    JournalJudgement judgement { JournalFate::Failed, failure.text };
    judgement.failure = failure;
    return judgement;
}

} // namespace

JournalJudgement judgeJournal(int fd, const DataPlace &place, int journalFd)
{
    QElapsedTimer clock;
    clock.start();
    DatabaseView played(fd, place, SideFile::Journal);
    const int opened = played.open();
    const qint64 playedMs = clock.elapsed();
    const bool changed = played.changed();
    // A view that could not be made shows nothing to judge by: the journal
    // is neither played nor emptied nor set aside.
    if (played.failure() != SQLITE_OK)
        return failedBy(played.lookFailure());
    // The whole check, of the file as SQLite leaves it (an empty file is made
    // anew at the open), wherever SQLite takes the journal for a write that
    // was cut off: the log says why it ran.
    const auto checkInFull = [&played, &clock](const QString &why) {
        const qint64 from = clock.elapsed();
        qDebug().noquote() << "SQLite's integrity check runs on the file as SQLite leaves it:" << why;
        const CheckResult checked = played.isEmpty() ? CheckResult::Sound : played.integrityCheck();
        qDebug().noquote() << QStringLiteral("the integrity check took %1 ms").arg(clock.elapsed() - from);
        return checked;
    };
    // Rule 1. SQLite takes a journal whose super-journal it cannot find
    // for a write committed, though the write may have been cut off.
    if (!changed) {
        if (opened != SQLITE_OK)
            return { JournalFate::Leave, QString::fromUtf8(sqlite3_errstr(opened)) };
        if (!played.tookJournalToPlay())
            return { JournalFate::Empty,
                QStringLiteral("SQLite leaves the file as it is, and takes the journal for no write cut off") };
        switch (checkInFull(QStringLiteral("SQLite takes the journal for a write that was cut off, but leaves the file "
                                           "as it is (a super-journal it names cannot be found, or nothing to undo), "
                                           "so the file may hold part of that write"))) {
        case CheckResult::Fails:
            return { JournalFate::Damaged,
                QStringLiteral("SQLite leaves the file as it is, and it fails SQLite's integrity check") };
        case CheckResult::NotRun:
            return failedBy(played.lookFailure());
        case CheckResult::Sound:
            break;
        }
        return { JournalFate::Empty, QStringLiteral("SQLite leaves the file as it is") };
    }
    LookFailure failed;
    const QString notOwn = notOwnBecause(fd, place, journalFd, played, &failed);
    if (failed.failed())
        return failedBy(failed);
    if (!notOwn.isEmpty())
        return { JournalFate::SetAside, notOwn };
    // Rule 5.
    const qint64 rulesMs = clock.elapsed();
    const CheckResult checked
        = checkInFull(QStringLiteral("the journal is the file's own, and SQLite undoes the write that was cut off"));
    qDebug().noquote() << QStringLiteral("the look took %1 ms: SQLite played the journal in %2 ms, the rules %3 ms, "
                                         "the integrity check %4 ms")
                              .arg(clock.elapsed())
                              .arg(playedMs)
                              .arg(rulesMs - playedMs)
                              .arg(clock.elapsed() - rulesMs);
    switch (checked) {
    case CheckResult::Fails:
        return { JournalFate::Damaged, QStringLiteral("the file it leaves fails SQLite's integrity check") };
    case CheckResult::NotRun:
        return failedBy(played.lookFailure());
    case CheckResult::Sound:
        break;
    }
    const quint32 stampPage = played.stampPage();
    const QByteArray pages = played.page(1) + played.page(stampPage);
    if (played.failure() != SQLITE_OK)
        return failedBy(played.lookFailure());
    return { JournalFate::Play, QString(), stampPage, pages };
}

} // namespace agent
