// The agent as a process: start, envelope, refusals, durability, exit.
#include "AgentProcess.h"
#include "AgentSeed.h"
#include "LockHolder.h"
#include "MemoryLimit.h"
#include "TestPaths.h"
#include "app/AgentKey.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

class TestAgentProcess : public QObject {
    Q_OBJECT

private slots:
    void databaseAppearsAtFirstCommandOpenToAll();
    void userDataFolderIsTheUsersAlone_data();
    void userDataFolderIsTheUsersAlone();
    void secondAgentOnTakenPortExitsAtOnce();
    void keyIsFreshAndKeptByTheAgentServing();
    void keyModeFollowsTheDatabase_data();
    void keyModeFollowsTheDatabase();
    void portTakenAtEitherLoopback_data();
    void portTakenAtEitherLoopback();
    void keyFileKeptTrueWhileRunning_data();
    void keyFileKeptTrueWhileRunning();
    void keyFileThatIsNoPlainFile_data();
    void keyFileThatIsNoPlainFile();
    void lockHeldByAReader_data();
    void lockHeldByAReader();
    void sharedFolderServesWhicheverMember_data();
    void sharedFolderServesWhicheverMember();
    void endsWhenItsProgramHasEnded();
    void lostDatabaseTakesNoChange_data();
    void lostDatabaseTakesNoChange();
    void lostDatabaseAnswersNoRead_data();
    void lostDatabaseAnswersNoRead();
    void linkedDataFolderKeepsItsModes();
    void exitKanoroAnswersThenExits();
    void stopAnswersWhatItStores_data();
    void stopAnswersWhatItStores();
    void stopLeavesNoAnswerToAClientThatDoesNotRead();
    void stopEndsWithinItsBound();
    void shortOfMemoryAnswersAndGoesOn();
    void logLineWithoutMemoryIsLost_data();
    void logLineWithoutMemoryIsLost();
    void successSurvivesKill();
    void terminationClosesCleanly();
    void defaultDatabaseInUserDataFolder();
    void envelopeRefusals_data();
    void envelopeRefusals();
    void oversizedBodyRefused();
    void refusalReachesAClientStillSending();
    void otherMethodsAnswerWithCode();
    void concurrentRequests();
    void connectionsQueueWhileTheAgentIsHeld();
    void answersOnIpv6Loopback();
    void agentInfo();
    void baseDatabaseHasSchemaAndNoData();

private:
    AgentProcess m_shared; // one agent for the table of refusals
};

void TestAgentProcess::databaseAppearsAtFirstCommandOpenToAll()
{
    AgentProcess agent;
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("shared/kanoro.sqlite"));
    QVERIFY(agent.start(db));
    // Started, answering, but the database is only opened by a data command.
    QVERIFY(!QFileInfo::exists(db));
    QCOMPARE(AgentProcess::code(agent.command(QStringLiteral("getOwnerslist"), {})), QString());
    QVERIFY(QFileInfo::exists(db));
    const QFile::Permissions everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
        | QFile::ReadOther | QFile::WriteOther;
    QCOMPARE(QFile::permissions(db) & everyone, everyone);
    QVERIFY(QFileInfo::exists(db + QStringLiteral("-journal")));
    QCOMPARE(QFile::permissions(db + QStringLiteral("-journal")) & everyone, everyone);
    // Logs land beside the database; nothing goes to stdout.
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("shared/kanoro_agent.log"))));
    QCOMPARE(agent.process()->readAllStandardOutput(), QByteArray());
}

namespace {
int modeOf(const QString &path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}
} // namespace

// In the user's own data folder the medical records are the user's alone,
// whatever the umask: what the agent creates there, and what an earlier run
// left open when it starts again.
void TestAgentProcess::userDataFolderIsTheUsersAlone_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("restart");
    QTest::newRow("creates, umask 022") << 022 << false;
    QTest::newRow("creates, umask 002") << 002 << false;
    QTest::newRow("restarts, umask 022") << 022 << true;
    QTest::newRow("restarts, umask 002") << 002 << true;
}

void TestAgentProcess::userDataFolderIsTheUsersAlone()
{
    QFETCH(int, mask);
    QFETCH(bool, restart);
    QTemporaryDir data;
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    const auto restore = qScopeGuard([&savedDataHome] {
        if (savedDataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", savedDataHome);
    });
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const QString folder = data.filePath(QStringLiteral("Kanoro"));
    const QString db = folder + QStringLiteral("/kanoro.sqlite");
    const QStringList files { db, db + QStringLiteral("-journal"), folder + QStringLiteral("/kanoro_agent.log"),
        folder + QStringLiteral("/agent.key") };
    AgentProcess agent;
    agent.setUmask(mask);
    QString owner;
    if (restart) {
        // An earlier run ended abruptly with its side files in place, and
        // everything was opened up meanwhile.
        QVERIFY(agent.start(db));
        owner = seed::addOwner(agent, QStringLiteral("Kept"));
        agent.kill();
        QFile rotated(folder + QStringLiteral("/kanoro_agent.log.1"));
        QVERIFY(rotated.open(QIODevice::WriteOnly));
        rotated.close();
        for (const QString &path : files + QStringList { rotated.fileName() })
            QVERIFY2(::chmod(QFile::encodeName(path).constData(), 0664) == 0, qPrintable(path));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0775) == 0);
    }
    QVERIFY(agent.start(db));
    const QJsonObject owners = agent.command(QStringLiteral("getOwnerslist"), {});
    QCOMPARE(AgentProcess::code(owners), QString());
    QCOMPARE(owners.value("owner0").toObject().value("owner_idx").toString(), owner);
    QCOMPARE(modeOf(folder), 0700);
    for (const QString &path : files)
        QVERIFY2(modeOf(path) == 0600, qPrintable(QStringLiteral("%1: %2").arg(path).arg(modeOf(path), 0, 8)));
    if (restart)
        QCOMPARE(modeOf(folder + QStringLiteral("/kanoro_agent.log.1")), 0600);
}

void TestAgentProcess::secondAgentOnTakenPortExitsAtOnce()
{
    AgentProcess first;
    QVERIFY(first.start());
    QTemporaryDir dir;
    const QString otherDb = dir.filePath(QStringLiteral("kanoro.sqlite"));
    QProcess second;
    QElapsedTimer clock;
    clock.start();
    second.start(TestPaths::binary(QStringLiteral("kanoro_agent")),
        { QStringLiteral("--port"), QString::number(first.port()), QStringLiteral("--db"), otherDb });
    // An agent that served anyway or kept retrying would still run; the bound
    // is loose because a loaded machine alone takes seconds to start a process.
    QVERIFY(second.waitForFinished(20000));
    QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(second.exitCode() != 0);
    QVERIFY(!QFileInfo::exists(otherDb));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("kanoro_agent.log"))));
    // The first one is unharmed.
    QCOMPARE(AgentProcess::code(first.command(QStringLiteral("getOwnerslist"), {})), QString());
}

// Each start writes a key of its own, once it holds the port; an agent that
// finds the port taken leaves the serving agent's key alone, even in the
// same folder.
void TestAgentProcess::keyIsFreshAndKeptByTheAgentServing()
{
    AgentProcess first;
    QVERIFY(first.start());
    const QString keyFile = QFileInfo(first.dbPath()).absolutePath() + QStringLiteral("/agent.key");
    const QByteArray key = first.key();
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(QString::fromLatin1(key)).hasMatch(),
        key.constData());
    QFile file(keyFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(
        file.readAll(), key + ' ' + QByteArray::number(first.port()) + ' ' + QByteArray::number(::getuid()) + '\n');
    file.close();

    QProcess second;
    second.start(TestPaths::binary(QStringLiteral("kanoro_agent")),
        { QStringLiteral("--port"), QString::number(first.port()), QStringLiteral("--db"), first.dbPath() });
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 3);
    QCOMPARE(first.key(), key);
    QCOMPARE(AgentProcess::code(first.command(QStringLiteral("getOwnerslist"), {})), QString());

    first.kill();
    QVERIFY(first.start(first.dbPath()));
    QVERIFY(first.key() != key);
    QCOMPARE(first.key().size(), 64);
    // Only the key file is left beside the database, no temporary one.
    const QStringList names = QDir(QFileInfo(keyFile).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(names.filter(QStringLiteral("agent.key")), QStringList { QStringLiteral("agent.key") });
}

