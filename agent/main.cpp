// kanoro_agent: the local data agent. Answers one JSON command per HTTP POST
// on loopback and keeps everything in one SQLite file.
#include "Agent.h"
#include "DataFolder.h"
#include "HttpServer.h"
#include "KeyFile.h"
#include "RepeatedLines.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <new>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using agent::kMaxBody;

const int kDefaultPort = 9001;
// Idle kept-alive connections are let go after a few seconds.
const time_t kKeepAliveSeconds = 3;
// Bodies held in memory at once: room for the largest and some more. Small
// bodies are left out, so that ordinary commands never wait for large ones.
agent::BodyBudget g_bodyBudget(kMaxBody + kMaxBody / 2);
const size_t kUnbudgetedBody = 64 * 1024;
// How long a body waits for room while no other body gives any back.
const std::chrono::milliseconds kBodyWait(20000);
const std::chrono::milliseconds kBodyGrowWait(5000);

// ---- logging: a file in the database folder, never stdout ----

std::mutex g_logMutex;
FILE *g_logFile = nullptr;
QString g_logPath;
// The database, whose place gives a log we create its mode: the key's.
QString g_databasePath;
qint64 g_logStart = 0;
long g_logSize = 0;
// The log is kept to a few MB: at this size it moves to ".1" (replacing the
// one before) and starts anew.
const long kLogRotateBytes = 4 * 1024 * 1024;
// A line carries at most this much of a message; messages may quote what a
// client sent.
const int kLogMessageChars = 300;

void openLog()
{
    QDir().mkpath(QFileInfo(g_logPath).absolutePath());
    const QByteArray path = QFile::encodeName(g_logPath);
    // A log we create gets the key's mode, as the place is when it is made,
    // whatever the umask: in a shared folder the next member's agent must be
    // able to write it too. One that is there keeps the mode its owner gave
    // it.
    // One there is never written through a link another account may have put
    // there: the database is then not opened either, which tells the user.
    int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::fchmod(fd, agent::fileModesOf(g_databasePath).key);
    else if (errno == EEXIST)
        fd = agent::openKeptFile(g_logPath, O_WRONLY | O_APPEND);
    // Appending starts at the end: what is there counts towards the rotation.
    const off_t size = fd >= 0 ? ::lseek(fd, 0, SEEK_END) : 0;
    g_logFile = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
    if (fd >= 0 && !g_logFile)
        ::close(fd);
    g_logSize = g_logFile && size > 0 ? long(size) : 0;
}

// One line as it goes into the file. Throws where memory has run out.
void writeLogLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Tests make a line holding this text find no memory here.
    static const QString noMemoryFor = QString::fromLocal8Bit(qgetenv("KANORO_AGENT_TEST_HOOK_NO_MEMORY_FOR_LOG_LINE"));
    if (!noMemoryFor.isEmpty() && message.contains(noMemoryFor))
        throw std::bad_alloc();
    if (!g_logFile && !g_logPath.isEmpty())
        openLog();
    const qint64 ms = QDateTime::currentMSecsSinceEpoch() - g_logStart;
    const QString text = message.size() > kLogMessageChars
        ? message.left(kLogMessageChars) + QStringLiteral("... (%1 characters)").arg(message.size())
        : message;
    const QByteArray line = QStringLiteral("[%1:%2.%3 %4 %5] %6%7\n")
                                .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                                .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                                .arg(ms % 1000, 3, 10, QLatin1Char('0'))
                                .arg(QString::fromLatin1(context.function ? context.function : ""))
                                .arg(context.line)
                                .arg(type >= QtWarningMsg ? QStringLiteral("WARNING ") : QString())
                                .arg(text)
                                .toUtf8();
    if (g_logFile && g_logSize + line.size() > kLogRotateBytes) {
        std::fclose(g_logFile);
        const QByteArray path = QFile::encodeName(g_logPath);
        std::rename(path.constData(), (path + ".1").constData());
        openLog();
    }
    if (g_logFile) {
        std::fwrite(line.constData(), 1, size_t(line.size()), g_logFile);
        std::fflush(g_logFile);
        g_logSize += line.size();
    }
}

