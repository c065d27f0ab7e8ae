#include "ImportReaders.h"

#include "DiaryReader.h"

#include <QBuffer>
#include <QJsonDocument>
#include <algorithm>

namespace ImportReaders {

namespace {

// Collects what a reader hands on, for the readers over bytes.
class Collector : public Sink {
public:
    bool take(const QByteArray &json, int) override
    {
        m_readings.append(QJsonDocument::fromJson(json).object());
        return true;
    }
    QJsonArray reversed() const
    {
        QJsonArray out;
        for (auto it = m_readings.crbegin(); it != m_readings.crend(); ++it)
            out.append(*it);
        return out;
    }

private:
    QList<QJsonObject> m_readings;
};

Result collected(const Summary &summary, const Collector &collector)
{
    Result r;
    static_cast<Summary &>(r) = summary;
    if (summary.status == Status::Read)
        r.readings = collector.reversed();
    return r;
}

Result readBytes(const QByteArray &bytes, Summary (*read)(QIODevice &, Sink &, const Control &))
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Collector collector;
    return collected(read(buffer, collector, Control()), collector);
}

} // namespace

bool startsAsZip(QIODevice &file)
{
    return file.peek(4) == QByteArrayLiteral("PK\x03\x04");
}

Result readCsv(const QByteArray &bytes)
{
    return readBytes(bytes, readCsv);
}

Result readXls(const QByteArray &bytes)
{
    return readBytes(bytes, readXls);
}

Result readDiary(const QStringList &lines)
{
    if (lines.size() < 4)
        return Result();
    return readBytes(lines.join(QLatin1Char('\n')).toUtf8(), readDiaryStream);
}

Period period(const Summary &summary, qint64 now)
{
    Period p { now, now };
    if (summary.dated) {
        p.first = std::min(p.first, summary.first);
        p.last = std::max(p.last, summary.last);
    }
    return p;
}

} // namespace ImportReaders
