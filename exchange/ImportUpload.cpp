#include "ImportUpload.h"

namespace ImportUpload {

namespace {

// An upper bound of a reading's size as JSON text.
int boundOfSize(const QJsonObject &reading)
{
    int bytes = 2;
    for (auto it = reading.begin(); it != reading.end(); ++it)
        bytes += 6 + 6 * (it.key().size() + it.value().toString().size());
    return bytes;
}

} // namespace

QList<QJsonArray> batches(const QJsonArray &readings, const QString &petIdx, int maxReadings, int maxBytes)
{
    QList<QJsonArray> out;
    QJsonArray current;
    int bytes = 0;
    for (const QJsonValue &value : readings) {
        QJsonObject reading = value.toObject();
        if (reading.isEmpty())
            continue;
        reading.insert(QStringLiteral("pet_idx"), petIdx);
        const int size = boundOfSize(reading);
        if (!current.isEmpty() && (current.size() >= maxReadings || bytes + size > maxBytes)) {
            out.append(current);
            current = QJsonArray();
            bytes = 0;
        }
        current.append(reading);
        bytes += size;
    }
    if (!current.isEmpty())
        out.append(current);
    return out;
}

QJsonObject request(const QJsonArray &batch)
{
    return QJsonObject { { QStringLiteral("ver"), QStringLiteral("1.0") },
        { QStringLiteral("cmd"), QStringLiteral("uploadData") }, { QStringLiteral("data"), batch } };
}

void addReply(Counts &counts, const QJsonObject *reply, int batchSize)
{
    counts.sent += batchSize;
    const QJsonObject upload = reply ? reply->value(QLatin1String("upload")).toObject() : QJsonObject();
    if (upload.isEmpty()) {
        counts.unanswered = true;
        return;
    }
    auto number = [&upload](const char *key) { return upload.value(QLatin1String(key)).toString().toInt(); };
    counts.added += number("added");
    counts.present += number("duplicates");
    counts.refused += upload.contains(QLatin1String("refused")) ? number("refused") : number("rejected");
}

} // namespace ImportUpload
