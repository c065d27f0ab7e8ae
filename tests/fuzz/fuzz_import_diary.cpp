// Any bytes as a diary file and as one diary line: no crash, no hang, every
// kept reading dated, the line splitter never makes text up, and any text of
// one line written as a quoted memo reads back as written.
#include "SkippedByReason.h"
#include "exchange/ImportReaders.h"

#include <QJsonObject>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() >= 4) {
        const ImportReaders::Result r = ImportReaders::readDiary(lines);
        if (r.readings.size() != r.count)
            __builtin_trap();
        if (!skippedByReasonAddsUp(r))
            __builtin_trap();
        for (const QJsonValue &v : r.readings) {
            if (v.toObject().value(QLatin1String("dDate")).toString().isEmpty())
                __builtin_trap();
        }
    }
    const QStringList fields = ImportReaders::splitQuotedLine(lines.first());
    int characters = 0;
    for (const QString &f : fields)
        characters += f.size();
    if (characters > lines.first().size())
        __builtin_trap();

    // The same text of one line as a reading's quoted memo, "" for a quote.
    QString memo = lines.first();
    memo.remove(QLatin1Char('\r'));
    memo.remove(QChar(0));
    // Qt's JSON reader, which collects the readings here, drops U+FEFF.
    memo.remove(QChar(0xFEFF));
    const QString quoted
        = QLatin1Char('"') + QString(memo).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    const ImportReaders::Result back = ImportReaders::readDiary({ QStringLiteral("Pelko Diary export"),
        QStringLiteral("Bori,2020-01-02,M"), QString(), QStringLiteral("device_id,glucose(mg/dL),date,time,memo,cs"),
        QStringLiteral("SN1,95,2024/05/01,08:30:00,") + quoted + QStringLiteral(",0"),
        QStringLiteral("SN1,96,2024/05/01,09:30:00,") + quoted + QStringLiteral(",1"), QString() });
    if (back.status != ImportReaders::Status::Read || back.readings.size() != 2)
        __builtin_trap();
    for (const QJsonValue &v : back.readings) {
        if (v.toObject().value(QLatin1String("memo")).toString() != memo)
            __builtin_trap();
    }
    return 0;
}
