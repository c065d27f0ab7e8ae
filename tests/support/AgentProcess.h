#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

// The real kanoro_agent on a free loopback port with a database in a
// temporary folder (or a given file). Needs a Q(Core)Application.
class AgentProcess {
public:
    AgentProcess();
    ~AgentProcess();
    AgentProcess(const AgentProcess &) = delete;
    AgentProcess &operator=(const AgentProcess &) = delete;

    // Starts the agent and waits until it answers. dbPath empty: kanoro.sqlite
    // in the fixture's temporary folder. The agent inherits this process's
    // environment (set TZ before starting to pin its zone).
    bool start(const QString &dbPath = QString(), const QStringList &extraArgs = QStringList());
    // Starts agents with this limit on the size of files they write (as a
    // full disk would stop them); 0 for none.
    void setFileSizeLimit(qint64 bytes) { m_fileSizeLimit = bytes; }
    // Starts agents with this umask; -1 for this process's own.
    void setUmask(int mask) { m_umask = mask; }
    // Starts agents in a process group of their own: one a test stops
    // (SIGSTOP) stays stopped where this process's group is left orphaned, as
    // under ctest, when the kernel sends that group SIGHUP and SIGCONT.
    void setOwnProcessGroup(bool own) { m_ownGroup = own; }
    // Starts agents on this port (where the application looks for its local
    // agent, say); 0 for a free one.
    void setPort(int port) { m_fixedPort = port; }
    // Starts agents as another account, with that group, and the group it
    // is a member of besides where one is given (the test runs as the
    // superuser); -1 for this process's own.
    void setAccount(long long uid, long long gid, long long memberOf = -1)
    {
        m_uid = uid;
        m_gid = gid;
        m_memberOf = memberOf;
    }
    // Starts agents with this variable set, as that account's session has
    // it (its data folder, say).
    void setEnvironment(const QString &name, const QString &value) { m_environment.insert(name, value); }
    // start() returns once the agent answers at all: an agent that could not
    // publish its key refuses every request.
    void setReadyWhenRefusing(bool ready) { m_readyWhenRefusing = ready; }
    // Starts agents whose threads all take memory from one malloc arena, for
    // a test that limits their address space (limitMemoryOf): glibc reserves
    // 64 MiB of it for each further arena as a thread first allocates, and
    // grows into that unseen by the limit, where any allocation would find
    // tens of MiB however little was left.
    void setOneMallocArena(bool one) { m_oneArena = one; }
    // Asks the agent to exit ("exitKanoro") and waits; kills it if it lingers.
    void stop();
    // SIGKILL, as a crash would.
    void kill();
    bool isRunning() const;
    // For a failure's message: "running", or how the agent ended (its exit
    // status, or the signal that ended it).
    QString endState() const;
    // Waits for the agent to end; true also where it ended already, which the
    // event loop of a reply may have seen.
    bool waitForEnd(int timeoutMs);

    QUrl url() const;
    int port() const { return m_port; }
    // The key the agent wrote beside its database (read afresh: a restart
    // writes a new one), and the header line that carries it, CRLF included.
    QByteArray key() const;
    QByteArray keyHeader() const;
    // The key of the agent an AgentProcess of this test process started on
    // the port of url; empty for any other address.
    static QByteArray keyFor(const QUrl &url);
    // The key an agent wrote into this folder; empty when there is none.
    static QByteArray keyIn(const QString &folder, int port);
    QString dbPath() const { return m_dbPath; }
    // The temporary folder, for further files of a test.
    QString folder() const;
    QProcess *process() { return m_process.get(); }

    // POSTs the request and returns the parsed reply (an empty object when
    // there is none or it is not a JSON object).
    QJsonObject command(const QJsonObject &request, int timeoutMs = 30000);
    // Builds the envelope: "ver" "1.0", "cmd", and "data" holding params.
    QJsonObject command(const QString &cmd, const QJsonObject &params = QJsonObject(), int timeoutMs = 30000);
    // The reply's "return"."code".
    static QString code(const QJsonObject &reply);

    struct RawReply {
        bool ok = false; // a complete HTTP answer arrived
        int status = 0; // HTTP status
        QByteArray body;
    };
    // POSTs raw bytes with the headers the application's client sends, the
    // agent's key among them.
    RawReply post(const QByteArray &body, int timeoutMs = 30000);
    // The same to another address, such as an agent the application started
    // (key: that agent's, see keyIn; null: keyFor(url); empty: none).
    static RawReply postTo(
        const QUrl &url, const QByteArray &body, int timeoutMs = 30000, const QByteArray &key = QByteArray());

    // The bytes of a request as our client sends it (with the key), with
    // further header lines (each ending in CRLF) before "Connection: close"
    // (left out where the connection is to be kept).
    QByteArray requestBytes(const QByteArray &body, const QByteArray &headers = QByteArray(), bool close = true) const;
    // The same for the agent on that port with that key.
    static QByteArray requestBytesFor(int port, const QByteArray &key, const QByteArray &body,
        const QByteArray &headers = QByteArray(), bool close = true);
    // Reads one whole answer from a connection that may stay open: its head
    // and as many bytes as its Content-Length names. What came when the
    // connection closed or the time ran out, which may be less.
    static QByteArray readAnswer(QTcpSocket &socket, int timeoutMs = 10000);
    // Sends bytes exactly as given over a socket of its own and returns all
    // that comes back until the agent closes or the time is up.
    QByteArray exchange(const QByteArray &bytes, int timeoutMs = 10000,
        const QHostAddress &address = QHostAddress(QHostAddress::LocalHost));
    // The JSON body of a raw answer (empty when there is none).
    static QJsonObject replyOf(const QByteArray &answer);

    // A loopback port nobody listens on at the moment of asking.
    static int freePort();
    // A loopback port free now and below the range the system hands out on
    // its own, so it stays free while a program starts (only a program that
    // asks for it by number could take it).
    static int quietPort();
    // How long a test waits for the application to have the agent's answer.
    // A busy machine can hold the agent back for many seconds; the
    // application lets the user go on after its transfer time-out and still
    // takes the answer, so the wait outlasts that.
    static int appAnswerMs();

private:
    void forgetKey();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    QString m_dbPath;
    int m_port = 0;
    qint64 m_fileSizeLimit = 0;
    int m_umask = -1;
    bool m_ownGroup = false;
    int m_fixedPort = 0;
    long long m_uid = -1;
    long long m_gid = -1;
    long long m_memberOf = -1;
    QProcessEnvironment m_environment;
    bool m_readyWhenRefusing = false;
    bool m_oneArena = false;
};
