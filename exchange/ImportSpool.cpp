/*
 * Buffers JSON lines in memory, writes them to a temporary file in blocks, and keeps in m_ends the
 * offset just past each line. open() comes first, then take() for each reading, then finish(),
 * since texts() sees only what has reached the file. List index i is turned into a file index
 * before m_ends is used, so a run of the list is one contiguous span of the file.
 */
#include "ImportSpool.h"

#include <QDir>
#include <QJsonDocument>

namespace {

constexpr int kFlushBytes = 1 << 20;

} // namespace

ImportSpool::ImportSpool()
    : m_file(QDir(QDir::tempPath()).filePath(QStringLiteral("kanoro-import-XXXXXX")))
{
}

ImportSpool::~ImportSpool() = default;

bool ImportSpool::open()
{
    m_ok = m_file.open();
    return m_ok;
}

bool ImportSpool::take(const QByteArray &json, int line)
{
    if (!m_ok)
        return false;
    m_pending += json;
    m_pending += '\n';
    // start() of the next index is the end of the line before it: texts of 5 and 7 bytes give the
    // ends 6 and 14, newlines included.
    m_ends.append(start(m_ends.size()) + json.size() + 1);
    m_lines.append(line);
    if (m_pending.size() >= kFlushBytes)
        return finish();
    return true;
}

bool ImportSpool::finish()
{
    if (m_ok && !m_pending.isEmpty())
        m_ok = m_file.write(m_pending) == m_pending.size();
    // Dropped after a failed write too: m_ok stays false, so take() accepts nothing more.
    m_pending.clear();
    m_ok = m_ok && m_file.flush();
    return m_ok;
}

int ImportSpool::bytes(int i) const
{
    const int f = fileIndex(i);
    return int(m_ends.at(f) - start(f)) - 1;
}

QList<QByteArray> ImportSpool::texts(int from, int to)
{
    QList<QByteArray> out;
    if (from >= to)
        return out;
    // List order runs backwards through the file: read the span once, then turn it round.
    const int firstInFile = fileIndex(to - 1), lastInFile = fileIndex(from);
    const qint64 begin = start(firstInFile), end = m_ends.at(lastInFile);
    if (!m_file.seek(begin))
        return out;
    const QByteArray span = m_file.read(end - begin);
    // A short read gives an empty list, never a part of the run; nextBatch() tells failure by the
    // count.
    if (span.size() != end - begin)
        return out;
    int pos = span.size();
    for (int f = lastInFile; f >= firstInFile; --f) {
        const int lineStart = int(start(f) - begin);
        out.append(span.mid(lineStart, pos - 1 - lineStart));
        pos = lineStart;
    }
    return out;
}

QJsonObject ImportSpool::reading(int i)
{
    if (i < 0 || i >= count())
        return QJsonObject();
    const QList<QByteArray> one = texts(i, i + 1);
    return one.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(one.first()).object();
}
