#include "JournalRules.h"

#include "DatabaseView.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
    quint32 sectorSize = 0;
    bool holdsPageOne = false;
    // Where SQLite stops: a whole header it does not take, as one not yet
    // synced (-1: none, SQLite reads to the end). Unset where a header
    // counts its records as the rest of the file (no syncs at all).
    qint64 stopsAt = -1;
};

// The journal's magic, which starts every header SQLite plays.
const unsigned char kJournalMagic[8] = { 0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7 };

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
// onRecord, where given, is told the page of each record SQLite may play.
bool readJournalHeader(int journalFd, JournalHeader *header, const std::function<void(quint32)> &onRecord = nullptr)
{
    struct stat info { };
    if (::fstat(journalFd, &info) != 0)
        return false;
    qint64 sector = 0;
    qint64 record = 0;
    bool countsTheRest = false;
    for (qint64 at = 0; at < info.st_size;) {
        unsigned char bytes[28];
        bool whole = false;
        if (!readExactly(journalFd, bytes, sizeof bytes, at, &whole))
            return false;
        if (!whole || std::memcmp(bytes, kJournalMagic, sizeof kJournalMagic) != 0) {
            if (whole && header->read && !countsTheRest)
                header->stopsAt = at;
            break;
        }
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
            header->sectorSize = sectorSize;
            sector = sectorSize;
            record = qint64(pageSize) + 8;
        }
        at += sector;
        if (records == 0xffffffff) {
            records = quint32((info.st_size - at) / record);
            countsTheRest = true;
        }
        for (quint32 n = 0; n < records && at + 4 <= info.st_size; ++n, at += record) {
            unsigned char page[4];
            if (!readExactly(journalFd, page, sizeof page, at, &whole))
                return false;
            if (!whole)
                continue;
            const quint32 number = qFromBigEndian<quint32>(page);
            if (number == 1)
                header->holdsPageOne = true;
            if (onRecord)
                onRecord(number);
        }
        at = (at + sector - 1) / sector * sector;
    }
    return true;
}

// Rule 2 for a journal without page 1: empty when the file is at least as
// long as the journal began from, in pages of its size.
QString otherLengthBecause(int fd, const JournalHeader &journal, const DiskHeader &file, LookFailure *failed)
{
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

// Past the last header SQLite plays, a header as SQLite writes it before
// its sync (magic and count zero, the rest as the first header's) starts the
// records the write kept after its last sync. Its commit would have synced
// that header before writing any page: so the write had not begun its
// commit, and the file's page 1 is still the one the journal holds, if it
// holds one (SQLite writes page 1 only at a commit). And SQLite writes a
// page into the file only once its record is synced (a page that was free,
// or past the file's end then, needs none, and has none): so each page kept
// in those records still lies in the file as the record holds it, wherever
// the journal began from this file. Only records of that write count: each
// whole, of a page the file had, with that header's checksum, and none of a
// page SQLite plays. (A journal SQLite keeps from write to write, in its
// persistent mode, may hold further on the header and records of an earlier
// write rolled back: one lying just where this write's next header would,
// for a file of the same size, is taken for this write's, a chance this rule
// takes.) A few records are enough to tell.
const int kUnsyncedRecordsCompared = 64;

// pageOneAsPlayed: the file's page 1 is the played file's.
QString unsyncedPagesBecause(
    int fd, int journalFd, const JournalHeader &journal, bool pageOneAsPlayed, LookFailure *failed)
{
    if (!journal.read || journal.stopsAt < 0)
        return QString();
    struct stat info { };
    if (::fstat(journalFd, &info) != 0) {
        *failed = lookFailureOf(SQLITE_IOERR_FSTAT, errno);
        return QString();
    }
    unsigned char header[28];
    bool whole = false;
    if (!readExactly(journalFd, header, sizeof header, journal.stopsAt, &whole)) {
        *failed = lookFailureOf(SQLITE_IOERR_READ, errno);
        return QString();
    }
    static const unsigned char unsynced[12] = {};
    if (!whole || std::memcmp(header, unsynced, sizeof unsynced) != 0
        || qFromBigEndian<quint32>(header + 16) != journal.originalPages
        || qFromBigEndian<quint32>(header + 20) != journal.sectorSize
        || qFromBigEndian<quint32>(header + 24) != journal.pageSize)
        return QString();
    if (!pageOneAsPlayed)
        return QStringLiteral("the journal's write had not begun its commit (a header of it is not yet synced), "
                              "and the file holds another page 1 than the journal");
    const quint32 nonce = qFromBigEndian<quint32>(header + 12);
    const qint64 pageSize = journal.pageSize;
    const quint32 lockPage = quint32(0x40000000 / pageSize) + 1;
    // Page number, page, checksum.
    QByteArray record(int(pageSize + 8), Qt::Uninitialized);
    QByteArray inFile(int(pageSize), Qt::Uninitialized);
    auto *bytes = reinterpret_cast<unsigned char *>(record.data());
    std::vector<quint32> pages;
    quint32 differs = 0;
    for (qint64 at = journal.stopsAt + journal.sectorSize;
         pages.size() < size_t(kUnsyncedRecordsCompared) && at + record.size() <= info.st_size; at += record.size()) {
        if (!readExactly(journalFd, bytes, size_t(record.size()), at, &whole)) {
            *failed = lookFailureOf(SQLITE_IOERR_READ, errno);
            return QString();
        }
        const quint32 page = qFromBigEndian<quint32>(bytes);
        if (!whole || page == 0 || page > journal.originalPages || page == lockPage)
            break;
        // SQLite's checksum: the header's number and every 200th byte.
        quint32 sum = nonce;
        for (qint64 i = pageSize - 200; i > 0; i -= 200)
            sum += bytes[4 + i];
        if (sum != qFromBigEndian<quint32>(bytes + 4 + pageSize))
            break;
        pages.push_back(page);
        if (differs != 0)
            continue;
        if (!readExactly(fd, reinterpret_cast<unsigned char *>(inFile.data()), size_t(pageSize), (page - 1) * pageSize,
                &whole)) {
            *failed = lookFailureOf(SQLITE_IOERR_READ, errno);
            return QString();
        }
        if (!whole || std::memcmp(inFile.constData(), bytes + 4, size_t(pageSize)) != 0)
            differs = page;
    }
    if (differs == 0)
        return QString();
    std::sort(pages.begin(), pages.end());
    bool played = false;
    JournalHeader again;
    if (!readJournalHeader(journalFd, &again,
            [&](quint32 page) { played = played || std::binary_search(pages.begin(), pages.end(), page); })) {
        *failed = lookFailureOf(SQLITE_IOERR_READ, errno);
        return QString();
    }
    if (played)
        return QString();
    return QStringLiteral("the journal holds page %1 as it was before the write, which the write had not yet "
                          "written into the file, and the file holds another page there")
        .arg(differs);
}

} // namespace

