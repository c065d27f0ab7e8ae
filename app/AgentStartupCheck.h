#pragma once

#include <QElapsedTimer>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class QNetworkReply;
class QNetworkRequest;

// Whether the data service the application started answers as our agent does,
// and can use its database. Asked once at start-up: the agent may still be
// starting, so refused connections are retried until a deadline. Another
// program on the agent's port (one that answers otherwise) is told apart from
// no program at all, and so is an agent that refuses our key (another user's,
// or one serving another data folder); a database file the agent cannot open
// is told apart from an empty one.
class AgentStartupCheck : public QObject {
    Q_OBJECT

public:
    // What the agent named when a file kept it from its database: the file
    // (the database, a journal or log beside it, or its folder), the account
    // that owns it, and the account the agent runs as; for a symbolic link,
    // where it points (for a journal left beside the user's link, where it
    // belongs); for something that is not a file, what it is ("named
    // pipe", "socket", "device", "folder"). For a look that could not finish,
    // what kept it: "memory", "space" (with the folder that needs room, and
    // about how many bytes), "read", or "other" (empty where it named
    // nothing).
    struct FileTrouble {
        QString file;
        QString owner;
        QString account;
        QString target;
        QString kind = QString();
        QString cause = QString();
        QString folder = QString();
        qint64 needed = 0;
    };

    enum State {
        Checking,
        Running,
        PortTaken,
        KeyRefused,
        ProgramMissing,
        NotStarted,
        DatabaseNotCreated,
        DatabaseNoAccess,
        DatabaseDamaged,
        // Another account listens on the local agent's port: nothing was sent.
        OtherAccountOnPort,
        // An agent of our own account on the port refuses our key: one of an
        // earlier version, or one serving another data folder.
        OwnAgentRefusesKey,
        // Our agent could not publish its key: the key file is another
        // account's and may not be written, or the folder may not be written.
        KeyNotWritten,
        FolderNotWritable,
        // The database file is another program's.
        DatabaseForeign,
        DatabaseDiskFull,
        // Another program holds the database file locked.
        DatabaseBusy,
        // A journal or log written for another database file lies beside it,
        // and the agent may not move it aside (another account's, in a folder
        // with the sticky bit): the file is not opened.
        DatabaseLogStuck,
        // A journal or log lies beside it that the agent may not read: the
        // file is not opened, as nobody can tell whose it is.
        DatabaseLogUnreadable,
        // The agent may read the file but not write it, its journal, or the
        // folder the journal is made in: the file is not opened rather than
        // shown as if it could take a save.
        DatabaseReadOnly,
        // A file the agent keeps beside the database (the database itself,
        // its journal, the agent's log or key file) is a symbolic link that
        // it does not follow, in a folder others may write: nothing was
        // opened or changed through it, and the database is not opened.
        DatabaseLink,
        // The agent could not finish judging the journal or log beside the
        // file after a crash, or checking the file, for its own reasons
        // (memory, a read error, a full disk): nothing was changed, and the
        // file is not opened.
        DatabaseLookFailed,
        // Another Kanoro's data service is still checking the database after
        // a crash (the journal it left), past the wait: nothing was read or
        // changed, and a moment later the database can be opened.
        DatabaseBeingChecked,
        // Something other than a file (a named pipe, a socket, a device, a
        // folder) lies where the database, its journal, its log or the
        // log's index is kept: nothing was opened there, and the database is
        // not opened.
        DatabaseNotAFile,
        // Another Kanoro's data service is still opening the database, past
        // the wait, with no check after a crash under way: nothing was read
        // or changed, and a moment later the database can be opened.
        DatabaseOpenedByAnother,
        // The database is the user's own link to a file that is not there
        // (its disk may not be mounted): nothing was made in its place.
        DatabaseLinkTargetMissing,
        // The database is the user's own link, and its journal or log lies
        // beside the link rather than beside the file (the database moved
        // alone): nothing was opened or moved.
        DatabaseLeftBesideLink,
        // The disk that holds the database, or a file the agent writes
        // beside it (its journal, its key), is mounted read-only: no owner or
        // mode helps, and nothing was changed.
        DatabaseDiskReadOnly,
        // Any other reason the agent could not open the file.
        DatabaseNotOpened,
        // An external agent refused the key of the settings.
        ExternalKeyRefused,
        // Found during a session: our agent is gone and could not be started
        // again.
        ServiceStopped,
        // Found during a session: the database file was removed or replaced
        // under the agent, which stores nothing more until it starts again.
        DatabaseReplaced,
        // Our agent runs but has no memory left to answer with: it answers
        // every request that nothing was done.
        AgentShortOfMemory
    };
    Q_ENUM(State)

    AgentStartupCheck(const QString &url, bool programFound, QObject *parent = nullptr);

    // Where the key the agent asks for comes from, read afresh for each
    // probe: our agent writes a new one when it starts. None: no key is sent.
    void setKeySource(std::function<QByteArray()> source) { m_keySource = std::move(source); }

    // The agent checked is the local one, on this port and database file,
    // which publishes its key beside the database: nothing is sent while
    // another account listens on its port, a refused key is asked again while
    // the agent may be writing it anew, and a key it could not publish is
    // told apart from another user's agent.
    void setLocalAgent(int port, const QString &databaseFile);
    // The agent checked is an external one, whose key the settings hold.
    void setExternal(bool external) { m_external = external; }