// Says that a line was lost, with no memory of its own. The log's lock is
// held.
void writeLostLine()
{
    static const char kLost[] = "[a log line was lost: no memory to write it]\n";
    if (g_logFile) {
        std::fwrite(kLost, 1, sizeof kLost - 1, g_logFile);
        std::fflush(g_logFile);
        g_logSize += long(sizeof kLost - 1);
    }
}

// Never throws: QDebug's destructor calls it, and an exception out of a
// destructor ends the process. Where memory has run out the line is lost,
// and a line that needs none says so.
void logHandler(QtMsgType type, const QMessageLogContext &context, const QString &message) noexcept
{
    if (agent::linesHeldBack())
        return;
    try {
        std::lock_guard<std::mutex> lock(g_logMutex);
        try {
            writeLogLine(type, context, message);
        } catch (...) {
            writeLostLine();
        }
    } catch (...) {
    }
}

// A log line where nothing else would catch a failure (the main thread, the
// stop): QDebug takes memory for the line before the handler is called, and
// where there is none the line is lost rather than the agent.
template <typename Line> void logLine(Line &&line) noexcept
{
    try {
        line();
    } catch (...) {
        try {
            std::lock_guard<std::mutex> lock(g_logMutex);
            writeLostLine();
        } catch (...) {
        }
    }
}

// ---- options ----

QString defaultDatabaseFolder()
{
    // A machine-wide folder when the system offers one we may write to,
    // otherwise the user's own data folder.
    const QFileInfo shared(agent::machineWideFolder());
    if (shared.isDir() && shared.isWritable())
        return shared.absoluteFilePath();
    return agent::userDataFolder();
}

void printHelp()
{
    std::printf("Usage: kanoro_agent [options]\n"
                "The Kanoro data agent: answers JSON commands by HTTP POST on loopback.\n\n"
                "  --port N          port to listen on (default %d)\n"
                "  --db PATH         database file (default: kanoro.sqlite in the shared data folder)\n"
                "  --listen ADDRESS  listen on this address instead of 127.0.0.1 and ::1\n"
                "  --allow-host NAME also accept requests sent to this host name (repeatable)\n"
                "  --log PATH        log file (default: kanoro_agent.log beside the database)\n"
                "  --busy-wait MS    how long a write waits while another program writes the\n"
                "                    database (default %d)\n"
                "  --program-pid PID end within seconds once this process (the program that\n"
                "                    started the agent) has ended\n"
                "  --make-base PATH  create an empty database with the schema and exit\n"
                "  --help            show this text\n\n"
                "Once it holds its port, the agent writes a fresh key into agent.key beside\n"
                "the database, as the line \"<key> <port> <uid>\", and refuses (HTTP 403)\n"
                "every request whose X-Kanoro-Key header does not carry it. In the user's own\n"
                "data folder the key is the user's alone (0600), save behind the user's link\n"
                "to a folder its group may write, where it is the group's (0660); in the\n"
                "machine-wide folder ($KANORO_MACHINE_DATA_DIR, else /var/lib/kanoro) it is\n"
                "every member's (0666); elsewhere (--db) whoever may read the database file\n"
                "may read the key, and whoever may write it may write the key file. The log\n"
                "the agent makes gets the key's mode. While it runs, the agent writes its\n"
                "line again whenever it finds it changed or gone.\n\n"
                "Told to stop (SIGTERM, SIGINT, SIGHUP or the exitKanoro command), it answers\n"
                "the requests under way in full and every later one \"db005\", and exits\n"
                "within 30 s, with status 1 where a request did not end in that time.\n",
        kDefaultPort, agent::Agent::kDefaultBusyWaitMs);
}

struct Options {
    int port = kDefaultPort;
    QString db;
    QString listen;
    QStringList hosts;
    QString log;
    QString makeBase;
    int busyWaitMs = agent::Agent::kDefaultBusyWaitMs;
    qint64 programPid = 0;
};

