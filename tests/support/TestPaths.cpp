/*
 * Works out the places and the loopback address a test uses from its own executable's folder, the
 * environment, the compiled-in source folder and the process id. Most of the paths start from
 * binDir(), so KANORO_BIN_DIR moves the programs and the artifacts folder together.
 */
#include "TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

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

QByteArray closedToOtherAccounts()
{
    // Only the superuser can start programs as another account, so for others there is nothing to
    // report.
    if (::geteuid() != 0)
        return QByteArray();
    const QStringList needed { QCoreApplication::applicationDirPath(), binDir(), QDir::tempPath() };
    for (const QString &path : needed) {
        // Links are resolved first, so the folders climbed are the real ones; a path that does not
        // exist gives an empty string and skips the loop.
        QString step = QFileInfo(path).canonicalFilePath();
        while (!step.isEmpty()) {
            struct stat st;
            if (::stat(QFile::encodeName(step).constData(), &st) == 0 && !(st.st_mode & S_IXOTH))
                return QStringLiteral("runs a program as another account, which may not pass %1 on the way to %2: "
                                      "run the tests from a clone and a temporary folder every account may reach")
                    .arg(step, path)
                    .toLocal8Bit();
            // The parent of "/" is "/" again, so without this the climb would not end.
            if (step == QLatin1String("/"))
                break;
            step = QFileInfo(step).path();
        }
    }
    return QByteArray();
}

} // namespace TestPaths
