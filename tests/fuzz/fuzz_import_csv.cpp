// Any bytes as a comma-separated import file: no crash, no hang, every kept
// reading dated from 1900 on; any text written as a field reads back as that
// same one field, and any text of one line written as today's export writes
// a memo reads back as that memo, the readings around it whole.
#include "SkippedByReason.h"
#include "exchange/ExportFormat.h"
#include "exchange/ImportReaders.h"

#include <QJsonObject>
#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const ImportReaders::Result r = ImportReaders::readCsv(bytes);
    if (r.readings.size() != r.count)
        __builtin_trap();
    for (const QJsonValue &v : r.readings) {
        if (v.toObject().value(QLatin1String("dDate")).toString().isEmpty())
            __builtin_trap();
        // No time a spreadsheet wrote short is taken for a year before 1900.
        if (v.toObject().value(QLatin1String("time")).toString().left(4).toInt() < 1900)
            __builtin_trap();
    }
    if (r.undated < 0 || r.undated > r.skipped)
        __builtin_trap();
    if (!skippedByReasonAddsUp(r))
        __builtin_trap();
    if (r.status != ImportReaders::Status::Read && (!r.readings.isEmpty() || !r.pet.isEmpty()))
        __builtin_trap();
    // The first skipped lines are named, in file order.
    if (r.skippedLines.size() != std::min(r.skipped, ImportReaders::kNamedSkippedLines))
        __builtin_trap();
    for (int i = 0; i < r.skippedLines.size(); ++i) {
        if (r.skippedLines.at(i) < 1 || (i > 0 && r.skippedLines.at(i) <= r.skippedLines.at(i - 1)))
            __builtin_trap();
    }

    // Any text without a zero character, written as a field, reads back as that one field.
    QString value = QString::fromUtf8(bytes);
    value.remove(QChar(0));
    const QList<QStringList> records = ImportReaders::splitCsvRecords(
        (QStringLiteral("a,") + ExportFormat::csvField(value) + QStringLiteral(",z")).toUtf8());
    if (records.size() != 1 || records.first() != QStringList({ QStringLiteral("a"), value, QStringLiteral("z") }))
        __builtin_trap();

    QString memo = value;
    memo.remove(QLatin1Char('\n'));
    memo.remove(QLatin1Char('\r'));
    // Qt's JSON reader, which collects the readings here, drops U+FEFF.
    memo.remove(QChar(0xFEFF));
    QByteArray file = "name,species,birthday,sex,\nCoco,Dog,2019-03-04,Male\n";
    for (const QString &heading : ExportFormat::columnHeadings(QStringLiteral("mg/dL")))
        file += heading.toUtf8() + ',';
    file += '\n';
    for (const char *time : { "2024-05-01 08:30:05", "2024-05-01 07:30:05", "2024-05-01 06:30:05" })
        file += QByteArray(time) + " ,120,120,N,," + ExportFormat::csvField(memo).toUtf8()
            + ",,,,,,,,,,,,D,UTC+09:00,\n";
    const ImportReaders::Result back = ImportReaders::readCsv(file);
    if (back.status != ImportReaders::Status::Read || back.readings.size() != 3 || back.skipped != 0)
        __builtin_trap();
    for (const QJsonValue &v : back.readings) {
        if (v.toObject().value(QLatin1String("memo")).toString() != memo)
            __builtin_trap();
    }
    return 0;
}
