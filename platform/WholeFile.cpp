#include "WholeFile.h"

#include <QDebug>
#include <QFile>

namespace {
// Enough for a marker and the line breaks a writer puts after it.
const qint64 kTailBytes = 64;
} // namespace

WholeFile::WholeFile(const QString &path)
    : QSaveFile(path)
{
}

qint64 WholeFile::writeData(const char *data, qint64 len)
{
    const qint64 written = QSaveFile::writeData(data, len);
    if (written != len)
        m_shortWrite = true;
    if (written > 0)
        m_written += written;
    return written;
}

// Read back from the file itself, through its own handle: what counts is
// what reached the disk.
bool WholeFile::endsWith(const QByteArray &marker)
{
    QFile reader;
    if (!reader.open(handle(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return false;
    const qint64 size = reader.size();
    if (!reader.seek(qMax<qint64>(0, size - kTailBytes)))
        return false;
    QByteArray tail = reader.read(kTailBytes);
    while (!tail.isEmpty() && (tail.endsWith('\n') || tail.endsWith('\r')))
        tail.chop(1);
    return tail.endsWith(marker);
}

bool WholeFile::commitWhole(const QByteArray &endMarker)
{
    if (!isOpen())
        return false;
    // A buffered write fails only here; the size on disk tells a short
    // write that was not reported.
    const bool flushed = flush();
    const qint64 onDisk = size();
    const bool whole = flushed && !m_shortWrite && onDisk == m_written && (endMarker.isEmpty() || endsWith(endMarker));
    if (!whole) {
        qWarning() << "not written whole:" << fileName() << onDisk << "of" << m_written << "bytes on disk"
                   << (m_shortWrite ? "after a failed write" : "");
        discard();
        return false;
    }
    if (!commit()) {
        qWarning() << "cannot be given its name:" << fileName() << errorString();
        return false;
    }
    return true;
}

void WholeFile::discard()
{
    if (!isOpen())
        return;
    cancelWriting();
    commit(); // removes the temporary file
}
