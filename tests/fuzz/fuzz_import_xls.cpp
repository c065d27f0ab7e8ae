// Any bytes as a SpreadsheetML import file: no crash, no hang, no entity
// expanded; any text written into a cell reads back as written, less the
// characters XML cannot hold; and a UTF-8 document the general XML reader
// takes as well formed reads the same through the import's own reader, also
// when it arrives a few bytes at a time.
#include "SkippedByReason.h"
#include "exchange/ExportFormat.h"
#include "exchange/ImportReaders.h"
#include "exchange/TextBytes.h"
#include "tests/support/XmlEvents.h"

#include <QJsonObject>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const ImportReaders::Result r = ImportReaders::readXls(bytes);
    if (r.readings.size() != r.count)
        __builtin_trap();
    if (r.status != ImportReaders::Status::Read && (!r.readings.isEmpty() || !r.pet.isEmpty()))
        __builtin_trap();
    for (const QJsonValue &v : r.readings) {
        if (v.toObject().value(QLatin1String("time")).toString().left(4).toInt() < 1900)
            __builtin_trap();
    }
    if (r.undated < 0 || r.undated > r.skipped)
        __builtin_trap();
    if (!skippedByReasonAddsUp(r))
        __builtin_trap();

    if (TextBytes::firstNonText(bytes.constData(), bytes.size()) < 0 && !bytes.contains("encoding")) {
        bool generalOk = false, oursOk = false;
        const QStringList expected = XmlEvents::general(bytes, &generalOk);
        const QStringList events = XmlEvents::ours(bytes, &oursOk);
        if (generalOk && (!oursOk || events != expected))
            __builtin_trap();
        // The same in pieces of a few bytes.
        const QByteArray padded = XmlEvents::withLeadingComment(bytes);
        bool paddedOk = false, trickledOk = false;
        const QStringList paddedExpected = XmlEvents::general(padded, &paddedOk);
        const QStringList trickled = XmlEvents::ours(padded, &trickledOk, true, 1 + int(size % 7) + int(size / 256));
        if (paddedOk && (!trickledOk || trickled != paddedExpected))
            __builtin_trap();
    }

    const QString memo = QString::fromUtf8(bytes);
    auto cell = [](const QString &text) {
        return QStringLiteral("<Cell><Data ss:Type=\"String\">") + ExportFormat::xmlText(text)
            + QStringLiteral("</Data></Cell>");
    };
    QString headings;
    for (const QString &heading : ExportFormat::columnHeadings(QStringLiteral("mg/dL")))
        headings += cell(heading);
    const QString rows = QStringLiteral("<Row>") + cell("name") + cell("") + cell("species") + QStringLiteral("</Row>")
        + QStringLiteral("<Row>") + cell("Coco") + QStringLiteral("</Row><Row>") + headings
        + QStringLiteral("</Row><Row>") + cell("2024-05-01 08:30:05 ") + cell("120") + cell("") + cell("N") + cell("")
        + cell(memo) + cell("").repeated(12) + cell("UTC+09:00") + QStringLiteral("</Row>");
    const QByteArray workbook = (ExportFormat::workbookHead() + rows + ExportFormat::workbookTail()).toUtf8();
    const ImportReaders::Result back = ImportReaders::readXls(workbook);
    if (back.status != ImportReaders::Status::Read || back.readings.size() != 1)
        __builtin_trap();
    // What survives: every character XML can hold, surrogate pairs whole.
    QString expected;
    for (int i = 0; i < memo.size(); ++i) {
        const QChar ch = memo.at(i);
        if (ch.isHighSurrogate() && i + 1 < memo.size() && memo.at(i + 1).isLowSurrogate()) {
            expected += ch;
            expected += memo.at(++i);
        } else if (!ch.isSurrogate()
            && (ch.unicode() >= 0x20 || ch == QLatin1Char('\t') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r'))
            && ch.unicode() != 0xfffe && ch.unicode() != 0xffff) {
            expected += ch;
        }
    }
    const QString read = back.readings.at(0).toObject().value(QLatin1String("memo")).toString();
    if (read != expected)
        __builtin_trap();
    return 0;
}