    // Sends the first probe; finished() follows once.
    void start(int deadlineMs = 15000);
    State state() const { return m_state; }
    // The database file our agent named; empty until it answered.
    QString databaseFile() const { return m_databaseFile; }
    // The file that kept the agent from its database, where it named one.
    FileTrouble fileTrouble() const { return m_fileTrouble; }
    // The verdict of the last check in this process, for replies that come
    // later: Checking until one has ended.
    static State lastState();
    // The database file the agent last named in this process (its own word,
    // for an external agent too); empty until one answered.
    static QString agentDatabaseFile();

    // True when a reply to "getAgentinfo" is our agent's.
    static bool isAgentAnswer(const QByteArray &body);
    // True when an answer is our agent's word that it had no memory to carry
    // out the request, which it then did not.
    static bool isShortOfMemoryAnswer(const QJsonObject &returned);
    // Why the agent could not open its database file, from the reason it
    // gave; read from the file and its folder as they stand when it gave none.
    static State databaseState(const QString &databaseFile, const QString &reason = QString());
    // What an answer's "return" object says when it is the agent's refusal
    // to open its database (db001): the state whose message tells it, and
    // into trouble what the agent named. Running for any other answer.
    static State refusalOf(
        const QJsonObject &returned, const QString &databaseFile = QString(), FileTrouble *trouble = nullptr);
    // Why our own agent refuses every key: the key file or its folder as they
    // stand (a link on the way to the folder that leads nowhere, a link or
    // no file at the key, a disk that takes no writes, another account's
    // file); KeyRefused when neither is in the way.
    static State keyFileState(const QString &keyFile);
    // What the message of that state names at the key file: the file, what
    // lies there, whose it is and where a link points, or the link on the
    // way that leads nowhere and where, as found now; nothing
    // where the message needs no file named.
    static FileTrouble keyFileTrouble(const QString &keyFile, State state);
    // Why the agent on the local port refuses our key: as keyFileState, but
    // an agent of our own account where neither is in the way.
    static State refusalState(const QString &keyFile, int port);
    // The setting that holds an external agent's key.
    static QString externalKeySetting();

    // The sentence that tells the user why the data service is not running or
    // cannot use its database, and what to do; empty while it runs or is
    // still being checked.
    // file: the database file, or the key file for KeyNotWritten and
    // FolderNotWritable; url: the external agent's address; trouble: what the
    // agent named for DatabaseNoAccess, DatabaseLogStuck,
    // DatabaseLogUnreadable, DatabaseReadOnly, DatabaseLink,
    // DatabaseNotAFile, DatabaseLinkTargetMissing and DatabaseLeftBesideLink
    // (read from the files where it named nothing), DatabaseDiskReadOnly and
    // DatabaseLookFailed. A command (chmod, chown) is advised only on a
    // plain file beside the database as the user names it; a file of
    // another account's elsewhere is named where the links lead, and its
    // owner is asked.
    static QString message(
        State state, int port, const QString &databaseFile = QString(), const QString &url = QString());
    static QString message(
        State state, int port, const QString &databaseFile, const QString &url, const FileTrouble &trouble);
    static QString title(State state);
    // Whether the state is about the database file or the key beside it,
    // rather than the service itself.
    static bool isDatabaseProblem(State state);
    // Whether the state's message names the key file rather than the database.
    static bool namesKeyFile(State state);

    // What the check waits for when our agent is still opening its
    // database past the usual wait (after a crash, its check of the journal
    // beside a large file).
    static QString openingTitle();
    static QString openingMessage(const QString &databaseFile);

signals:
    void finished(AgentStartupCheck::State state);
    // Our agent has not answered within the usual wait and still runs: it is
    // still opening its database, and the check goes on waiting. Once.
    void stillOpening();

private:
    void probe();
    void askDatabase();
    void post(const QByteArray &body, int timeoutMs);
    // A question to our agent has waited the usual time: while the agent
    // still runs, it is still opening the file, and is waited for.
    void late();
    void answered(QNetworkReply *reply);
    void databaseAnswered(QNetworkReply *reply);
    void finish(State state);
    QNetworkRequest request(int timeoutMs);
    // Nobody took the probe's connection.
    void refused();
    void retryOrFinish(State atDeadline);

    QString m_url;
    std::function<QByteArray()> m_keySource;
    // The key the last probe carried.
    QByteArray m_sentKey;
    bool m_programFound;
    int m_localPort = 0;
    bool m_external = false;
    QString m_keyFile;
    QString m_localDatabase;
    // When our agent first refused the key; it writes a changed key file
    // again within a second or two.
    qint64 m_firstRefusalMs = -1;
    QString m_databaseFile;
    FileTrouble m_fileTrouble;
    int m_portTakenEnds = 0;
    bool m_askedDatabase = false;
    bool m_toldOpening = false;
    // The question asked last, and the usual wait for its answer.
    QPointer<QNetworkReply> m_pending;
    QTimer m_wait;
    int m_deadlineMs = 0;
    QElapsedTimer m_clock;
    QNetworkAccessManager m_manager;
    State m_state = Checking;
};
