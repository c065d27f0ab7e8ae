#include "AgentLauncher.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {
constexpr int kDefaultPort = 9001;
// The agent's exit status when it finds its port held.
constexpr int kPortTakenStatus = 3;
bool attempted = false;
bool started = false;
bool ending = false;
QString programFolder;
QString databasePath;
// The agent started last, a child of ours; 0 when none runs from us.
pid_t agentPid = 0;
// How it ended, once it has.
bool agentEnded = false;
bool agentPortTaken = false;
int launched = 0;
int endedPortTaken = 0;

// Collects the end of the agent started last without waiting for it.
void collectEnd()
{
    if (agentPid <= 0 || agentEnded)
        return;
    int status = 0;
    pid_t done;
    do
        done = ::waitpid(agentPid, &status, WNOHANG);
    while (done < 0 && errno == EINTR);
    if (done == 0)
        return;
    agentEnded = true;
    agentPortTaken = done == agentPid && WIFEXITED(status) && WEXITSTATUS(status) == kPortTakenStatus;
    endedPortTaken += agentPortTaken ? 1 : 0;
    if (agentPortTaken)
        qWarning() << "the agent found its port" << AgentLauncher::localPort() << "taken";
}

bool stillRuns()
{
    collectEnd();
    return agentPid > 0 && !agentEnded;
}

// Starts the program as a child of ours in a session of its own, as a
// detached start would, so that its end and its reason can be read: a
// terminal's Ctrl+C reaches only the program, which asks the agent to exit.
bool spawn(const QString &program, const QStringList &arguments, pid_t *pid)
{
    std::vector<QByteArray> texts { QFile::encodeName(program) };
    for (const QString &argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const QByteArray folder = QFile::encodeName(programFolder);

    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int signal : { SIGPIPE, SIGTERM, SIGINT, SIGHUP })
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    const int error = ::posix_spawn(pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error == 0;
}

bool launch()
{
    const QString program = QDir(programFolder).absoluteFilePath(QStringLiteral("kanoro_agent"));
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable()) {
        qWarning() << "no agent program at" << program;
        return false;
    }
    QStringList arguments;
    if (!databasePath.isEmpty())
        arguments << QStringLiteral("--db") << databasePath;
    if (AgentLauncher::localPort() != kDefaultPort)
        arguments << QStringLiteral("--port") << QString::number(AgentLauncher::localPort());
    // A program that crashes or is killed sends no exit request: the agent
    // then ends by itself rather than keep the port from the next user.
    arguments << QStringLiteral("--program-pid") << QString::number(QCoreApplication::applicationPid());
    pid_t pid = 0;
    const bool ok = spawn(program, arguments, &pid);
    qDebug() << "agent" << program << (ok ? "started, pid" : "failed to start") << pid;
    agentPid = ok ? pid : 0;
    launched += ok ? 1 : 0;
    agentEnded = false;
    agentPortTaken = false;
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
    if (stillRuns())
        return true;
    const bool ok = launch();
    started = started || ok;
    return ok;
}

bool agentRuns()
{
    return stillRuns();
}

int launches()
{
    return launched;
}

int portTakenEnds()
{
    collectEnd();
    return endedPortTaken;
}

bool agentFoundPortTaken()
{
    collectEnd();
    return agentPortTaken;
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