// Whoever may read the key may reach the records through the agent: the
// user alone in the user's own folder; elsewhere (the machine-wide folder,
// --db) those who may read the database file, and those who may write it may
// write the key. Exactly so, whatever the umask.
void TestAgentProcess::keyModeFollowsTheDatabase_data()
{
    QTest::addColumn<bool>("userFolder");
    QTest::addColumn<int>("databaseMode"); // -1: no database yet
    QTest::addColumn<int>("keyMode");
    QTest::newRow("user's own folder") << true << -1 << 0600;
    QTest::newRow("elsewhere, no database yet") << false << -1 << 0666;
    QTest::newRow("machine-wide database, open to all") << false << 0666 << 0666;
    QTest::newRow("database for a group") << false << 0660 << 0660;
    QTest::newRow("database others may read") << false << 0644 << 0644;
    QTest::newRow("database for its owner") << false << 0600 << 0600;
}

void TestAgentProcess::keyModeFollowsTheDatabase()
{
    QFETCH(bool, userFolder);
    QFETCH(int, databaseMode);
    QFETCH(int, keyMode);
    QTemporaryDir data;
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    const auto restore = qScopeGuard([&savedDataHome] { qputenv("XDG_DATA_HOME", savedDataHome); });
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const QString folder = data.filePath(userFolder ? QStringLiteral("Kanoro") : QStringLiteral("clinic"));
    const QString db = folder + QStringLiteral("/kanoro.sqlite");
    if (databaseMode >= 0) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(TestPaths::binary(QStringLiteral("kanoro.sqlite")), db));
        QVERIFY(::chmod(QFile::encodeName(db).constData(), mode_t(databaseMode)) == 0);
    }
    for (const int mask : { 077, 002 }) {
        AgentProcess agent;
        agent.setUmask(mask);
        QVERIFY(agent.start(db));
        QCOMPARE(modeOf(folder + QStringLiteral("/agent.key")), keyMode);
        QCOMPARE(AgentProcess::code(agent.command(QStringLiteral("getOwnerslist"), {})), QString());
        agent.stop();
    }
}

namespace {
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the agent's database away while it runs: removed, or another file
// renamed over it, as a restore would.
bool loseDatabase(const QString &db, bool replaced)
{
    if (!replaced)
        return QFile::remove(db);
    const QString other = db + QStringLiteral(".restored");
    return QFile::copy(TestPaths::binary(QStringLiteral("kanoro.sqlite")), other)
        && ::rename(QFile::encodeName(other).constData(), QFile::encodeName(db).constData()) == 0;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

long long ownerOf(const QString &path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (long long)info.st_uid : -1;
}

int httpStatus(
    const QUrl &url, const QByteArray &key, const QByteArray &body = R"({"ver":"1.0","cmd":"getOwnerslist","data":[]})")
{
    return AgentProcess::postTo(url, body, 5000, key).status;
}

QByteArray lineOf(const QByteArray &key, int port, long long uid)
{
    return key + ' ' + QByteArray::number(port) + ' ' + QByteArray::number(uid) + '\n';
}

bool isRegularFile(const QString &path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}
} // namespace

// The port counts as taken when any program holds it at 127.0.0.1, at the
// IPv6 loopback (which "localhost" may name) or at any address: the agent
// then ends at once and writes nothing, its key included.
void TestAgentProcess::portTakenAtEitherLoopback_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("127.0.0.1") << "127.0.0.1";
    QTest::newRow("::1") << "::1";
    QTest::newRow("any IPv4 address") << "0.0.0.0";
}

void TestAgentProcess::portTakenAtEitherLoopback()
{
    QFETCH(QString, address);
    QTcpServer holder;
    if (!holder.listen(QHostAddress(address), 0))
        QSKIP("this address cannot be listened on here");
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("kanoro.sqlite"));
    QProcess agent;
    agent.start(TestPaths::binary(QStringLiteral("kanoro_agent")),
        { QStringLiteral("--port"), QString::number(holder.serverPort()), QStringLiteral("--db"), db });
    QVERIFY(agent.waitForFinished(20000));
    QCOMPARE(agent.exitCode(), 3);
    QVERIFY2(agent.readAllStandardError().contains("is taken"), "no word on the port");
    QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A restore of the folder or another member of a shared one changes or
// removes the key file: the agent writes its line again within a second or
// two, and its user's requests go through with the key it had.
void TestAgentProcess::keyFileKeptTrueWhileRunning_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("removed") << "removed";
    QTest::newRow("emptied") << "emptied";
    QTest::newRow("an older copy put back") << "older";
    QTest::newRow("another file renamed over it") << "renamed";
    // Readers would take the added line: the agent keeps its own alone.
    QTest::newRow("another line for its port added") << "added";
    // Readers take only whole lines: without its end, its key reaches nobody.
    QTest::newRow("the end of its line cut off") << "cut";
}

void TestAgentProcess::keyFileKeptTrueWhileRunning()
{
    QFETCH(QString, change);
    AgentProcess agent;
    QVERIFY(agent.start());
    const QString keyFile = QFileInfo(agent.dbPath()).absolutePath() + QStringLiteral("/agent.key");
    const QByteArray key = agent.key();
    const QByteArray published = fileBytes(keyFile);
    QVERIFY(!key.isEmpty() && published.contains(key));
    const QByteArray older = QByteArray(published).replace(key, QByteArray(key.size(), 'b'));
    if (change == "removed") {
        QVERIFY(QFile::remove(keyFile));
    } else if (change == "emptied") {
        QVERIFY(writeBytes(keyFile, QByteArray()));
    } else if (change == "older") {
        QVERIFY(writeBytes(keyFile, older));
    } else if (change == "cut") {
        QVERIFY(writeBytes(keyFile, published.chopped(1)));
    } else if (change == "added") {
        QFile file(keyFile);
        QVERIFY(file.open(QIODevice::Append));
        file.write(lineOf(QByteArray(64, 'c'), agent.port(), 4242));
    } else {
        const QString other = keyFile + QStringLiteral(".restored");
        QVERIFY(writeBytes(other, older));
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(keyFile).constData()) == 0);
    }
    // Its line alone, as it published it.
    QTRY_COMPARE_WITH_TIMEOUT(fileBytes(keyFile), published, 10000);
    QCOMPARE(agent.key(), key);
    QCOMPARE(httpStatus(agent.url(), key), 200);
    QCOMPARE(httpStatus(agent.url(), QByteArray(key.size(), 'b')), 403);
    // The agent logs it right after the file is written again: on a busy
    // machine that may come after the requests above.
    QTRY_VERIFY_WITH_TIMEOUT(
        fileBytes(agent.folder() + QStringLiteral("/kanoro_agent.log")).contains("written again"), 10000);
}

// Another account may put something else than a file at agent.key: a named
// pipe, which blocks whoever opens it to read, or a link. The agent neither
// reads nor writes through it and replaces it where the folder allows; where
// it may not, it serves nothing but still ends on every request to end, and
// serves once the pipe is gone.
void TestAgentProcess::keyFileThatIsNoPlainFile_data()
{
    QTest::addColumn<QString>("thing");
    QTest::addColumn<bool>("replaceable");
    QTest::addColumn<QString>("ending");
    QTest::newRow("named pipe put there while it runs") << "pipe" << true << "exitKanoro";
    QTest::newRow("named pipe there before it starts") << "early pipe" << true << "SIGTERM";
    QTest::newRow("link put there while it runs") << "link" << true << "exitKanoro";
    QTest::newRow("named pipe it may not replace, SIGTERM") << "early pipe" << false << "SIGTERM";
    QTest::newRow("named pipe it may not replace, its program ends") << "early pipe" << false << "program gone";
    QTest::newRow("named pipe it may not replace, then removed") << "early pipe" << false << "exitKanoro";
}

