#include "JournalRules.h"

#include "DatabaseImage.h"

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

// Rules 2 to 4: empty when the journal is the file's own, else why not.
QString notOwnBecause(const QByteArray &file, const QByteArray &played, const Image &playedImage)
{
    // Rule 2. A journal without page 1 leaves the counter as it is.
    if (!played.isEmpty() && !file.isEmpty()) {
        const quint32 before = changeCounter(played);
        const quint32 now = changeCounter(file);
        if (now != before && now != before + 1)
            return QStringLiteral("the file's change count is %1, the journal began at %2").arg(now).arg(before);
    }
    const FileStamp stamp = playedImage.stamp();
    if (stamp.present) {
        // Rule 3: the file's stamp page read within the played file, whose
        // other pages are whole; then the file read as a whole.
        const FileStamp atPage = Image(withPage(played, playedImage.stampPage(), pageSizeOf(played), file)).stamp();
        if (followsFrom(atPage, stamp))
            return QString();
        const FileStamp whole = Image(file).stamp();
        if (followsFrom(whole, stamp))
            return QString();
        if (atPage.looksLikeStamp() || whole.looksLikeStamp()) {
            return QStringLiteral("the journal began from file %1, the file is %2")
                .arg(describe(stamp), describe(whole.looksLikeStamp() ? whole : atPage));
        }
        return QString();
    }
    // Rule 4.
    const FileStamp whole = Image(file).stamp();
    if (!whole.present || whole.generation <= 1)
        return QString();
    return QStringLiteral("the journal began from a file without a stamp, the file is at generation %1")
        .arg(whole.generation);
}

} // namespace

QString journalNotOwnBecause(const QByteArray &file, const QByteArray &played)
{
    // Rule 1.
    if (played == file)
        return QString();
    const Image playedImage(played);
    const QString why = notOwnBecause(file, played, playedImage);
    if (!why.isEmpty())
        return why;
    // Rule 5. An empty file is made anew at the open.
    if (played.isEmpty() || playedImage.passesIntegrityCheck())
        return QString();
    return QStringLiteral("playing it back would damage the file");
}

} // namespace agent
