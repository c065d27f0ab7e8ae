#include "AgentLauncher.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <signal.h>

namespace {
constexpr int kDefaultPort = 9001;
bool attempted = false;
bool started = false;
bool ending = false;
QString programFolder;
QString databasePath;
// The agent started last; 0 when none runs from us.
qint64 agentPid = 0;

// Whether the process still runs: it exists and has not ended (an ended
// process may linger as a zombie until it is reaped).
bool stillRuns(qint64 pid)
{
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // "pid (name) state ...": the name may hold anything but its last ')'.
    const int close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() || (line.at(close + 2) != 'Z' && line.at(close + 2) != 'X');
}

bool launch()
{
    const QString program = QDir(programFolder).absoluteFilePath(QStringLiteral("kanoro_agent"));
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable()) {
        qWarning() << "no agent program at" << program;
        return false;
    }
    qint64 pid = 0;
    QStringList arguments;
    if (!databasePath.isEmpty())
        arguments << QStringLiteral("--db") << databasePath;
    if (AgentLauncher::localPort() != kDefaultPort)
        arguments << QStringLiteral("--port") << QString::number(AgentLauncher::localPort());
    // A program that crashes or is killed sends no exit request: the agent
    // then ends by itself rather than keep the port from the next user.
    arguments << QStringLiteral("--program-pid") << QString::number(QCoreApplication::applicationPid());
    const bool ok = QProcess::startDetached(program, arguments, programFolder, &pid);
    qDebug() << "agent" << program << (ok ? "started, pid" : "failed to start") << pid;
    agentPid = ok ? pid : 0;
    return ok;
}
} // namespace

namespace AgentLauncher {

bool startOnce(const QString &applicationFolder, const QString &databaseFile)
{
    if (attempted)
        return started;
    attempted = true;
    programFolder = applicationFolder;
    databasePath = databaseFile;
    started = launch();
    return started;
}

bool wasStarted()
{
    return started;
}

bool startAgain()
{
    if (!attempted || ending)
        return false;
    // The agent started last still runs: it is opening its port, and a
    // second one would only contend for it.
    if (stillRuns(agentPid))
        return true;
    const bool ok = launch();
    started = started || ok;
    return ok;
}

void noMoreStarts()
{
    ending = true;
}

int localPort()
{
    bool ok = false;
    const int port = qEnvironmentVariable("KANORO_AGENT_PORT").toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : kDefaultPort;
}

QString localUrl()
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(localPort());
}

bool isLocalUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    const QString host = parsed.host().toLower();
    return parsed.isValid() && parsed.scheme() == QLatin1String("http") && parsed.port(80) == localPort()
        && (parsed.path().isEmpty() || parsed.path() == QLatin1String("/")) && parsed.userInfo().isEmpty()
        && !parsed.hasQuery() && !parsed.hasFragment()
        && (host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1"));
}

} // namespace AgentLauncher