void TestAgentProcess::keyFileThatIsNoPlainFile()
{
    QFETCH(QString, thing);
    QFETCH(bool, replaceable);
    QFETCH(QString, ending);
    if (!replaceable && ::geteuid() != 0)
        QSKIP("runs the agent as another account: needs the superuser");
    if (!replaceable)
        SKIP_WHERE_CLOSED_TO_OTHER_ACCOUNTS();
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    // Where it may not replace what another account put there: a folder
    // with the sticky bit, as /tmp.
    const QString folder = dir.filePath(QStringLiteral("kanoro"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), replaceable ? 0755 : 01777) == 0);
    const QString keyFile = folder + QStringLiteral("/agent.key");
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(writeBytes(elsewhere, "left alone\n"));
    const auto put = [&] {
        QFile::remove(keyFile);
        if (thing == "link")
            return QFile::link(elsewhere, keyFile);
        // Another account's where this one may give it away; the agent
        // judges it by its kind, never its owner, so a pipe of this
        // account's tests the same elsewhere.
        const QByteArray native = QFile::encodeName(keyFile);
        return ::mkfifo(native.constData(), 0666) == 0 && ::chmod(native.constData(), 0666) == 0
            && (::geteuid() != 0 || ::chown(native.constData(), 65534, 65534) == 0);
    };
    QProcess program;
    QStringList arguments;
    if (ending == "program gone") {
        program.start(QStringLiteral("sleep"), { QStringLiteral("600") });
        QVERIFY(program.waitForStarted(5000));
        arguments << QStringLiteral("--program-pid") << QString::number(program.processId());
    }
    AgentProcess agent;
    if (!replaceable) {
        agent.setAccount(61001, 61000);
        agent.setReadyWhenRefusing(true);
    }
    if (thing == "early pipe")
        QVERIFY(put());
    QVERIFY(agent.start(folder + QStringLiteral("/kanoro.sqlite"), arguments));
    if (thing != "early pipe")
        QVERIFY(put());
    const long long uid = replaceable ? (long long)::getuid() : 61001;
    if (!replaceable) {
        // Met again and again while it runs: it still answers at once.
        QTest::qWait(2500);
        QVERIFY(agent.isRunning());
        QCOMPARE(httpStatus(agent.url(), QByteArray(64, 'a')), 403);
        const QByteArray log = fileBytes(folder + QStringLiteral("/kanoro_agent.log"));
        QVERIFY2(log.contains("not a plain file"), log.constData());
        if (ending == "exitKanoro")
            QVERIFY(QFile::remove(keyFile));
    }
    if (replaceable || ending == "exitKanoro") {
        QTRY_VERIFY_WITH_TIMEOUT(isRegularFile(keyFile) && !agent.key().isEmpty(), 10000);
        QCOMPARE(fileBytes(keyFile), lineOf(agent.key(), agent.port(), uid));
        QCOMPARE(httpStatus(agent.url(), agent.key()), 200);
    }
    QCOMPARE(fileBytes(elsewhere), QByteArray("left alone\n"));

    QElapsedTimer clock;
    clock.start();
    if (ending == "exitKanoro") {
        QCOMPARE(httpStatus(agent.url(), agent.key(), R"({"ver":"1.0","cmd":"exitKanoro"})"), 200);
    } else if (ending == "SIGTERM") {
        agent.process()->terminate();
    } else {
        program.kill();
        QVERIFY(program.waitForFinished(5000));
    }
    QVERIFY(agent.waitForEnd(60000));
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(agent.process()->exitStatus(), QProcess::NormalExit);
    QCOMPARE(agent.process()->exitCode(), 0);
}

// Any account that may read the key file may hold a lock on it. The agent
// waits for none: starting meanwhile, or finding its line changed while the
// lock is held, it publishes its key and serves.
void TestAgentProcess::lockHeldByAReader_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("whileRunning");
    QTest::newRow("shared lock, held before it starts") << int(LOCK_SH) << false;
    QTest::newRow("exclusive lock, held before it starts") << int(LOCK_EX) << false;
    QTest::newRow("exclusive lock, its line changed while held") << int(LOCK_EX) << true;
}

void TestAgentProcess::lockHeldByAReader()
{
    QFETCH(int, operation);
    QFETCH(bool, whileRunning);
    AgentProcess agent;
    QVERIFY(agent.start());
    const QString keyFile = QFileInfo(agent.dbPath()).absolutePath() + QStringLiteral("/agent.key");
    const QByteArray first = agent.key();
    LockHolder reader;
    if (whileRunning) {
        QVERIFY(reader.hold(keyFile, operation));
        QVERIFY(writeBytes(keyFile, lineOf(QByteArray(64, 'b'), agent.port(), ::getuid())));
        QTRY_COMPARE_WITH_TIMEOUT(fileBytes(keyFile), lineOf(first, agent.port(), ::getuid()), 10000);
    } else {
        // Started again on the same port, as by the program.
        agent.setPort(agent.port());
        agent.kill();
        QVERIFY(reader.hold(keyFile, operation));
        QVERIFY(agent.start(agent.dbPath()));
        QVERIFY(agent.key() != first);
        QCOMPARE(fileBytes(keyFile), lineOf(agent.key(), agent.port(), ::getuid()));
    }
    QCOMPARE(httpStatus(agent.url(), agent.key()), 200);
    QCOMPARE(AgentProcess::code(agent.command(QStringLiteral("getOwnerslist"), {})), QString());
}

// A machine-wide folder of a group, with or without the sticky bit: whichever
// member's agent runs after another's ended publishes its key and serves.
// Only where the key file is another member's, the group may not write it and
// the sticky bit keeps it from being replaced, the agent serves nothing and
// says why.
void TestAgentProcess::sharedFolderServesWhicheverMember_data()
{
    QTest::addColumn<bool>("sticky");
    QTest::addColumn<bool>("groupMayWriteKey");
    QTest::addColumn<bool>("readerLocks");
    QTest::addColumn<bool>("served");
    QTest::newRow("sticky bit, key the group may write") << true << true << false << true;
    QTest::newRow("no sticky bit, key the group may write") << false << true << false << true;
    QTest::newRow("no sticky bit, another member's key") << false << false << false << true;
    QTest::newRow("sticky bit, another member's key") << true << false << false << false;
    // The file stays where it is: written in place without the lock.
    QTest::newRow("sticky bit, key the group may write, a reader holds its lock") << true << true << true << true;
}

void TestAgentProcess::sharedFolderServesWhicheverMember()
{
    QFETCH(bool, sticky);
    QFETCH(bool, groupMayWriteKey);
    QFETCH(bool, readerLocks);
    QFETCH(bool, served);
    if (::geteuid() != 0)
        QSKIP("runs agents as other accounts: needs the superuser");
    SKIP_WHERE_CLOSED_TO_OTHER_ACCOUNTS();
    const gid_t clinic = 61000;
    const uid_t first = 61001, second = 61002;
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString folder = dir.filePath(QStringLiteral("kanoro"));
    QVERIFY(QDir().mkpath(folder));
    const QByteArray nativeFolder = QFile::encodeName(folder);
    QVERIFY(::chown(nativeFolder.constData(), 0, clinic) == 0);
    QVERIFY(::chmod(nativeFolder.constData(), sticky ? 01770 : 0770) == 0);
    // The base database as Kanoro shares it there, for the group.
    const QString db = folder + QStringLiteral("/kanoro.sqlite");
    QVERIFY(QFile::copy(TestPaths::binary(QStringLiteral("kanoro.sqlite")), db));
    QVERIFY(::chown(QFile::encodeName(db).constData(), 0, clinic) == 0);
    QVERIFY(::chmod(QFile::encodeName(db).constData(), 0660) == 0);
    const QString keyFile = folder + QStringLiteral("/agent.key");

    AgentProcess one;
    one.setAccount(first, clinic);
    QVERIFY(one.start(db));
    const QByteArray firstKey = one.key();
    QCOMPARE(ownerOf(keyFile), (long long)first);
    QCOMPARE(QFile::permissions(keyFile) & (QFile::WriteGroup | QFile::ReadOther), QFile::WriteGroup);
    QVERIFY(!seed::addOwner(one, QStringLiteral("Kennel of the first")).isEmpty());
    const int port = one.port();
    one.stop();
    if (!groupMayWriteKey) // as an agent of an earlier version left it
        QVERIFY(::chmod(QFile::encodeName(keyFile).constData(), 0644) == 0);
    LockHolder reader;
    if (readerLocks)
        QVERIFY(reader.hold(keyFile, LOCK_EX));

    AgentProcess two;
    two.setAccount(second, clinic);
    two.setPort(port);
    two.setReadyWhenRefusing(!served);
    QVERIFY(two.start(db));
    const QByteArray log = fileBytes(folder + QStringLiteral("/kanoro_agent.log"));
    if (!served) {
        // Nobody knows the key it asks for: the old one, none and a guess are refused alike.
        QCOMPARE(two.key(), firstKey);
        QCOMPARE(httpStatus(two.url(), firstKey), 403);
        QCOMPARE(httpStatus(two.url(), QByteArray("")), 403);
        QCOMPARE(httpStatus(two.url(), QByteArray(""), R"({"ver":"1.0","cmd":"exitKanoro"})"), 403);
        QVERIFY2(log.contains("key not published"), log.constData());
        QVERIFY(two.isRunning());
        two.kill();
        return;
    }
    const QByteArray secondKey = two.key();
    QVERIFY(!secondKey.isEmpty() && secondKey != firstKey);
    QCOMPARE(fileBytes(keyFile), lineOf(secondKey, port, second));
    QCOMPARE(httpStatus(two.url(), firstKey), 403);
    const QJsonObject owners = two.command(QStringLiteral("getOwnerslist"), {});
    QCOMPARE(owners.value("owner0").toObject().value("owner_name").toString(), QStringLiteral("Kennel of the first"));
    // Written in place where the folder keeps the first member's file.
    QCOMPARE(ownerOf(keyFile), (long long)(sticky || groupMayWriteKey ? first : second));
    two.stop();
}

