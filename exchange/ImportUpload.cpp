#include "ImportUpload.h"

#include "ImportSpool.h"

#include <QJsonDocument>
#include <algorithm>

namespace ImportUpload {

namespace {

// A spooled reading's clock time, its UTC offset left off.
QString wallClock(ImportSpool &spool, int i)
{
    return spool.reading(i).value(QLatin1String("time")).toString().left(19);
}

} // namespace

Batch nextBatch(ImportSpool &spool, int &next, const QString &petIdx, int maxReadings, int maxBytes)
{
    QByteArray pet
        = QJsonDocument(QJsonObject { { QStringLiteral("pet_idx"), petIdx } }).toJson(QJsonDocument::Compact);
    pet.chop(1);
    const int first = next;
    int last = first, bytes = 0;
    const auto sizeOf = [&](int i) { return spool.bytes(i) + pet.size() + 1; };
    while (last < spool.count() && last - first < maxReadings) {
        const int size = sizeOf(last);
        if (last > first && bytes + size > maxBytes)
            break;
        bytes += size;
        ++last;
    }
    // The agent keeps both readings of an hour the clock repeats only when one
    // request brings both: a batch ends only between two clock times. It ends
    // before the readings of the clock time it would part, which an export
    // lists side by side; when they fill all of it, it runs on past its bound
    // until their clock time changes, within twice the bound.
    if (last < spool.count() && last > first) {
        const QString clock = wallClock(spool, last);
        int end = last;
        while (end > first && !clock.isEmpty() && wallClock(spool, end - 1) == clock)
            --end;
        if (end > first) {
            last = end;
        } else {
            while (last < spool.count() && last - first < 2 * maxReadings && bytes + sizeOf(last) <= 2 * maxBytes
                && wallClock(spool, last) == clock) {
                bytes += sizeOf(last);
                ++last;
            }
        }
    }
    const QList<QByteArray> texts = spool.texts(first, last);
    if (texts.size() != last - first)
        return Batch(); // the spool could not be read back: nothing is taken as sent
    Batch batch;
    QByteArray &text = batch.request;
    text.reserve(bytes + 64);
    text += R"({"ver":"1.0","cmd":"uploadData","data":[)";
    // "pet_idx" goes in front of each reading's keys.
    for (int i = 0; i < texts.size(); ++i) {
        const QByteArray &reading = texts.at(i);
        if (i > 0)
            text += ',';
        text += pet;
        if (reading.size() > 2)
            text += ',';
        text.append(reading.constData() + 1, reading.size() - 1);
    }
    text += "]}";
    batch.readings = texts.size();
    batch.lines.reserve(batch.readings);
    for (int i = first; i < last; ++i)
        batch.lines.append(spool.line(i));
    next = last;
    return batch;
}

void addReply(Counts &counts, const QJsonObject *reply, int batchSize, const QVector<int> &lines)
{
    const int first = counts.sent;
    counts.sent += batchSize;
    const QJsonObject upload = reply ? reply->value(QLatin1String("upload")).toObject() : QJsonObject();
    if (upload.isEmpty()) {
        counts.unanswered = true;
        if (reply)
            counts.stopCode = reply->value(QLatin1String("return")).toObject().value(QLatin1String("code")).toString();
        return;
    }
    counts.answered += batchSize;
    auto number = [&upload](const char *key) { return upload.value(QLatin1String(key)).toString().toInt(); };
    counts.added += number("added");
    counts.present += number("duplicates");
    counts.refused += upload.contains(QLatin1String("refused")) ? number("refused") : number("rejected");
    // Each refused one by its place in the request.
    const QJsonObject rejections = upload.value(QLatin1String("rejections")).toObject();
    for (auto it = rejections.begin(); it != rejections.end(); ++it) {
        bool ok = false;
        const int position = it.key().toInt(&ok);
        if (!ok || position < 0 || position >= batchSize)
            continue;
        counts.refusedReadings.insert(first + position);
        if (position >= lines.size())
            continue;
        const Refusal refusal { lines.at(position), it.value().toString() };
        auto at = std::lower_bound(counts.refusals.begin(), counts.refusals.end(), refusal.line,
            [](const Refusal &r, int line) { return r.line < line; });
        counts.refusals.insert(at, refusal);
        if (counts.refusals.size() > ImportReaders::kNamedSkippedLines)
            counts.refusals.removeLast();
    }
}

} // namespace ImportUpload