QByteArray superJournalNamedIn(int journalFd)
{
    struct stat info { };
    if (::fstat(journalFd, &info) != 0 || info.st_size < 16)
        return QByteArray();
    // At its end: the name, its length, its checksum, the journal's magic.
    unsigned char end[16];
    bool whole = false;
    if (!readExactly(journalFd, end, sizeof end, info.st_size - 16, &whole) || !whole
        || std::memcmp(end + 8, kJournalMagic, sizeof kJournalMagic) != 0)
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
    bool pageOneAsPlayed = true;
    if (!played.isEmpty() && file.present) {
        const quint32 now = file.changeCounter;
        const quint32 before = played.changeCounter();
        if (now != before && now != before + 1)
            return QStringLiteral("the file's change count is %1, the journal began at %2").arg(now).arg(before);
        const QByteArray playedFirst = played.page(1);
        if (played.failure() != SQLITE_OK) {
            *failed = played.lookFailure();
            return QString();
        }
        QByteArray fileFirst(playedFirst.size(), Qt::Uninitialized);
        bool whole = false;
        if (!readExactly(
                fd, reinterpret_cast<unsigned char *>(fileFirst.data()), size_t(fileFirst.size()), 0, &whole)) {
            *failed = lookFailureOf(SQLITE_IOERR_READ, errno);
            return QString();
        }
        pageOneAsPlayed = whole && fileFirst == playedFirst;
        // SQLite writes page 1 only at a commit, raising the count as it
        // writes it, whatever its locking mode.
        if (!pageOneAsPlayed && now == before)
            return QStringLiteral("the journal holds another page 1 than the file's at the same change count %1 "
                                  "(a write that wrote page 1 would have raised it)")
                .arg(now);
    }
    JournalHeader journal;
    if (!readJournalHeader(journalFd, &journal)) {
        *failed = lookFailureOf(SQLITE_IOERR_READ, errno);
        return QString();
    }
    const QString otherLength = otherLengthBecause(fd, journal, file, failed);
    if (!otherLength.isEmpty() || failed->failed())
        return otherLength;
    const QString unsynced = unsyncedPagesBecause(fd, journalFd, journal, pageOneAsPlayed, failed);
    if (!unsynced.isEmpty() || failed->failed())
        return unsynced;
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

// Rule 5. The journal's pages make a sound file fail: nothing told it from
// the file's own, but it is not: the file it began from was whole.
JournalJudgement unfitOrDamaged(int fd, const DataPlace &place, const QElapsedTimer &clock)
{
    const qint64 from = clock.elapsed();
    qDebug().noquote() << "SQLite's integrity check runs on the file as it lies: the file the journal leaves fails it";
    DatabaseView alone(fd, place, SideFile::None);
    alone.open();
    const CheckResult checked = alone.integrityCheck();
    qDebug().noquote() << QStringLiteral("the integrity check took %1 ms").arg(clock.elapsed() - from);
    switch (checked) {
    case CheckResult::Fails:
        return { JournalFate::Damaged,
            QStringLiteral("the file it leaves fails SQLite's integrity check, and so "
                           "does the file as it lies") };
    case CheckResult::NotRun:
        return failedBy(alone.lookFailure());
    case CheckResult::Sound:
        break;
    }
    return { JournalFate::SetAside,
        QStringLiteral("the file it leaves fails SQLite's integrity check, the file as "
                       "it lies passes it: the journal does not fit the file") };
}

// Rules 1 to 5 on the file as SQLite leaves it. playedFails: that file fails
// the integrity check (rule 5 goes on without this view).
JournalJudgement judgeByPlayedView(
    int fd, const DataPlace &place, int journalFd, const QElapsedTimer &clock, bool *playedFails)
{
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
        *playedFails = true;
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

} // namespace

JournalJudgement judgeJournal(int fd, const DataPlace &place, int journalFd)
{
    QElapsedTimer clock;
    clock.start();
    bool playedFails = false;
    const JournalJudgement judged = judgeByPlayedView(fd, place, journalFd, clock, &playedFails);
    // The played view's memory is given back first.
    return playedFails ? unfitOrDamaged(fd, place, clock) : judged;
}

} // namespace agent