// A program that crashed or was killed sends no exit request: the agent it
// started ends by itself, cleanly, rather than keep the port for good.
void TestAgentProcess::endsWhenItsProgramHasEnded()
{
    QProcess program;
    program.start(QStringLiteral("sleep"), { QStringLiteral("600") });
    QVERIFY(program.waitForStarted(5000));
    AgentProcess agent;
    QVERIFY(agent.start(QString(), { QStringLiteral("--program-pid"), QString::number(program.processId()) }));
    QVERIFY(!seed::addOwner(agent).isEmpty());
    QTest::qWait(1500);
    QVERIFY2(agent.isRunning(), "ended while its program ran");
    program.kill();
    QVERIFY(program.waitForFinished(5000));
    QVERIFY(agent.waitForEnd(60000));
    QCOMPARE(agent.process()->exitStatus(), QProcess::NormalExit);
    QCOMPARE(agent.process()->exitCode(), 0);
    const QByteArray log = fileBytes(agent.folder() + QStringLiteral("/kanoro_agent.log"));
    QVERIFY2(
        log.contains("the program that started the agent has ended") && log.contains("agent exits"), log.constData());
}

// A database removed or replaced while the agent runs (another member of a
// shared folder, a restore): no later change goes into the lost file as if
// stored; each answers its own code, and nothing is written to the new file.
void TestAgentProcess::lostDatabaseTakesNoChange_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::newRow("removed") << false;
    QTest::newRow("replaced by another file") << true;
}

void TestAgentProcess::lostDatabaseTakesNoChange()
{
    QFETCH(bool, replaced);
    AgentProcess agent;
    QVERIFY(agent.start());
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Before")).isEmpty());
    const QString db = agent.dbPath();
    QVERIFY(loseDatabase(db, replaced));
    const QByteArray before = fileBytes(db);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QJsonObject added = agent.command(QStringLiteral("addOwnerinfo"),
            { { QStringLiteral("owner_idx"), QString() }, { QStringLiteral("owner_name"), QStringLiteral("After") } });
        QCOMPARE(AgentProcess::code(added), QStringLiteral("db004"));
        QVERIFY(added.value("owner").toObject().value("owner_idx").toString().isEmpty());
    }
    QCOMPARE(QFileInfo::exists(db), replaced);
    QCOMPARE(fileBytes(db), before);
    QVERIFY(fileBytes(agent.folder() + QStringLiteral("/kanoro_agent.log")).contains("removed or replaced"));
}

void TestAgentProcess::lostDatabaseAnswersNoRead_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QJsonObject>("params");
    QTest::addColumn<bool>("replaced");
    // "owner" and "pet" stand for the seeded owner's and pet's idx.
    const QJsonObject pet { { "pet_idx", "pet" } };
    const QJsonObject readings { { "pet_idx", "pet" }, { "days", "-1" }, { "glucose_unit", "mg/dL" } };
    const QList<QPair<const char *, QJsonObject>> reads { { "getOwnerslist", {} },
        { "getPetslist", { { "owner_idx", "owner" }, { "glucose_unit", "mg/dL" } } },
        { "getOwnerinfo", { { "owner_idx", "owner" } } }, { "getPetinfo", pet },
        { "getHealthinfo", { { "pet_idx", "pet" }, { "glucose_unit", "mg/dL" } } }, { "getTestschedule", pet },
        { "getLogbook1", readings }, { "getLogbook2", readings }, { "getTrendgraph", readings },
        { "getDailyglucose", readings }, { "getAverageanalysis", readings }, { "getPetsummary", readings },
        { "getGlucosedata", readings } };
    for (const auto &read : reads) {
        for (const bool replaced : { false, true }) {
            QTest::addRow("%s, %s", read.first, replaced ? "replaced" : "removed")
                << QString::fromLatin1(read.first) << read.second << replaced;
        }
    }
}

// What the agent still reads after its file was removed or replaced is no
// longer what the path holds: every command that uses the database answers
// the lost file's code from the first request on, reads as much as writes,
// and nothing of the removed file goes out. Commands that do not use it
// are answered as before.
void TestAgentProcess::lostDatabaseAnswersNoRead()
{
    QFETCH(QString, command);
    QFETCH(QJsonObject, params);
    QFETCH(bool, replaced);
    AgentProcess agent;
    QVERIFY(agent.start());
    const QString owner = seed::addOwner(agent, QStringLiteral("Before"));
    const QString pet = seed::addPet(agent, owner, QStringLiteral("Rex"));
    QVERIFY(!pet.isEmpty());
    QCOMPARE(AgentProcess::code(agent.command(QStringLiteral("addGlucose"),
                 seed::reading(pet, QStringLiteral("130"), QStringLiteral("2024-05-02T08:00:00+02:00")))),
        QString());
    for (auto it = params.begin(); it != params.end(); ++it) {
        if (it.value() == QLatin1String("owner"))
            it.value() = owner;
        else if (it.value() == QLatin1String("pet"))
            it.value() = pet;
    }
    // Read while the file is in place: the answer carries records.
    const QJsonObject before = agent.command(command, params);
    QVERIFY2(before.size() > 1, QJsonDocument(before).toJson().constData());

    const QString db = agent.dbPath();
    QVERIFY(loseDatabase(db, replaced));
    const QJsonObject lost { { "return", QJsonObject { { "code", "db004" } } } };
    QCOMPARE(agent.command(command, params), lost);
    // It lasts, and a write meets it too.
    QCOMPARE(agent.command(command, params), lost);
    QCOMPARE(AgentProcess::code(
                 agent.command(QStringLiteral("setOwnerinfo"), { { "owner_idx", owner }, { "owner_name", "After" } })),
        QStringLiteral("db004"));
    QCOMPARE(QFileInfo::exists(db), replaced);
    const QJsonObject info = agent.command(QStringLiteral("getAgentinfo"));
    QCOMPARE(AgentProcess::code(info), QString());
    QCOMPARE(info.value("agent").toObject().value("dbpath").toString(), db);
    QCOMPARE(AgentProcess::code(agent.command(QStringLiteral("initTestschedule"))), QString());
    QVERIFY(fileBytes(agent.folder() + QStringLiteral("/kanoro_agent.log")).contains("removed or replaced"));
}

