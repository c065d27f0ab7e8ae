#include "JournalRules.h"

#include "DatabaseView.h"

#include <QDebug>
#include <QElapsedTimer>
#include <sqlite3.h>

namespace agent {

namespace {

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
QString notOwnBecause(int fd, const DataPlace &place, DatabaseView &played, LookFailure *failed)
{
    // Rule 2. A journal without page 1 leaves the counter as it is.
    const DiskHeader file = headerOnDisk(fd);
    if (!played.isEmpty() && file.present) {
        const quint32 now = file.changeCounter;
        const quint32 before = played.changeCounter();
        if (now != before && now != before + 1)
            return QStringLiteral("the file's change count is %1, the journal began at %2").arg(now).arg(before);
    }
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
        if (followsFrom(atPage, stamp) || !atPage.looksLikeStamp())
            return QString();
        return QStringLiteral("the journal began from file %1, the file is %2").arg(describe(stamp), describe(atPage));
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

JournalJudgement judgeJournal(int fd, const DataPlace &place)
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
    // Rule 1.
    if (!changed) {
        if (opened != SQLITE_OK)
            return { JournalFate::Leave, QString::fromUtf8(sqlite3_errstr(opened)) };
        return { JournalFate::Empty, QStringLiteral("SQLite leaves the file as it is") };
    }
    LookFailure failed;
    const QString notOwn = notOwnBecause(fd, place, played, &failed);
    if (failed.failed())
        return failedBy(failed);
    if (!notOwn.isEmpty())
        return { JournalFate::SetAside, notOwn };
    // Rule 5. An empty file is made anew at the open.
    const qint64 rulesMs = clock.elapsed();
    const CheckResult checked = played.isEmpty() ? CheckResult::Sound : played.integrityCheck();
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
