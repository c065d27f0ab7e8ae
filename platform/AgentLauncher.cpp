#include "AgentLauncher.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {
constexpr int kDefaultPort = 9001;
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
    if (localPort() != kDefaultPort)
        arguments << QStringLiteral("--port") << QString::number(localPort());
    started = QProcess::startDetached(program, arguments, applicationFolder, &pid);
    qDebug() << "agent" << program << (started ? "started, pid" : "failed to start") << pid;
    return started;
}

bool wasStarted()
{
    return started;
}

int localPort()
{
    bool ok = false;
    const int port = qEnvironmentVariable("KANORO_AGENT_PORT").toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : kDefaultPort;
}

QString localUrl()
{
    return QStringLiteral("http://localhost:%1/").arg(localPort());
}

} // namespace AgentLauncher
