#include "AgentLauncher.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {
bool attempted = false;
bool started = false;
} // namespace

namespace AgentLauncher {

bool startOnce(const QString &applicationFolder, const QString &databaseFile)
{
    if (attempted)
        return started;
    attempted = true;
    const QString program = QDir(applicationFolder).absoluteFilePath(QStringLiteral("kanoro_agent"));
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable()) {
        qWarning() << "no agent program at" << program;
        return false;
    }
    qint64 pid = 0;
    QStringList arguments;
    if (!databaseFile.isEmpty())
        arguments << QStringLiteral("--db") << databaseFile;
    started = QProcess::startDetached(program, arguments, applicationFolder, &pid);
    qDebug() << "agent" << program << (started ? "started, pid" : "failed to start") << pid;
    return started;
}

bool wasStarted()
{
    return started;
}

} // namespace AgentLauncher