// The user's data folder made a link to a group's folder: the agent works in
// it, and changes no mode of the folder or the files there (they are the
// group's); what it creates itself, its key, is the group's too, as in the
// machine-wide folder.
void TestAgentProcess::linkedDataFolderKeepsItsModes()
{
    QTemporaryDir data;
    QTemporaryDir outside;
    const QString group = outside.filePath(QStringLiteral("group"));
    {
        // The group's records, written there before.
        AgentProcess earlier;
        QVERIFY(earlier.start(group + QStringLiteral("/kanoro.sqlite")));
        QVERIFY(!seed::addOwner(earlier, QStringLiteral("Group Kennel")).isEmpty());
        earlier.stop();
    }
    QVERIFY(QFile::remove(group + QStringLiteral("/agent.key")));
    const QStringList names { QStringLiteral("kanoro.sqlite"), QStringLiteral("kanoro_agent.log") };
    for (const QString &name : names)
        QVERIFY(::chmod(QFile::encodeName(group + QLatin1Char('/') + name).constData(), 0664) == 0);
    QVERIFY(::chmod(QFile::encodeName(group).constData(), 02775) == 0);
    QVERIFY(QFile::link(group, data.filePath(QStringLiteral("Kanoro"))));

    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    const auto restore = qScopeGuard([&savedDataHome] { qputenv("XDG_DATA_HOME", savedDataHome); });
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    AgentProcess agent;
    agent.setUmask(002);
    QVERIFY(agent.start(data.filePath(QStringLiteral("Kanoro/kanoro.sqlite"))));
    const QJsonObject owners = agent.command(QStringLiteral("getOwnerslist"), {});
    QCOMPARE(owners.value("owner0").toObject().value("owner_name").toString(), QStringLiteral("Group Kennel"));
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Added Through The Link")).isEmpty());
    QCOMPARE(modeOf(group), 02775);
    for (const QString &name : names)
        QVERIFY2(modeOf(group + QLatin1Char('/') + name) == 0664, qPrintable(name));
    QCOMPARE(modeOf(group + QStringLiteral("/agent.key")), 0660);
    agent.stop();
    QFile log(group + QStringLiteral("/kanoro_agent.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("the data folder is a link"));
}

void TestAgentProcess::exitKanoroAnswersThenExits()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    QVERIFY(!seed::addOwner(agent).isEmpty());
    QElapsedTimer clock;
    clock.start();
    const QJsonObject reply = agent.command(QJsonObject { { "ver", "1.0" }, { "cmd", "exitKanoro" } });
    QCOMPARE(AgentProcess::code(reply), QString());
    // Below the 3 s an idle keep-alive connection would hold it, with
    // room for a loaded machine.
    QVERIFY(agent.waitForEnd(10000));
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(agent.process()->exitStatus(), QProcess::NormalExit);
    QCOMPARE(agent.process()->exitCode(), 0);
    // Closed with nothing under way: the journal holds nothing to play.
    QCOMPARE(QFileInfo(agent.dbPath() + QStringLiteral("-journal")).size(), qint64(0));
}

namespace {
// A batch of readings as the program's import sends it.
QJsonArray importBatch(const QString &pet, int count)
{
    QJsonArray batch;
    for (int i = 0; i < count; ++i)
        batch.append(seed::reading(pet, QString::number(40 + i % 500),
            QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC).addSecs(i * 300).toString(Qt::ISODate)));
    return batch;
}

QByteArray compact(const QJsonObject &request)
{
    return QJsonDocument(request).toJson(QJsonDocument::Compact);
}
} // namespace

// Told to stop while an import is under way, the agent answers it in full
// before it exits. Until then every request that reaches it is answered in
// full that it stops, and nothing of it is stored: one begun before the stop
// and ended after, one on a new connection. A kept-alive connection that
// waits for its next request is closed (or was, at the end of its idle time,
// on a slow machine): the next request sent on it is not read, and the
// program's client sends it again on a new connection, where it is told the
// same. Once the agent has gone, a connection is refused. The import is held
// where the stop must wait for it: at its commit, by another program's read,
// or while its body arrives.
void TestAgentProcess::stopAnswersWhatItStores_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("inBody"); // else at its commit
    QTest::newRow("SIGTERM, held at the commit") << "SIGTERM" << false;
    QTest::newRow("SIGTERM, held in the body") << "SIGTERM" << true;
    QTest::newRow("exitKanoro, held at the commit") << "exitKanoro" << false;
    QTest::newRow("exitKanoro, held in the body") << "exitKanoro" << true;
}

