#include "TestPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace TestPaths {

QString binDir()
{
    const QByteArray fromEnv = qgetenv("KANORO_BIN_DIR");
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    // Tests live in <build>/tests/bin, the programs in <build>/bin.
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin")).absolutePath();
}

QString binary(const QString &name)
{
    return QDir(binDir()).filePath(name);
}

QString source(const QString &relativePath)
{
    return QDir(QStringLiteral(KANORO_SOURCE_DIR)).filePath(relativePath);
}

QString artifactDir()
{
    const QString dir = QDir(binDir() + QStringLiteral("/../artifacts")).absolutePath();
    QDir().mkpath(dir);
    return dir;
}

QString privateLoopback()
{
    const qint64 pid = QCoreApplication::applicationPid();
    return QStringLiteral("127.%1.%2.%3").arg(1 + (pid >> 16) % 254).arg((pid >> 8) & 0xFF).arg(1 + (pid & 0xFF) % 254);
}

} // namespace TestPaths