bool parseOptions(const QStringList &args, Options *o)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        auto value = [&](QString *out) {
            if (i + 1 >= args.size())
                return false;
            *out = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            printHelp();
            std::exit(0);
        } else if (a == QLatin1String("--port")) {
            bool ok = false;
            if (!value(&v) || (o->port = v.toInt(&ok), !ok) || o->port <= 0 || o->port > 65535)
                return false;
        } else if (a == QLatin1String("--db")) {
            if (!value(&o->db))
                return false;
        } else if (a == QLatin1String("--listen")) {
            if (!value(&o->listen))
                return false;
        } else if (a == QLatin1String("--allow-host")) {
            if (!value(&v) || v.isEmpty())
                return false;
            o->hosts << v;
        } else if (a == QLatin1String("--log")) {
            if (!value(&o->log))
                return false;
        } else if (a == QLatin1String("--busy-wait")) {
            bool ok = false;
            if (!value(&v) || (o->busyWaitMs = v.toInt(&ok), !ok) || o->busyWaitMs < 0)
                return false;
        } else if (a == QLatin1String("--program-pid")) {
            bool ok = false;
            if (!value(&v) || (o->programPid = v.toLongLong(&ok), !ok) || o->programPid <= 0)
                return false;
        } else if (a == QLatin1String("--make-base")) {
            if (!value(&o->makeBase))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// ---- the program that started us, and the loopback ----

// The stop's bound (see the end of main), and its last parts: the commands
// that waited behind one that does not end are told the agent stops within
// kGiveUpWait, and a request that comes at the very end gets kLetGo to arrive.
const std::chrono::seconds kStopBound(30);
const std::chrono::milliseconds kGiveUpWait(1000);
const std::chrono::milliseconds kLetGo(3000);

// How often the key file and the program that started us are looked at.
const std::chrono::milliseconds kCheckEvery(1000);

// The start time of a process (field 22 of /proc/PID/stat), to tell it from
// a later process given the same id; -1 when none runs (an ended process
// waiting to be reaped counts as ended).
qint64 startOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return ::kill(pid_t(pid), 0) == 0 || errno == EPERM ? 0 : -1;
    const QByteArray line = stat.readAll();
    // "pid (name) state ...": the name may hold anything but its last ')'.
    const int close = line.lastIndexOf(')');
    const QList<QByteArray> fields = close < 0 ? QList<QByteArray>() : line.mid(close + 2).split(' ');
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X")
        return -1;
    return fields[19].toLongLong();
}

