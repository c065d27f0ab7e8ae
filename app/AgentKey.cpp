#include "AgentKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// The agent writes 64 digits; a shorter or longer text is no key of its.
constexpr int kMinDigits = 32;
constexpr int kMaxDigits = 128;
} // namespace

namespace AgentKey {

const char kHeader[] = "X-Kanoro-Key";

QString fileIn(const QString &folder)
{
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("agent.key"));
}

QString fileBeside(const QString &databaseFile)
{
    return databaseFile.isEmpty() ? QString() : fileIn(QFileInfo(databaseFile).absolutePath());
}

QByteArray read(const QString &keyFile)
{
    if (keyFile.isEmpty())
        return QByteArray();
    QFile file(keyFile);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return checked(file.read(kMaxDigits + 8));
}

QByteArray checked(const QByteArray &text)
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

} // namespace AgentKey