void TestAgentProcess::stopAnswersWhatItStores()
{
    QFETCH(QString, ending);
    QFETCH(bool, inBody);
    const int count = 1000;
    AgentProcess agent;
    QVERIFY(agent.start(QString(), { QStringLiteral("--busy-wait"), QStringLiteral("120000") }));
    const QString pet = seed::addPet(agent, seed::addOwner(agent));
    QVERIFY(!pet.isEmpty());
    const QString log = agent.folder() + QStringLiteral("/kanoro_agent.log");
    const QString journal = agent.dbPath() + QStringLiteral("-journal");
    QCOMPARE(QFileInfo(journal).size(), qint64(0));
    const auto connection = [&agent](QTcpSocket &socket) {
        socket.connectToHost(QHostAddress::LocalHost, quint16(agent.port()));
        return socket.waitForConnected(5000);
    };
    const QByteArray addOwner = compact(QJsonObject { { "ver", "1.0" }, { "cmd", "addOwnerinfo" },
        { "data", QJsonArray { QJsonObject { { "owner_idx", "" }, { "owner_name", "Late" } } } } });

    // A connection that stays open after its first answer, and the
    // program's client with one of its own.
    const QByteArray owners = R"({"ver":"1.0","cmd":"getOwnerslist","data":[{}]})";
    QTcpSocket kept;
    QVERIFY(connection(kept));
    kept.write(agent.requestBytes(owners, QByteArray(), false));
    QCOMPARE(AgentProcess::code(AgentProcess::replyOf(AgentProcess::readAnswer(kept))), QString());
    QCOMPARE(kept.state(), QAbstractSocket::ConnectedState);
    QNetworkAccessManager client;
    const auto postOf = [&agent, &client](const QByteArray &body) {
        QNetworkRequest request(agent.url());
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader(AgentKey::kHeader, agent.key());
        return std::unique_ptr<QNetworkReply>(client.post(request, body));
    };
    const auto answerOf = [](QNetworkReply &reply) {
        QSignalSpy finished(&reply, &QNetworkReply::finished);
        if (!reply.isFinished() && !finished.wait(30000))
            return QStringLiteral("no answer");
        return reply.error() == QNetworkReply::NoError
            ? AgentProcess::code(QJsonDocument::fromJson(reply.readAll()).object())
            : reply.errorString();
    };
    QCOMPARE(answerOf(*postOf(owners)), QString());

    // The import, all but its last byte where it is held in its body: past
    // 32 MiB of blanks after the readings, it may take 32 s more to arrive.
    LockHolder reader;
    if (!inBody)
        QVERIFY(reader.holdReading(agent.dbPath()));
    QByteArray body
        = compact(QJsonObject { { "ver", "1.0" }, { "cmd", "uploadData" }, { "data", importBatch(pet, count) } });
    if (inBody)
        body.append(QByteArray(32 << 20, ' '));
    const QByteArray request = agent.requestBytes(body);
    // Sent from where it lies, from the moment the connection is there: a
    // busy machine takes seconds to copy it into a socket's buffer, longer
    // than the agent waits for a request to begin, or for its body to go on.
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(sock >= 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(agent.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto closeSocket = qScopeGuard([sock] { ::close(sock); });
    QVERIFY(::connect(sock, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0);
    for (qint64 sent = 0, end = inBody ? request.size() - 1 : request.size(); sent < end;) {
        const ssize_t n = ::send(sock, request.constData() + sent, size_t(end - sent), MSG_NOSIGNAL);
        QVERIFY2(n > 0 || errno == EINTR,
            qPrintable(QStringLiteral("%1 of %2 bytes sent, %3, agent %4\n%5")
                           .arg(sent)
                           .arg(end)
                           .arg(QString::fromLocal8Bit(std::strerror(errno)), agent.endState(),
                               QString::fromUtf8(fileBytes(log).right(600)))));
        sent += std::max<ssize_t>(n, 0);
    }
    QTcpSocket import;
    QVERIFY(import.setSocketDescriptor(sock));
    closeSocket.dismiss();
    // Where held at the commit, the agent writes what the import changes into
    // its journal, then waits for the reader to let go.
    if (!inBody)
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(journal).size() > 0, 60000);

    // A client that began to send before the stop, and ends after it began.
    QTcpSocket late;
    QVERIFY(connection(late));
    const QByteArray lateRequest = agent.requestBytes(addOwner);
    const int split = lateRequest.indexOf("\r\n") + 2;
    late.write(lateRequest.left(split));
    QVERIFY(late.waitForBytesWritten(5000));

    if (ending == QLatin1String("SIGTERM")) {
        agent.process()->terminate();
    } else {
        // Answered at once, also while the import holds the database.
        const AgentProcess::RawReply exit = agent.post(R"({"ver":"1.0","cmd":"exitKanoro"})", 20000);
        QVERIFY(exit.ok);
        QCOMPARE(AgentProcess::code(QJsonDocument::fromJson(exit.body).object()), QString());
    }
    QTRY_VERIFY_WITH_TIMEOUT(fileBytes(log).contains("stopping, requests under way: 1"), 20000);

    late.write(lateRequest.mid(split));
    kept.write(agent.requestBytes(addOwner, QByteArray(), false));
    QTcpSocket fresh;
    QVERIFY(connection(fresh));
    fresh.write(agent.requestBytes(addOwner));
    for (QTcpSocket *socket : { &late, &fresh }) {
        const QByteArray answer = AgentProcess::readAnswer(*socket, 20000);
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
        QCOMPARE(AgentProcess::code(AgentProcess::replyOf(answer)), QStringLiteral("db005"));
    }
    const QByteArray unread = AgentProcess::readAnswer(kept, 20000);
    QVERIFY2(unread.isEmpty() && kept.state() == QAbstractSocket::UnconnectedState,
        qPrintable(QStringLiteral("kept state=%1: %2").arg(kept.state()).arg(QString::fromLatin1(unread))));
    QCOMPARE(answerOf(*postOf(addOwner)), QStringLiteral("db005"));
    // The import is still waiting, and the agent for it.
    QCOMPARE(import.bytesAvailable(), qint64(0));
    QVERIFY(agent.isRunning());

    if (inBody) {
        import.write(request.right(1));
        QVERIFY(import.waitForBytesWritten(5000));
    } else {
        reader.release();
    }
    const QJsonObject reply = AgentProcess::replyOf(AgentProcess::readAnswer(import, 120000));
    QCOMPARE(AgentProcess::code(reply), QString());
    QCOMPARE(reply.value("upload").toObject().value("added").toString(), QString::number(count));
    QVERIFY(agent.waitForEnd(30000));
    QCOMPARE(agent.process()->exitStatus(), QProcess::NormalExit);
    QCOMPARE(agent.process()->exitCode(), 0);
    QCOMPARE(QFileInfo(journal).size(), qint64(0));
    QTcpSocket after;
    after.connectToHost(QHostAddress::LocalHost, quint16(agent.port()));
    QVERIFY(!after.waitForConnected(5000));
    QCOMPARE(after.error(), QAbstractSocket::ConnectionRefusedError);

    QVERIFY(agent.start(agent.dbPath()));
    QCOMPARE(seed::readings(agent.command(QStringLiteral("getLogbook1"), seed::allData(pet))).size(), count);
    QCOMPARE(seed::ownerCount(agent), 1);
}

// A client that takes no byte of its answer keeps the stopping agent no
// longer than the socket's write time-out allows.
void TestAgentProcess::stopLeavesNoAnswerToAClientThatDoesNotRead()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    const QString pet = seed::addPet(agent, seed::addOwner(agent));
    const int count = 40000; // an answer of some 10 MB, more than the sockets hold
    const QJsonObject stored = seed::upload(agent, importBatch(pet, count));
    QCOMPARE(AgentProcess::code(stored), QString());
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(sock >= 0);
    const auto closeSocket = qScopeGuard([sock] { ::close(sock); });
    const int small = 4096;
    QCOMPARE(::setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(agent.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::connect(sock, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    const QByteArray request = agent.requestBytes(compact(
        QJsonObject { { "ver", "1.0" }, { "cmd", "getLogbook1" }, { "data", QJsonArray { seed::allData(pet) } } }));
    QCOMPARE(::send(sock, request.constData(), size_t(request.size()), MSG_NOSIGNAL), ssize_t(request.size()));
    // The answer has begun to arrive: the command is handled and its answer
    // waits for room.
    auto waiting = [sock] {
        int bytes = 0;
        return ::ioctl(sock, FIONREAD, &bytes) == 0 && bytes > 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(waiting(), 30000);
    agent.process()->terminate();
    QVERIFY(agent.waitForEnd(60000));
    QCOMPARE(agent.process()->exitStatus(), QProcess::NormalExit);
    QCOMPARE(agent.process()->exitCode(), 0);
    QVERIFY(fileBytes(agent.folder() + QStringLiteral("/kanoro_agent.log")).contains("agent exits"));
}

namespace {
// The time of the log's first line holding text, in ms since the agent
// started; -1 when there is none.
qint64 logTimeOf(const QByteArray &log, const QByteArray &text)
{
    for (const QByteArray &line : log.split('\n')) {
        const QRegularExpressionMatch time
            = QRegularExpression(QStringLiteral("^\\[(\\d+):(\\d+)\\.(\\d+) ")).match(QString::fromUtf8(line));
        if (line.contains(text) && time.hasMatch())
            return time.captured(1).toLongLong() * 60000 + time.captured(2).toLongLong() * 1000
                + time.captured(3).toLongLong();
    }
    return -1;
}
} // namespace

// A request held in a system call that does not return (here the open of a
// named pipe nobody writes, as SQLite opens its files) does not keep the
// stopping agent: it exits within the stop's bound of 30 s. The request
// queued behind it and one that comes during the stop are told it stops; the
// held one's client gets no answer; nothing of any is stored.
void TestAgentProcess::stopEndsWithinItsBound()
{
    AgentProcess agent;
    QTemporaryDir hold;
    const QString pipe = hold.filePath(QStringLiteral("pipe"));
    const QByteArray saved = qgetenv("KANORO_AGENT_TEST_HOOK_OPEN_BEFORE_COMMAND");
    qputenv("KANORO_AGENT_TEST_HOOK_OPEN_BEFORE_COMMAND", QFile::encodeName(pipe));
    const bool started = agent.start();
    qputenv("KANORO_AGENT_TEST_HOOK_OPEN_BEFORE_COMMAND", saved);
    QVERIFY(started);
    QVERIFY(!seed::addOwner(agent).isEmpty());
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString log = agent.folder() + QStringLiteral("/kanoro_agent.log");
    const auto send = [&agent](QTcpSocket &socket, const QByteArray &body) {
        socket.connectToHost(QHostAddress::LocalHost, quint16(agent.port()));
        socket.write(agent.requestBytes(body));
        return socket.waitForBytesWritten(5000);
    };
    const QByteArray addOwner = R"({"ver":"1.0","cmd":"addOwnerinfo","data":[{"owner_idx":"","owner_name":"Held"}]})";

    QTcpSocket held;
    QVERIFY(send(held, addOwner));
    QTRY_VERIFY_WITH_TIMEOUT(fileBytes(log).contains("test hook: opening"), 30000);
    QTcpSocket queued;
    QVERIFY(send(queued, R"({"ver":"1.0","cmd":"getOwnerslist","data":[{}]})"));
    QTRY_VERIFY_WITH_TIMEOUT(fileBytes(log).contains("\"getOwnerslist\" waits for the command under way"), 30000);

    agent.process()->terminate();
    QTRY_VERIFY_WITH_TIMEOUT(fileBytes(log).contains("stopping, requests under way: 2"), 20000);
    QTcpSocket fresh;
    QVERIFY(send(fresh, addOwner));
    QCOMPARE(
        AgentProcess::code(AgentProcess::replyOf(AgentProcess::readAnswer(fresh, 20000))), QStringLiteral("db005"));
    QCOMPARE(
        AgentProcess::code(AgentProcess::replyOf(AgentProcess::readAnswer(queued, 60000))), QStringLiteral("db005"));
    QVERIFY(agent.waitForEnd(60000));
    QCOMPARE(agent.process()->exitStatus(), QProcess::NormalExit);
    QCOMPARE(agent.process()->exitCode(), 1);
    QCOMPARE(AgentProcess::readAnswer(held, 5000), QByteArray());
    const QByteArray lines = fileBytes(log);
    QVERIFY(lines.contains("left without an answer: 1"));
    const qint64 stopping = logTimeOf(lines, "stopping, requests under way");
    const qint64 exits = logTimeOf(lines, "agent exits");
    QVERIFY(stopping >= 0 && exits >= stopping);
    QVERIFY2(exits - stopping <= 30000, qPrintable(QString::number(exits - stopping)));

    QVERIFY(QFile::remove(pipe));
    QVERIFY(agent.start(agent.dbPath()));
    QCOMPARE(seed::ownerCount(agent), 1);
}

// Short of memory (an address-space limit), the agent goes on: connections
// beyond the workers it has wait for one, as no further worker can be made,
// and a body for which no memory is left is answered that nothing was done.
void TestAgentProcess::shortOfMemoryAnswersAndGoesOn()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer's allocator takes the address space that the limit bounds");
#endif
    AgentProcess agent;
    agent.setOneMallocArena(true);
    QVERIFY(agent.start());
    QVERIFY(!seed::addOwner(agent).isEmpty());
    // Neither a body of 32 MiB nor a worker's stack (8 MiB) fits any more;
    // what an ordinary request takes still does.
    QVERIFY(limitMemoryOf(agent.process()->processId(), 4 << 20));
    QByteArray large = R"({"ver":"1.0","cmd":"getOwnerslist","data":[{}]})";
    large.append(QByteArray(32 << 20, ' '));
    const AgentProcess::RawReply refused = agent.post(large);
    QVERIFY(refused.ok);
    const QJsonObject returned = QJsonDocument::fromJson(refused.body).object().value("return").toObject();
    QCOMPARE(returned.value("code").toString(), QStringLiteral("db002"));
    QCOMPARE(returned.value("reason").toString(), QStringLiteral("memory"));

    // Kept alive, each connection holds its worker past its answer: however
    // slowly the agent takes them, those beyond the workers there are need
    // another.
    const QByteArray owners
        = agent.requestBytes(R"({"ver":"1.0","cmd":"getOwnerslist","data":[{}]})", QByteArray(), false);
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 16; ++i) { // twice the workers kept ready
        clients.push_back(std::make_unique<QTcpSocket>());
        clients.back()->connectToHost(QHostAddress::LocalHost, quint16(agent.port()));
        QVERIFY(clients.back()->waitForConnected(5000));
    }
    for (const auto &client : clients) {
        client->write(owners);
        client->flush();
    }
    for (const auto &client : clients) {
        while (client->bytesToWrite() > 0)
            QVERIFY(client->waitForBytesWritten(5000));
        const QJsonObject reply = AgentProcess::replyOf(AgentProcess::readAnswer(*client, 30000));
        QCOMPARE(AgentProcess::code(reply), QString());
        QCOMPARE(reply.value("owner0").toObject().value("owner_name").toString(), QStringLiteral("Owner"));
    }
    const QByteArray log = fileBytes(agent.folder() + QStringLiteral("/kanoro_agent.log"));
    QVERIFY2(log.contains("no further worker could be made"), log.right(800).constData());
    QCOMPARE(seed::ownerCount(agent), 1);
}

// A log line that finds no memory is lost, never the agent: Qt calls the
// handler from the end of a log statement, where an exception ends the
// process. A fixed line that needs no memory says so. The line of a refused
// request (the agent answers it and goes on) and that of the stop (the
// agent stops as it should).
void TestAgentProcess::logLineWithoutMemoryIsLost_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("a request's") << "refused: no key or another key";
    QTest::newRow("the stop's") << "stopping, requests under way";
}

void TestAgentProcess::logLineWithoutMemoryIsLost()
{
    QFETCH(QString, line);
    const char *hook = "KANORO_AGENT_TEST_HOOK_NO_MEMORY_FOR_LOG_LINE";
    const QByteArray saved = qgetenv(hook);
    qputenv(hook, line.toUtf8());
    AgentProcess agent;
    const bool started = agent.start();
    qputenv(hook, saved);
    QVERIFY(started);
    const QString log = agent.folder() + QStringLiteral("/kanoro_agent.log");
    if (line.startsWith(QLatin1String("refused"))) {
        const AgentProcess::RawReply refused
            = AgentProcess::postTo(agent.url(), R"({"ver":"1.0","cmd":"getOwnerslist"})", 30000, "another key");
        QVERIFY2(refused.status == 403, qPrintable(agent.endState()));
        QCOMPARE(AgentProcess::code(agent.command(QStringLiteral("getOwnerslist"))), QString());
    } else {
        agent.process()->terminate();
        QVERIFY(agent.waitForEnd(30000));
        QVERIFY2(agent.process()->exitStatus() == QProcess::NormalExit && agent.process()->exitCode() == 0,
            qPrintable(agent.endState()));
    }
    const QByteArray written = fileBytes(log);
    QVERIFY(written.contains("[a log line was lost: no memory to write it]"));
    QVERIFY(!written.contains(line.toUtf8()));
}

void TestAgentProcess::successSurvivesKill()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    const QString owner = seed::addOwner(agent, QStringLiteral("Durable"));
    const QString pet = seed::addPet(agent, owner);
    QCOMPARE(AgentProcess::code(
                 agent.command(QStringLiteral("addGlucose"), seed::reading(pet, "123", "2024-05-01T08:00:00+09:00"))),
        QString());
    agent.kill();
    QVERIFY(agent.start(agent.dbPath()));
    const QJsonObject owners = agent.command(QStringLiteral("getOwnerslist"), {});
    QCOMPARE(owners.value("owner0").toObject().value("owner_name").toString(), QStringLiteral("Durable"));
    QCOMPARE(seed::column(agent.command(QStringLiteral("getLogbook1"), seed::allData(pet)), "glucose_data"),
        QStringList { QStringLiteral("123") });
}

void TestAgentProcess::terminationClosesCleanly()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    QVERIFY(!seed::addOwner(agent).isEmpty());
    agent.process()->terminate();
    QVERIFY(agent.waitForEnd(2000));
    QCOMPARE(agent.process()->exitCode(), 0);
    QCOMPARE(QFileInfo(agent.dbPath() + QStringLiteral("-journal")).size(), qint64(0));
}

