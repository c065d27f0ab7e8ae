// Any bytes as a diary file and as one diary line: no crash, no hang, every
// kept reading dated, and the quoted-line splitter never makes text up.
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
    return 0;
}
