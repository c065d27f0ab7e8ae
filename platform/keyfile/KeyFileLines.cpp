/*
 * Turns the bytes of a key file into lines and back: parse() sorts complete lines by their number
 * of fields and has checkedKey() judge the key, and lineOf() writes the three-field form.
 */
#include "KeyFileLines.h"

namespace KeyFileLines {

namespace {
// The agent writes 64 digits; a shorter or longer text is no key of its.
constexpr int kMinDigits = 32;
constexpr int kMaxDigits = 128;
} // namespace

Content parse(const QByteArray &fileBytes)
{
    Content content;
    // Keeps everything up to the last line break. Without one, lastIndexOf() gives -1, so left(0)
    // leaves nothing to parse.
    const QByteArray whole = fileBytes.left(fileBytes.lastIndexOf('\n') + 1);
    for (const QByteArray &text : whole.split('\n')) {
        const QList<QByteArray> fields = text.simplified().split(' ');
        // An empty line also arrives as a single field, an empty one, which checkedKey() turns
        // down by its length.
        if (fields.size() == 1 && !checkedKey(fields[0]).isEmpty()) {
            content.keysAlone << fields[0];
            continue;
        }
        if (fields.size() != 3)
            continue;
        bool portOk = false, uidOk = false;
        Line line;
        line.key = checkedKey(fields[0]);
        line.port = fields[1].toInt(&portOk);
        line.uid = fields[2].toLongLong(&uidOk);
        if (portOk && uidOk && line.uid >= 0 && !line.key.isEmpty())
            content.lines << line;
    }
    return content;
}

QByteArray lineOf(const QByteArray &key, int port, long long uid)
{
    return key + ' ' + QByteArray::number(port) + ' ' + QByteArray::number(uid) + '\n';
}

QByteArray checkedKey(const QByteArray &text)
{
    const QByteArray key = text.trimmed();
    if (key.size() < kMinDigits || key.size() > kMaxDigits)
        return QByteArray();
    for (const char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return QByteArray();
    }
    return key;
}

} // namespace KeyFileLines