void TestAgentProcess::defaultDatabaseInUserDataFolder()
{
    if (QFileInfo::exists(QStringLiteral("/var/lib/kanoro")))
        QSKIP("this machine has a shared Kanoro folder");
    QTemporaryDir data;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    process.setProcessEnvironment(env);
    const int port = AgentProcess::freePort();
    process.start(
        TestPaths::binary(QStringLiteral("kanoro_agent")), { QStringLiteral("--port"), QString::number(port) });
    QVERIFY(process.waitForStarted(3000));
    const QString expected = data.filePath(QStringLiteral("Kanoro/kanoro.sqlite"));
    QNetworkAccessManager manager;
    QString dbpath;
    for (int attempt = 0; attempt < 100 && dbpath.isEmpty(); ++attempt) {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("X-Kanoro-Key", AgentProcess::keyIn(data.filePath(QStringLiteral("Kanoro")), port));
        QNetworkReply *reply = manager.post(request, R"({"ver":"1.0","cmd":"getAgentinfo"})");
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(1000);
        dbpath
            = QJsonDocument::fromJson(reply->readAll()).object().value("agent").toObject().value("dbpath").toString();
        delete reply;
        if (dbpath.isEmpty())
            QTest::qWait(20);
    }
    QCOMPARE(dbpath, expected);
    process.terminate();
    QVERIFY(process.waitForFinished(2000));
}

void TestAgentProcess::envelopeRefusals_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("code");
    QTest::newRow("not json") << QByteArray("hello") << "re003";
    QTest::newRow("empty body") << QByteArray() << "re003";
    QTest::newRow("array") << QByteArray("[1,2]") << "re003";
    QTest::newRow("truncated") << QByteArray(R"({"ver":"1.0","cmd":"getOwnerslist")") << "re003";
    QTest::newRow("no ver") << QByteArray(R"({"cmd":"getOwnerslist","data":[]})") << "re002";
    QTest::newRow("other ver") << QByteArray(R"({"ver":"2.0","cmd":"getOwnerslist","data":[]})") << "re002";
    QTest::newRow("ver as number") << QByteArray(R"({"ver":1.0,"cmd":"getOwnerslist","data":[]})") << "re002";
    QTest::newRow("unknown cmd") << QByteArray(R"({"ver":"1.0","cmd":"dropTables","data":[]})") << "re001";
    QTest::newRow("no cmd") << QByteArray(R"({"ver":"1.0","data":[]})") << "re001";
    QTest::newRow("data not array") << QByteArray(R"({"ver":"1.0","cmd":"getPetinfo","data":{}})") << "re003";
    QTest::newRow("data of strings") << QByteArray(R"({"ver":"1.0","cmd":"getPetinfo","data":["1"]})") << "re003";
    QTest::newRow("snd ignored") << QByteArray(R"({"ver":"1.0","cmd":"getOwnerslist","data":[],"snd":"10.0.0.1"})")
                                 << "";
    QTest::newRow("no data") << QByteArray(R"({"ver":"1.0","cmd":"initTestschedule"})") << "";
    QTest::newRow("malformed id") << QByteArray(R"({"ver":"1.0","cmd":"getLogbook1","data":[{"pet_idx":"01"}]})")
                                  << "re003";
    QTest::newRow("sql in id") << QByteArray(R"({"ver":"1.0","cmd":"getLogbook1","data":[{"pet_idx":"1 OR 1=1"}]})")
                               << "re003";
}

void TestAgentProcess::envelopeRefusals()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, code);
    if (!m_shared.isRunning())
        QVERIFY(m_shared.start());
    const AgentProcess::RawReply r = m_shared.post(body);
    QVERIFY(r.ok);
    QCOMPARE(r.status, 200);
    const QJsonObject reply = QJsonDocument::fromJson(r.body).object();
    QCOMPARE(AgentProcess::code(reply), code);
}

void TestAgentProcess::oversizedBodyRefused()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    // Valid JSON padded with blanks past 64 MiB: refused by its size alone.
    QByteArray body = R"({"ver":"1.0","cmd":"getOwnerslist","data":[]})";
    body.append(QByteArray(64 * 1024 * 1024 + 1 - body.size(), ' '));
    const AgentProcess::RawReply r = agent.post(body);
    QVERIFY(r.ok);
    QCOMPARE(r.status, 200);
    QCOMPARE(AgentProcess::code(QJsonDocument::fromJson(r.body).object()), QStringLiteral("re003"));
    QCOMPARE(AgentProcess::code(agent.command(QStringLiteral("getOwnerslist"), {})), QString());
}

