/*
 * Runs the real agent through a shell script in m_dir that notes the id of each start. begin()
 * chooses the port, writes the script and has AgentLauncher start it. Requests then go to that
 * port over loopback, and signals go to the id noted last. url() and key() build on what begin()
 * stored, so it comes first.
 */
#include "LocalAgent.h"

#include "AgentProcess.h"
#include "TestPaths.h"
#include "platform/AgentLauncher.h"
#include "platform/SharedDataFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QThread>
#include <signal.h>

LocalAgent::LocalAgent() = default;

LocalAgent::~LocalAgent()
{
    // A paused agent could not answer the exit command that stop() sends.
    resume();
    stop();
}

QString LocalAgent::program() const
{
    return m_dir.filePath(QStringLiteral("kanoro_agent"));
}

bool LocalAgent::begin(const QString &databaseFile)
{
    m_port = AgentProcess::quietPort();
    m_databaseFile = databaseFile;
    qputenv("KANORO_AGENT_PORT", QByteArray::number(m_port));
    QFile script(program());
    if (!script.open(QIODevice::WriteOnly))
        return false;
    // exec keeps the shell's process id, so the $$ written to pids.txt is the agent's own. Lines
    // are appended, one per start.
    script.write("#!/bin/sh\necho $$ >> \"$(dirname \"$0\")/pids.txt\"\nexec \""
        + QFile::encodeName(TestPaths::binary(QStringLiteral("kanoro_agent"))) + "\" \"$@\"\n");
    // Closing writes out the buffered text, and Linux does not execute a file still open for
    // writing.
    script.close();
    setStartable(true);
    return AgentLauncher::startOnce(m_dir.path(), databaseFile) && waitUntilAnswering();
}

bool LocalAgent::beginInDataFolder()
{
    const QString folder = SharedDataFolder::path();
    return SharedDataFolder::ensure(folder) && begin(QDir(folder).filePath(QStringLiteral("kanoro.sqlite")));
}

bool LocalAgent::waitUntilAnswering(int ms) const
{
    QElapsedTimer clock;
    clock.start();
    // The clock is checked between attempts only, so the wait can outlast ms by one request.
    while (clock.elapsed() < ms) {
        // The key is read anew each time: a fresh agent writes it just after
        // it has taken the port.
        if (AgentProcess::postTo(url(), R"({"ver":"1.0","cmd":"getAgentinfo"})", 1000, key()).status == 200)
            return true;
        QThread::msleep(50);
    }
    return false;
}

QByteArray LocalAgent::key() const
{
    return AgentProcess::keyIn(QFileInfo(m_databaseFile).absolutePath(), m_port);
}

QUrl LocalAgent::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

QJsonObject LocalAgent::command(const QString &cmd, const QJsonObject &params) const
{
    const QJsonObject request { { QStringLiteral("ver"), QStringLiteral("1.0") }, { QStringLiteral("cmd"), cmd },
        { QStringLiteral("data"), QJsonArray { params } } };
    const AgentProcess::RawReply reply
        = AgentProcess::postTo(url(), QJsonDocument(request).toJson(QJsonDocument::Compact), 10000, key());
    // A failed request and a reply that is no JSON object both give an empty object.
    return reply.ok ? QJsonDocument::fromJson(reply.body).object() : QJsonObject();
}

qint64 LocalAgent::pid() const
{
    QFile file(m_dir.filePath(QStringLiteral("pids.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    // The newest start is the last line: "812" then "977" gives 977.
    return lines.last().trimmed().toLongLong();
}

int LocalAgent::starts() const
{
    QFile file(m_dir.filePath(QStringLiteral("pids.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().split('\n').size();
}

void LocalAgent::kill()
{
    const qint64 id = pid();
    // An id of 0 would make kill() signal this process's own group.
    if (id <= 0)
        return;
    ::kill(pid_t(id), SIGCONT);
    ::kill(pid_t(id), SIGKILL);
    // A killed process closes its port only once it has ended: until a
    // connection is refused, a request could still reach the dying agent.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        // Only a refusal ends the wait early; after 5 seconds it ends without telling the caller.
        if (!probe.waitForConnected(300) && probe.error() == QAbstractSocket::ConnectionRefusedError)
            return;
        probe.abort();
        QThread::msleep(20);
    }
}

void LocalAgent::terminate()
{
    if (pid() > 0)
        ::kill(pid_t(pid()), SIGTERM);
}

void LocalAgent::pause()
{
    if (pid() > 0)
        ::kill(pid_t(pid()), SIGSTOP);
}

void LocalAgent::resume()
{
    if (pid() > 0)
        ::kill(pid_t(pid()), SIGCONT);
}

void LocalAgent::setStartable(bool startable)
{
    // The execute bit matters at the next start only; an agent already running goes on.
    QFile::setPermissions(program(),
        startable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner : QFile::ReadOwner | QFile::WriteOwner);
}

void LocalAgent::stop()
{
    if (m_port == 0)
        return;
    // The reply is ignored and, unlike in kill(), the closing of the port is not awaited.
    AgentProcess::postTo(url(), R"({"ver":"1.0","cmd":"exitKanoro"})", 3000, key());
}
