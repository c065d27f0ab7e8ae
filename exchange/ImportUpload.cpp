#include "ImportUpload.h"

#include "ImportSpool.h"

#include <QJsonDocument>

namespace ImportUpload {

QJsonArray nextBatch(ImportSpool &spool, int &next, const QString &petIdx, int maxReadings, int maxBytes)
{
    const int first = next;
    int last = first, bytes = 0;
    // Room for the added "pet_idx" of each reading.
    const int extra = 16 + petIdx.toUtf8().size();
    while (last < spool.count() && last - first < maxReadings) {
        const int size = spool.bytes(last) + extra;
        if (last > first && bytes + size > maxBytes)
            break;
        bytes += size;
        ++last;
    }
    const QList<QByteArray> texts = spool.texts(first, last);
    if (texts.size() != last - first)
        return QJsonArray(); // the spool could not be read back: nothing is taken as sent
    // One parse for the whole batch, "pet_idx" put in front of each reading's keys.
    QByteArray pet = QJsonDocument(QJsonObject { { QStringLiteral("pet_idx"), petIdx } }).toJson(QJsonDocument::Compact);
    pet.chop(1);
    QByteArray text;
    text.reserve(bytes + 2);
    text += '[';
    for (const QByteArray &reading : texts) {
        if (text.size() > 1)
            text += ',';
        text += pet;
        if (reading.size() > 2)
            text += ',';
        text.append(reading.constData() + 1, reading.size() - 1);
    }
    text += ']';
    const QJsonArray batch = QJsonDocument::fromJson(text).array();
    if (batch.size() != last - first)
        return QJsonArray();
    next = last;
    return batch;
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