// A refusal given before the body is read reaches a client that sends its
// whole body before it reads, also where the body takes seconds to arrive
// (a busy machine, a large body): as long as it arrives about as fast as a
// body must.
void TestAgentProcess::refusalReachesAClientStillSending()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(sock >= 0);
    const auto closeSocket = qScopeGuard([sock] { ::close(sock); });
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(agent.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::connect(sock, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    const QByteArray head = "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(agent.port())
        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(64 * 1024 * 1024 + 1) + "\r\n"
        + agent.keyHeader() + "Connection: close\r\n\r\n";
    QCOMPARE(::send(sock, head.constData(), size_t(head.size()), MSG_NOSIGNAL), ssize_t(head.size()));
    // 4 MiB in three seconds: a client slowed down, still faster than a body
    // must arrive. Paced by the clock, so that a busy machine does not
    // stretch it further.
    const QByteArray chunk(64 * 1024, ' ');
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 64; ++i) {
        const qint64 due = i * 47;
        if (clock.elapsed() < due)
            QThread::msleep(quint64(due - clock.elapsed()));
        QCOMPARE(::send(sock, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL), ssize_t(chunk.size()));
    }
    QByteArray answer;
    char buffer[4096];
    pollfd p { sock, POLLIN, 0 };
    while (::poll(&p, 1, 10000) > 0) {
        const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        answer.append(buffer, int(n));
    }
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
    QCOMPARE(AgentProcess::code(AgentProcess::replyOf(answer)), QStringLiteral("re003"));
}

void TestAgentProcess::otherMethodsAnswerWithCode()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    QNetworkAccessManager manager;
    QNetworkRequest request(agent.url());
    request.setRawHeader("X-Kanoro-Key", agent.key());
    QNetworkReply *reply = manager.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(5000));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QCOMPARE(AgentProcess::code(QJsonDocument::fromJson(reply->readAll()).object()), QStringLiteral("re001"));
    delete reply;
}

// Connections that come while the agent cannot take them (a busy machine;
// here it is stopped) wait for it in the system's queue: none is dropped to
// be called again seconds later, and each is answered once it goes on.
void TestAgentProcess::connectionsQueueWhileTheAgentIsHeld()
{
    AgentProcess agent;
    agent.setOwnProcessGroup(true);
    QVERIFY(agent.start());
    const pid_t pid = pid_t(agent.process()->processId());
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    auto resume = qScopeGuard([pid] { ::kill(pid, SIGCONT); });
    const QByteArray owners = agent.requestBytes(R"({"ver":"1.0","cmd":"getOwnerslist","data":[{}]})");
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 16; ++i) { // twice the workers kept ready
        clients.push_back(std::make_unique<QTcpSocket>());
        clients.back()->connectToHost(QHostAddress::LocalHost, quint16(agent.port()));
        QVERIFY2(clients.back()->waitForConnected(5000), qPrintable(QStringLiteral("connection %1").arg(i + 1)));
        clients.back()->write(owners);
        QVERIFY(clients.back()->waitForBytesWritten(5000));
    }
    resume.dismiss();
    QCOMPARE(::kill(pid, SIGCONT), 0);
    for (const auto &client : clients)
        QCOMPARE(AgentProcess::code(AgentProcess::replyOf(AgentProcess::readAnswer(*client, 30000))), QString());
}

void TestAgentProcess::concurrentRequests()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    const QString pet = seed::addPet(agent, seed::addOwner(agent));
    // Several clients at once, each with its own connections, mixing writes and
    // reads as print preparation and a download do.
    const int clients = 8, perClient = 10;
    QList<QNetworkAccessManager *> managers;
    QList<QNetworkReply *> replies;
    for (int c = 0; c < clients; ++c) {
        auto *m = new QNetworkAccessManager(this);
        managers << m;
        for (int i = 0; i < perClient; ++i) {
            QJsonObject cmd { { "ver", "1.0" } };
            if (i % 2 == 0) {
                cmd.insert("cmd", "addGlucose");
                const QString time = QStringLiteral("2024-06-%1T%2:00:00+09:00")
                                         .arg(c + 1, 2, 10, QLatin1Char('0'))
                                         .arg(i, 2, 10, QLatin1Char('0'));
                cmd.insert("data", QJsonArray { seed::reading(pet, "150", time) });
            } else {
                cmd.insert("cmd", "getLogbook2");
                cmd.insert("data", QJsonArray { seed::allData(pet) });
            }
            QNetworkRequest request(agent.url());
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            request.setRawHeader("X-Kanoro-Key", agent.key());
            replies << m->post(request, QJsonDocument(cmd).toJson(QJsonDocument::Compact));
        }
    }
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        if (std::all_of(replies.begin(), replies.end(), [](QNetworkReply *r) { return r->isFinished(); }))
            break;
        QTest::qWait(10);
    }
    for (QNetworkReply *r : replies) {
        QVERIFY(r->isFinished());
        QCOMPARE(r->error(), QNetworkReply::NoError);
        const QString code = AgentProcess::code(QJsonDocument::fromJson(r->readAll()).object());
        QVERIFY2(code.isEmpty() || code == QLatin1String("glb80"), qPrintable(code));
    }
    qDeleteAll(managers);
    const QJsonObject all = agent.command(QStringLiteral("getLogbook1"), seed::allData(pet));
    QCOMPARE(seed::readings(all).size(), clients * perClient / 2);
}

void TestAgentProcess::answersOnIpv6Loopback()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHostIPv6, quint16(agent.port()));
    if (!socket.waitForConnected(2000))
        QSKIP("IPv6 loopback not available here");
    const QByteArray body = R"({"ver":"1.0","cmd":"initTestschedule"})";
    socket.write("POST / HTTP/1.1\r\nHost: [::1]:" + QByteArray::number(agent.port())
        + "\r\nContent-Type: application/json\r\n" + agent.keyHeader()
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    QByteArray answer;
    while (socket.waitForReadyRead(2000))
        answer += socket.readAll();
    QVERIFY2(answer.contains("\"07:00\""), answer.constData());
}

void TestAgentProcess::agentInfo()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    const QJsonObject info = agent.command(QJsonObject { { "ver", "1.0" }, { "cmd", "getAgentinfo" } });
    QCOMPARE(AgentProcess::code(info), QString());
    QCOMPARE(info.value("agent").toObject().value("dbpath").toString(), agent.dbPath());
    QCOMPARE(QFileInfo(info.value("agent").toObject().value("workingpath").toString()).canonicalFilePath(),
        QFileInfo(agent.folder()).canonicalFilePath());
}

void TestAgentProcess::baseDatabaseHasSchemaAndNoData()
{
    const QString base = TestPaths::binary(QStringLiteral("kanoro.sqlite"));
    QVERIFY(QFileInfo::exists(base));
    // Every new user's first start copies it: nobody but its maker writes it,
    // whatever the umask it was made with.
    QCOMPARE(QFile::permissions(base) & 0x7777,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup
            | QFile::ReadOther);
    QTemporaryDir made;
    const QString fresh = made.filePath(QStringLiteral("base.sqlite"));
    QProcess maker;
    maker.setProcessChannelMode(QProcess::ForwardedChannels);
    const mode_t mask = ::umask(0);
    maker.start(TestPaths::binary(QStringLiteral("kanoro_agent")), { QStringLiteral("--make-base"), fresh });
    const bool finished = maker.waitForFinished(20000);
    ::umask(mask);
    QVERIFY(finished && maker.exitCode() == 0);
    struct stat info { };
    QVERIFY(::stat(QFile::encodeName(fresh).constData(), &info) == 0);
    QCOMPARE(int(info.st_mode & 07777), 0644);
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("kanoro.sqlite"));
    QVERIFY(QFile::copy(base, copy));
    AgentProcess agent;
    QVERIFY(agent.start(copy));
    const QJsonObject owners = agent.command(QStringLiteral("getOwnerslist"), {});
    QCOMPARE(AgentProcess::code(owners), QString());
    QCOMPARE(owners.value("owner").toObject().value("count").toString(), QStringLiteral("0"));
    QVERIFY(!seed::addOwner(agent).isEmpty());
}

QTEST_GUILESS_MAIN(TestAgentProcess)
#include "tst_agent_process.moc"