// Whether this machine has the IPv6 loopback: a socket can be bound there.
bool ipv6LoopbackUsable()
{
    const int sock = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return false;
    sockaddr_in6 address {};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    address.sin6_port = 0;
    const bool usable = ::bind(sock, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(sock);
    return usable;
}

// ---- serving ----

std::atomic<bool> g_exitAnswered { false };

// Only SO_REUSEADDR: the library's default also sets SO_REUSEPORT, which would
// let a second agent share the port instead of noticing it is taken. Replies
// go out at once (the connections taken inherit it): an answer written in
// two parts would otherwise wait for the client's delayed acknowledgement,
// some 40 ms for every command.
void socketOptions(int sock)
{
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

// An answer that carries nothing but a code; the connection is closed after
// it. bodyUnread: it is given before the request's body was read.
void answerAndClose(httplib::Response &res, int status, const char *code, bool bodyUnread)
{
    agent::AgentServer::closeAfterAnswer(bodyUnread);
    res.status = status;
    res.set_header("Connection", "close");
    res.body = agent::Agent::codeOnly(code);
    res.set_header("Content-Type", agent::kContentType);
}

// A refusal given before the body was read.
void refuse(httplib::Response &res, int status)
{
    answerAndClose(res, status, "re003", true);
}

void setUp(httplib::Server &server, agent::Agent &agent, const agent::HostCheck &hosts, const std::string &key)
{
    server.set_socket_options(socketOptions);
    server.set_payload_max_length(kMaxBody);
    server.set_keep_alive_max_count(1000);
    server.set_keep_alive_timeout(kKeepAliveSeconds);
    // Checked before anything of the request is acted on or its body read.
    server.set_pre_routing_handler([&hosts, &key](const httplib::Request &req, httplib::Response &res) {
        agent::AgentServer::headersRead();
        bool forbidden = false;
        const char *why = agent::refusalOf(req, hosts, key, &forbidden);
        if (why && forbidden) {
            qWarning() << "refused:" << why;
            refuse(res, 403);
            return httplib::Server::HandlerResponse::Handled;
        }
        // From the stop on, nothing new is read or handled: the client is
        // told the agent stops rather than finding its answer cut.
        if (!agent::AgentServer::admit()) {
            qDebug() << "refused: the agent is stopping";
            answerAndClose(res, 200, agent::Agent::kStopping, true);
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!why)
            return httplib::Server::HandlerResponse::Unhandled;
        qWarning() << "refused:" << why;
        refuse(res, 200);
        return httplib::Server::HandlerResponse::Handled;
    });
    server.Post(
        "/", [&agent](const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader) {
            // Handled once this returns: the stop may then close the
            // database while the answer goes out.
            const auto handled = qScopeGuard([] { agent::AgentServer::handled(); });
            // Room for the whole body at once: a download or an import is tens of
            // megabytes, and growing a buffer step by step copies it again and again.
            // The length was checked before routing: digits only, at most kMaxBody.
            const std::string length = req.get_header_value("Content-Length");
            const size_t announced = length.empty() ? 0 : size_t(std::stoull(length));
            agent::BodyBudget::Hold hold(g_bodyBudget);
            if (announced > kUnbudgetedBody && !hold.growTo(announced, kBodyWait)) {
                qWarning() << "no room for a body of" << announced << "bytes";
                refuse(res, 200);
                return;
            }
            agent::AgentServer::restartClock();
            std::string body;
            if (announced >= agent::Agent::kPooledMinimum)
                body = agent.takeBuffer(announced);
            body.reserve(announced);
            bool tooLarge = false;
            const bool complete = reader([&](const char *data, size_t size) {
                // A body without a length (chunked) is held to the same bound
                // while it arrives.
                const size_t needed = body.size() + size;
                if (needed > kMaxBody) {
                    tooLarge = true;
                    return false;
                }
                if (needed > body.capacity()) {
                    const size_t room = std::min(kMaxBody, std::max(needed, body.capacity() * 2));
                    if (room > kUnbudgetedBody && !hold.growTo(room, kBodyGrowWait))
                        return false;
                    body.reserve(room);
                }
                body.append(data, size);
                return true;
            });
            if (!complete) {
                qWarning() << (tooLarge ? "body too large" : "body incomplete");
                agent::AgentServer::closeAfterAnswer(true);
            }
            std::string reply
                = complete ? agent.handle(body, &agent::AgentServer::commandBegins) : agent::Agent::codeOnly("re003");
            agent.recycle(std::move(body));
            res.status = 200;
            // Answered in full, and the last on this connection.
            if (agent::AgentServer::stopping()) {
                agent::AgentServer::closeAfterAnswer(false);
                res.set_header("Connection", "close");
            }
            if (reply.size() < agent::Agent::kPooledMinimum) {
                res.body = std::move(reply);
                res.set_header("Content-Type", agent::kContentType);
                return;
            }
            // A large reply is written from its own buffer, which goes back
            // to the agent once the answer has been sent.
            auto held = std::make_shared<std::string>(std::move(reply));
            res.set_content_provider(
                held->size(), agent::kContentType,
                [held](size_t offset, size_t length, httplib::DataSink &sink) {
                    return sink.write(held->data() + offset, length);
                },
                [held, &agent](bool) { agent.recycle(std::move(*held)); });
        });
    // Every answer carries a reply code, with HTTP 200 except where someone who
    // may not send commands is refused (403).
    server.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        if (res.status == 403)
            return; // a refusal of ours, already written
        // A body too large or a request that is not HTTP is bad input; any
        // other method or path is no command of ours.
        const bool badInput = res.status == 413 || res.status == 400;
        answerAndClose(res, 200, badInput ? "re003" : "re001", badInput);
    });
    // Runs after the answer has been written.
    server.set_logger([&agent](const httplib::Request &, const httplib::Response &) {
        if (agent.exitRequested())
            g_exitAnswered = true;
    });
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    Options options;
    if (!parseOptions(args, &options)) {
        std::fprintf(stderr, "kanoro_agent: bad arguments (see --help)\n");
        return 2;
    }
    if (!options.makeBase.isEmpty())
        return agent::makeBaseDatabase(options.makeBase) ? 0 : 1;

    if (options.db.isEmpty())
        options.db = defaultDatabaseFolder() + QStringLiteral("/kanoro.sqlite");
    options.db = QFileInfo(options.db).absoluteFilePath();
    g_logPath = options.log.isEmpty() ? QFileInfo(options.db).absolutePath() + QStringLiteral("/kanoro_agent.log")
                                      : options.log;
    g_logStart = QDateTime::currentMSecsSinceEpoch();

    // Signals are taken by the main thread only; the workers inherit the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    g_databasePath = options.db;
    const bool privateFiles = agent::inUserDataFolder(options.db);
    agent::Agent agent(options.db, options.busyWaitMs);
    agent.setLogFile(g_logPath);
    const agent::HostCheck hosts(options.listen, options.hosts, options.port);
    const QByteArray key = agent::newKey();
    const std::string keyText = key.toStdString();
    std::vector<std::unique_ptr<agent::AgentServer>> servers;
    const QStringList addresses = options.listen.isEmpty()
        ? QStringList { QStringLiteral("127.0.0.1"), QStringLiteral("::1") }
        : QStringList { options.listen };
    for (int i = 0; i < addresses.size(); ++i) {
        auto server = std::make_unique<agent::AgentServer>();
        setUp(*server, agent, hosts, keyText);
        if (!server->bind_to_port(addresses[i].toStdString(), options.port)) {
            // The IPv6 loopback counts as much as 127.0.0.1: "localhost" may
            // name either, and a listener of another account there would take
            // requests meant for us. Only a machine without it is passed over.
            if (i == 0 || ipv6LoopbackUsable()) {
                // Another agent or program holds the port; leave the database alone.
                std::fprintf(stderr, "kanoro_agent: port %d on %s is taken\n", options.port, qPrintable(addresses[i]));
                return 3;
            }
            continue;
        }
        server->queueConnections();
        servers.push_back(std::move(server));
    }
    // Only once the port is ours: an agent that finds it taken changes nothing,
    // the key of the agent that holds it included.
    const QString folder = QFileInfo(options.db).absolutePath();
    bool keptPrivate = true;
    const bool linkedFolder = privateFiles && (agent::isSymLink(folder) || agent::reachedThroughUsersLink(folder));
    if (privateFiles)
        keptPrivate = linkedFolder || agent::keepPrivate(folder);
    QDir().mkpath(folder);
    // An agent that cannot publish its key serves nothing: nobody knows the
    // key it asks for, so every request is refused (403) until it can.
    // The key, the log and the journal get the modes the place gives them,
    // whatever the database's: a copy put in without the folder's mode must
    // not spread it to them.
    const agent::FileModes modes = agent::fileModesOf(options.db);
    agent::KeyFile keyFile(agent::keyFile(options.db), options.port, key, modes.key, modes.group);
    bool published = keyFile.publish();
    qInstallMessageHandler(logHandler);
    qDebug() << "listening on port" << options.port << "database" << options.db;
    if (!published)
        qWarning() << "key not published, every request is refused:" << keyFile.why();
    if (linkedFolder)
        qWarning() << "the data folder is a link, or reached through one, to" << QFileInfo(folder).canonicalFilePath()
                   << "- the modes of its files are left as they are";
    if (!keptPrivate)
        qWarning() << "the data folder or a file in it stays open to others:" << folder;
    const qint64 programStart = options.programPid > 0 ? startOf(options.programPid) : 0;
    if (programStart < 0)
        qWarning() << "the program that started the agent has already ended";

    std::vector<std::thread> threads;
    for (auto &server : servers)
        threads.emplace_back([&server] {
            agent::AgentServer::prepareThread();
            server->listen_after_bind();
        });

    auto lastCheck = std::chrono::steady_clock::now();
    QString lastWhy = keyFile.why();
    for (;;) {
        const timespec tick { 0, 20 * 1000 * 1000 };
        const int sig = sigtimedwait(&stopSignals, nullptr, &tick);
        if (sig > 0) {
            logLine([sig] { qDebug() << "signal" << sig; });
            break;
        }
        if (g_exitAnswered)
            break;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastCheck < kCheckEvery)
            continue;
        lastCheck = now;
        // Short of memory, what is looked at here waits for the next look:
        // the agent goes on serving meanwhile.
        bool programEnded = false;
        try {
            // A program that crashed or was killed never sends its exit
            // request: the port is not kept for a program nobody can see.
            programEnded = options.programPid > 0 && startOf(options.programPid) != programStart;
            // A restore of the folder or another member of a shared folder
            // may have replaced or removed the key file: our user's next
            // request must still go through.
            if (!programEnded && !keyFile.holdsOurs()) {
                // As the place is now: the way to a group's folder may
                // have led nowhere at the start.
                const agent::FileModes now = agent::fileModesOf(options.db);
                keyFile.setModes(now.key, now.group);
                const bool was = published;
                published = keyFile.publish();
                if (published)
                    qDebug() << (was ? "key file changed or gone - written again" : "key published");
                else if (keyFile.why() != lastWhy)
                    qWarning() << "key not published, every request is refused:" << keyFile.why();
                lastWhy = keyFile.why();
            }
        } catch (const std::bad_alloc &) {
        }
        if (programEnded) {
            logLine([] { qDebug() << "the program that started the agent has ended"; });
            break;
        }
    }

    // Take no new request: one that comes is told the agent stops, up to the
    // moment it exits (so that the program knows nothing of it was done, and
    // may send it to an agent it starts again). A kept-alive connection that
    // waits for its next request closes now, as at the end of its idle time:
    // its client sends that request again on a new connection and is told
    // the same. Every request taken before is handled
    // and answered in full where it ends in time, then the database is
    // closed cleanly.
    // The whole stop takes at most the time the program waits for any answer
    // (30 s): an answer later than that reaches nobody, and a program told
    // the agent stops waits for it to be gone before it starts another. A
    // request that has not ended by then (held in a system call: a named
    // pipe, a lock, a disk that does not answer) is left as a crash would
    // leave it: its client gets no answer and cannot know what was done,
    // and SQLite's journal undoes its write at the next open. Those queued
    // behind it are told the agent stops, nothing of them done.
    const auto begun = std::chrono::steady_clock::now();
    const auto end = begun + kStopBound;
    const auto handledBy = end - kLetGo - agent::AgentServer::answerBound() - kGiveUpWait;
    const int begunWith = agent::AgentServer::beginStop();
    logLine([begunWith] { qDebug() << "stopping, requests under way:" << begunWith; });
    int underWay = agent::AgentServer::waitUntilHandled(handledBy);
    if (underWay > 0) {
        agent.giveUpWaiting();
        underWay = agent::AgentServer::waitUntilHandled(std::chrono::steady_clock::now() + kGiveUpWait);
        if (underWay > 0) {
            logLine([underWay] {
                qWarning() << "requests not ended within the stop's bound, left without an answer:" << underWay;
            });
        }
    }
    // Closing may take memory too: where there is none, the file is left as
    // after a crash, with nothing under way.
    bool closed = false;
    try {
        closed = underWay == 0 && agent.shutdown(kGiveUpWait);
    } catch (const std::bad_alloc &) {
    }
    if (!closed)
        logLine([] { qWarning() << "the database is left as a crash would leave it"; });
    agent::AgentServer::waitForAnswers(
        std::min(std::chrono::steady_clock::now() + agent::AgentServer::answerBound(), end - kLetGo));
    for (auto &server : servers)
        server->stopListening(end);
    const int untaken = agent::AgentServer::letGo(end);
    if (untaken > 0)
        logLine([untaken] { qWarning() << "connections still open at the end of the stop:" << untaken; });
    logLine([] { qDebug() << "agent exits"; });
    std::fflush(nullptr);
    std::_Exit(closed ? 0 : 1);
}
