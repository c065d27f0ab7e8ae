// The real program as a process: single instance and start-up, offscreen.

#include "AgentProcess.h"
#include "CutOffWrite.h"
#include "DatabaseWriter.h"
#include "ForeignListener.h"
#include "OtherAccount.h"
#include "TestPaths.h"
#include "TimeWaitPort.h"
#include "TinyHttpServer.h"
#include "app/Single_Application.h"
#include "platform/SingleInstanceKey.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTcpServer>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray kShown = "main window shown MainView true";

// Whether this process may take another account and make a mount namespace
// of its own (where a test puts a hosts file of its own).
bool privateMountsWork()
{
    return ::geteuid() == 0
        && QProcess::execute(QStringLiteral("unshare"), { QStringLiteral("--mount"), QStringLiteral("true") }) == 0;
}

bool processRuns(qint64 pid)
{
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() || line.at(close + 2) != 'Z';
}

void chownTree(const QString &path, uid_t uid, gid_t gid)
{
    ::chown(QFile::encodeName(path).constData(), uid, gid);
    QDirIterator it(
        path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        ::lchown(QFile::encodeName(it.next()).constData(), uid, gid);
}

int modeOf(const QString &path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A machine-wide folder as an administrator makes it for a group: the sticky
// bit, and the base database the group may write. Empty when it cannot be made.
QString groupFolderWithDatabase(const QTemporaryDir &machine, gid_t group)
{
    const QString folder = machine.filePath("kanoro");
    const QByteArray db = QFile::encodeName(folder + "/kanoro.sqlite");
    const bool made = ::chmod(QFile::encodeName(machine.path()).constData(), 0755) == 0 && QDir().mkpath(folder)
        && ::chown(QFile::encodeName(folder).constData(), 0, group) == 0
        && ::chmod(QFile::encodeName(folder).constData(), 01770) == 0
        && QFile::copy(TestPaths::binary("kanoro.sqlite"), QFile::decodeName(db))
        && ::chown(db.constData(), 0, group) == 0 && ::chmod(db.constData(), 0660) == 0;
    return made ? folder : QString();
}
} // namespace

// A copy of the program in a folder of its own, so the Settings.ini and base
// database beside it are the test's, with its own temp folder for the
// single-instance block and its own data folders.
class ProgramCopy {
public:
    ProgramCopy()
    {
        QDir root(m_dir.path());
        root.mkpath("program");
        root.mkpath("tmp");
        root.mkpath("data");
        QFile::copy(TestPaths::binary("kanoro"), program());
        QFile::setPermissions(program(), QFile::permissions(TestPaths::binary("kanoro")));
    }

    // A stopped program leaves its block behind like a crashed one; its key
    // file goes with the folder, so clear the block while it can be found.
    // Programs a failed check left running are ended first, and the agent
    // they started.
    ~ProgramCopy()
    {
        for (QProcess *process : qAsConst(m_started)) {
            if (process && process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
        if (m_withAgent)
            stopAgent();
        const QByteArray savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_dir.filePath("tmp").toLocal8Bit());
        SingleInstanceKey::clearAbandonedBlock(SingleInstanceKey::userKey("Kanoro"), Single_Application::kBlockSize);
        qputenv("TMPDIR", savedTmp);
    }

    QString folder() const { return m_dir.filePath("program"); }
    QString program() const { return m_dir.filePath("program/kanoro"); }
    QString sharedFolder() const { return m_dir.filePath("data/Kanoro"); }

    // The agent program and the base database beside the copy, as installed.
    void withAgent()
    {
        m_withAgent = true;
        for (const QString name : { "kanoro_agent", "kanoro.sqlite" }) {
            QFile::copy(TestPaths::binary(name), folder() + "/" + name);
            QFile::setPermissions(folder() + "/" + name, QFile::permissions(TestPaths::binary(name)));
        }
    }
    QUrl agentUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(agentPort)); }
    // The folder that holds the database the program uses.
    QString dataFolder() const { return machineFolder.isEmpty() ? sharedFolder() : machineFolder; }
    // What the agent the program started wrote beside its database.
    QByteArray agentKey() const { return AgentProcess::keyIn(dataFolder(), agentPort); }
    // Runs the program (and so its agent) as another account: the copy's
    // folders become that account's, but for the program folder when it is
    // to stay the superuser's, as an installed program's does.
    void runAs(uid_t uid, gid_t gid, bool programFolderStaysRoots = false)
    {
        m_uid = uid;
        m_gid = gid;
        m_memberOf = -1;
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        chownTree(m_dir.path(), uid, gid);
        if (programFolderStaysRoots)
            chownTree(folder(), 0, 0);
    }
    // The same for an account with a group of its own that is a member of
    // another (a clinic's) besides.
    void runAsMemberOf(uid_t uid, gid_t gid, gid_t memberOf)
    {
        runAs(uid, gid);
        m_memberOf = memberOf;
    }
    // The settings of that account when it may not write the program folder.
    QString ownSettingsFile() const { return m_dir.filePath(".config/Kanoro/Settings.ini"); }
    AgentProcess::RawReply post(const QByteArray &body, int timeoutMs = 30000) const
    {
        return AgentProcess::postTo(agentUrl(), body, timeoutMs, agentKey());
    }
    // The program started the agent detached and does not end it on a
    // signal: ask it to exit and wait until its port is free.
    void stopAgent() const
    {
        post(R"({"ver":"1.0","cmd":"exitKanoro"})", 3000);
        waitForAgentGone();
    }
    void waitForAgentGone() const
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000 && post(R"({"ver":"1.0","cmd":"getAgentinfo"})", 500).status != 0)
            QThread::msleep(50);
    }

    void settings(const QVariantHash &keys) const
    {
        QSettings file(folder() + "/Settings.ini", QSettings::IniFormat);
        file.setIniCodec("UTF-8");
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            file.setValue(it.key(), it.value());
    }

    QProcess *start(QObject *owner) const
    {
        auto *process = new OtherAccountProcess(m_uid, m_gid, umask, owner);
        process->setMemberOf(m_memberOf);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TMPDIR", m_dir.filePath("tmp"));
        env.insert("XDG_DATA_HOME", m_dir.filePath("data"));
        env.insert(
            "KANORO_MACHINE_DATA_DIR", machineFolder.isEmpty() ? m_dir.filePath("no-machine-folder") : machineFolder);
        if (m_uid >= 0) {
            env.insert("HOME", m_dir.path());
            env.remove("XDG_RUNTIME_DIR");
            env.remove("XDG_CONFIG_HOME");
        }
        env.remove("KANORO_CONFIG_DIR");
        // The local agent's port is the copy's own: never one another test
        // (or a real agent) holds.
        env.insert("KANORO_AGENT_PORT", QString::number(agentPort));
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::MergedChannels);
        if (hostsFile.isEmpty()) {
            process->start(program(), QStringList());
        } else {
            // In a mount namespace of its own, where this hosts file stands
            // in for the machine's.
            process->start(QStringLiteral("unshare"),
                { QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                    QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("mount --bind \"$0\" /etc/hosts && exec \"$1\""), hostsFile, program() });
        }
        m_started << process;
        return process;
    }

    int agentPort = AgentProcess::quietPort();
    // The program's umask; -1 for this process's own.
    int umask = -1;
    // The machine-wide folder the program finds; none when empty.
    QString machineFolder;
    // A hosts file the program sees in place of the machine's; none when empty.
    QString hostsFile;

private:
    long long m_uid = -1;
    long long m_gid = -1;
    long long m_memberOf = -1;
    QTemporaryDir m_dir;
    mutable QList<QPointer<QProcess>> m_started;
    bool m_withAgent = false;
};

class tst_Processes : public QObject {
    Q_OBJECT

    QVariantHash noAgent { { "database_location", "external" }, { "database_url_0", "http://127.0.0.1:9/" } };

    static QByteArray waitForOutput(QProcess *process, const QByteArray &text, int ms = 20000)
    {
        QByteArray output;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms && !output.contains(text) && process->state() != QProcess::NotRunning) {
            process->waitForReadyRead(100);
            output += process->readAll();
        }
        output += process->readAll();
        return output;
    }

    // The same while a stand-in of this process answers the program: read
    // without blocking this event loop.
    static QByteArray waitForOutputServing(QProcess *process, const QByteArray &text, int ms)
    {
        QByteArray output;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms && !output.contains(text) && process->state() != QProcess::NotRunning) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            process->waitForReadyRead(20);
            output += process->readAll();
        }
        return output;
    }

    // Asks the program to end, as a session's end does; it shuts down in
    // order, its single-instance block with it. Whether it did is returned.
    static bool stop(QProcess *process)
    {
        process->terminate();
        if (process->waitForFinished(15000))
            return process->exitStatus() == QProcess::NormalExit;
        process->kill();
        process->waitForFinished(5000);
        return false;
    }

private slots:
    void initTestCase() { QVERIFY(QFile::exists(TestPaths::binary("kanoro"))); }

    void secondStartEndsAndACrashFreesTheGuard()
    {
        ProgramCopy copy;
        copy.settings(noAgent);
        QProcess *first = copy.start(this);
        const QByteArray firstOutput = waitForOutput(first, kShown);
        QVERIFY2(firstOutput.contains(kShown), firstOutput.constData());

        QProcess *second = copy.start(this);
        QVERIFY(second->waitForFinished(20000));
        const QByteArray secondOutput = second->readAll();
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QVERIFY2(secondOutput.split('\n').contains("Kanoro is already running"), secondOutput.constData());
        QVERIFY(!secondOutput.contains("main window"));

        ::kill(pid_t(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished(5000));

        QProcess *third = copy.start(this);
        const QByteArray thirdOutput = waitForOutput(third, kShown);
        QVERIFY2(thirdOutput.contains(kShown), thirdOutput.constData());

        // The guard still sees a live instance after the recovery.
        QProcess *fourth = copy.start(this);
        QVERIFY(fourth->waitForFinished(20000));
        QVERIFY(fourth->readAll().contains("Kanoro is already running"));
        stop(third);
    }

    void startUpPreparesTheDatabaseOnce_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("table");
        QTest::newRow("Korean") << "ko_KR"
                                << ":/linguist_ko_KR.qm";
        QTest::newRow("Brazilian falls back to English") << "pt_BR"
                                                         << ":/linguist_en_US.qm";
    }
    void startUpPreparesTheDatabaseOnce()
    {
        QFETCH(QString, language);
        QFETCH(QString, table);
        ProgramCopy copy;
        QVariantHash keys = noAgent;
        keys.insert("language_type", language);
        copy.settings(keys);
        {
            QFile base(copy.folder() + "/kanoro.sqlite");
            QVERIFY(base.open(QIODevice::WriteOnly));
            base.write("base");
        }
        QProcess *run = copy.start(this);
        QByteArray output = waitForOutput(run, kShown);
        const bool ended = stop(run);
        output += run->readAll();
        QVERIFY2(output.contains(kShown), output.constData());
        QVERIFY2(ended, output.constData());
        QVERIFY(output.contains(QString("translation table \"%1\"").arg(table).toUtf8()));
        QVERIFY(output.contains(("appDataLocation: " + copy.sharedFolder()).toUtf8()));
        QVERIFY(output.contains("2. base database copied : "));
        QFile copied(copy.sharedFolder() + "/kanoro.sqlite");
        QVERIFY(copied.open(QIODevice::ReadWrite));
        QCOMPARE(copied.readAll(), QByteArray("base"));
        copied.write(" and the user's data");
        copied.close();

        run = copy.start(this);
        output = waitForOutput(run, kShown);
        stop(run);
        QVERIFY2(output.contains("1. app database exists : "), output.constData());
        QVERIFY(!output.contains("2. base database copied"));
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), QByteArray("base and the user's data"));
    }

    void missingAgentProgramDoesNotStopStartUp()
    {
        ProgramCopy copy;
        copy.settings({ { "database_location", "local" } });
        QFile base(copy.folder() + "/kanoro.sqlite");
        QVERIFY(base.open(QIODevice::WriteOnly));
        base.close();
        QProcess *run = copy.start(this);
        const QByteArray output = waitForOutput(run, "data service");
        stop(run);
        QVERIFY(output.contains("no agent program at"));
        QVERIFY2(output.contains("data service AgentStartupCheck::ProgramMissing"), output.constData());
        // The agent would start on the copied database, not race the copy.
        QVERIFY(output.indexOf("2. base database copied") >= 0);
        QVERIFY(output.indexOf("2. base database copied") < output.indexOf("no agent program at"));
        QVERIFY2(output.contains(kShown), output.constData());
        // Every line of ours carries the time, the function and the line number.
        QRegularExpression shape(R"(^\[\d\d:\d\d\.\d\d\d int qMain\(int, char\*\*\) \d+\] main window shown)",
            QRegularExpression::MultilineOption);
        QVERIFY(shape.match(QString::fromUtf8(output)).hasMatch());
    }

    // Settings.ini gone after an earlier start: the next start says the
    // settings were reset, naming the file; a first start says nothing.
    void lostSettingsAreToldAtStart()
    {
        ProgramCopy copy;
        copy.settings(noAgent);
        {
            QFile base(copy.folder() + "/kanoro.sqlite");
            QVERIFY(base.open(QIODevice::WriteOnly));
        }
        const QByteArray told = "settings reset at start: The settings were lost or could not be read, so the "
                                "defaults are in use. Please check them on the Settings page. (File: "
            + copy.folder().toUtf8() + "/Settings.ini)";
        QProcess *run = copy.start(this);
        QByteArray output = waitForOutput(run, kShown);
        QVERIFY2(stop(run), output.constData());
        output += run->readAll();
        QVERIFY2(output.contains(kShown), output.constData());
        QVERIFY2(!output.contains("settings reset"), output.constData());

        QVERIFY(QFile::remove(copy.folder() + "/Settings.ini"));
        run = copy.start(this);
        output = waitForOutput(run, told);
        stop(run);
        QVERIFY2(output.contains(told), output.constData());
    }

    // A second user whose program folder is the superuser's, as an installed
    // program's is: its settings are its own, starting from the program
    // folder's display choices (never its agent), and no start says they were
    // lost until its own file goes; that is told once, naming the file and
    // what the new one took from the program folder's. The program folder's
    // file is left as it was.
    void secondUserIsToldOnlyOfTheirOwnLostSettings()
    {
        if (::geteuid() != 0)
            QSKIP("runs the program as another account: needs the superuser");
        ProgramCopy copy;
        QVariantHash keys = noAgent;
        keys.insert("language_type", "en_US");
        keys.insert("date_format", "dd/MM/yyyy");
        copy.settings(keys);
        const QByteArray programFile = readFile(copy.folder() + "/Settings.ini");
        copy.runAs(61005, 61005, true);
        const QByteArray told = "settings reset at start: The settings were lost, so new ones were made: the "
                                "language, glucose unit, date and time formats and glucose targets were taken from "
            + copy.folder().toUtf8()
            + "/Settings.ini, and the export folder and the data service are at their defaults. Please check them "
              "on the Settings page. (File: "
            + copy.ownSettingsFile().toUtf8() + ")";
        // The first start, the next, one after the file went, and the next.
        for (const bool gone : { false, false, true, false }) {
            if (gone)
                QVERIFY(QFile::remove(copy.ownSettingsFile()));
            QProcess *run = copy.start(this);
            QByteArray output = waitForOutput(run, kShown);
            QVERIFY2(stop(run), output.constData());
            output += run->readAll();
            QVERIFY2(output.contains(kShown), output.constData());
            QVERIFY2(output.contains("settings reset") == gone, output.constData());
            if (gone)
                QVERIFY2(output.contains(told), output.constData());
            const QByteArray own = readFile(copy.ownSettingsFile());
            QVERIFY2(own.contains("date_format=dd/MM/yyyy") && own.contains("database_location=local")
                    && !own.contains("database_url_0"),
                own.constData());
        }
        QCOMPARE(readFile(copy.folder() + "/Settings.ini"), programFile);
    }

    // A new member's first start in a machine-wide folder that holds another
    // member's database: nothing of this user's was lost, so nothing is said,
    // whether the member may write the program folder or not.
    void newMemberOfASharedFolderIsToldOfNoLoss_data()
    {
        QTest::addColumn<bool>("programFolderTheirs");
        QTest::newRow("program folder the member's") << true;
        QTest::newRow("program folder the superuser's") << false;
    }
    void newMemberOfASharedFolderIsToldOfNoLoss()
    {
        QFETCH(bool, programFolderTheirs);
        if (::geteuid() != 0)
            QSKIP("runs the program as another account: needs the superuser");
        const gid_t clinic = 61000;
        QTemporaryDir machine;
        const QString folder = groupFolderWithDatabase(machine, clinic);
        QVERIFY(!folder.isEmpty());
        const QString db = folder + "/kanoro.sqlite";

        ProgramCopy copy;
        copy.machineFolder = folder;
        copy.runAs(61007, clinic, !programFolderTheirs);
        QProcess *run = copy.start(this);
        QByteArray output = waitForOutput(run, kShown);
        QVERIFY2(stop(run), output.constData());
        output += run->readAll();
        QVERIFY2(output.contains(kShown), output.constData());
        QVERIFY2(output.contains("1. app database exists : " + db.toUtf8()), output.constData());
        QVERIFY2(!output.contains("settings reset"), output.constData());
        QVERIFY(QFile::exists(programFolderTheirs ? copy.folder() + "/Settings.ini" : copy.ownSettingsFile()));
    }

    // Another program answers on the agent's port: the user is told so, and
    // the owner list it sent is not taken for an empty database.
    void portTakenByAnotherProgramIsTold()
    {
        ProgramCopy copy;
        copy.withAgent();
        TinyHttpServer other;
        other.answer = "<html><body>Printer status</body></html>";
        copy.agentPort = QUrl(other.url()).port();
        copy.settings({ { "database_location", "local" } });
        QProcess *run = copy.start(this);
        const QByteArray output = waitForOutputServing(run, "data service", 30000);
        stop(run);
        QVERIFY2(output.contains("data service AgentStartupCheck::PortTaken"), output.constData());
        QVERIFY(output.contains(QString("port %1 is used by another program").arg(copy.agentPort).toUtf8()));
        QVERIFY(!other.requests.isEmpty());
    }

    // An agent of the same account on another data folder holds the port of
    // ours: the user is told so, and nothing of that database is
    // read or written, whether our folder holds no key yet or the key of our
    // own earlier agent.
    void anotherAgentOnThePortIsNotUsed_data()
    {
        QTest::addColumn<bool>("earlierStart");
        QTest::newRow("first start") << false;
        QTest::newRow("after an earlier start") << true;
    }
    void anotherAgentOnThePortIsNotUsed()
    {
        QFETCH(bool, earlierStart);
        ProgramCopy copy;
        copy.withAgent();
        copy.settings({ { "database_location", "local" }, { "language_type", "en_US" } });
        if (earlierStart) {
            QProcess *run = copy.start(this);
            const QByteArray output = waitForOutput(run, "data service", 40000);
            QVERIFY2(output.contains("data service AgentStartupCheck::Running"), output.constData());
            stop(run);
            copy.stopAgent();
            QVERIFY(!copy.agentKey().isEmpty());
        }
        // Declared after the copy: it goes first, before the copy asks the
        // agent it started to exit.
        AgentProcess other;
        other.setPort(copy.agentPort);
        QVERIFY(other.start());
        const QByteArray owner
            = R"({"ver":"1.0","cmd":"addOwnerinfo","data":[{"owner_idx":"","owner_name":"Kennel of B"}]})";
        QVERIFY(other.post(owner).ok);
        const QByteArray otherKey = other.key();

        QProcess *run = copy.start(this);
        const QByteArray output = waitForOutput(run, "data service", 40000);
        // Time for the owner list the main window asks for at start.
        QTest::qWait(1000);
        stop(run);
        // The agent there is of the user's own account: told as such, never as another user's.
        QVERIFY2(output.contains("data service AgentStartupCheck::OwnAgentRefusesKey"), output.constData());
        QVERIFY2(output.contains(QString("port %1 is held by another Kanoro data service of your own account")
                                     .arg(copy.agentPort)
                                     .toUtf8())
                && !output.contains("another user's"),
            output.constData());
        QVERIFY(!output.contains("Kennel of B"));
        QVERIFY(!output.contains(otherKey));
        // Every request of the program was refused; none was carried out.
        QVERIFY(other.isRunning());
        QCOMPARE(other.key(), otherKey);
        const QJsonObject owners = other.command(QStringLiteral("getOwnerslist"), {});
        QCOMPARE(owners.value("owner").toObject().value("count").toString(), QStringLiteral("1"));
        QFile log(other.folder() + "/kanoro_agent.log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray lines = log.readAll();
        QVERIFY2(lines.contains("refused: no key or another key"), lines.constData());
        QVERIFY(!lines.contains("exitKanoro"));
    }

    // A connection that used the agent's port as its own end (as an outgoing
    // connection of another program may, in the range the system gives them)
    // holds it for a minute after it closed: the agent cannot take it and
    // says so, and the user is told the port is taken and what helps, not
    // that the service did not start.
    void portHeldByAnEarlierConnectionIsToldAsTaken()
    {
        ProgramCopy copy;
        copy.withAgent();
        copy.settings({ { "database_location", "local" }, { "language_type", "en_US" } });
        QVERIFY(TimeWaitPort::leave(copy.agentPort));
        QProcess *run = copy.start(this);
        const QByteArray output = waitForOutput(run, "data service", 40000);
        QVERIFY(stop(run));
        QVERIFY2(output.contains(QString("kanoro_agent: port %1 on 127.0.0.1 is taken").arg(copy.agentPort).toUtf8())
                && output.contains("the agent found its port"),
            output.constData());
        QVERIFY2(output.contains("data service AgentStartupCheck::PortTaken"), output.constData());
        QVERIFY2(output.contains(QString("port %1 is used by another program, or still held by a connection")
                                     .arg(copy.agentPort)
                                     .toUtf8())
                && output.contains("KANORO_AGENT_PORT to one below 32768"),
            output.constData());
        QVERIFY(!output.contains("did not start"));
    }

    // After an upgrade, an agent of the earlier version of the same account
    // still holds the port (earlier versions left one whenever Kanoro ended by
    // a signal), and its key file holds its key alone. The new Kanoro is served
    // by it rather than locked out, and asks it to exit at close.
    void olderAgentOfTheSameAccountIsServedAndStopped()
    {
        ProgramCopy copy;
        copy.withAgent();
        copy.settings({ { "database_location", "local" }, { "language_type", "en_US" } });
        const QByteArray key(64, 'e');
        QVERIFY(QDir().mkpath(copy.sharedFolder()));
        {
            QFile file(copy.sharedFolder() + "/agent.key");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(key + '\n');
        }
        // Stands in for the older agent: answers as an agent, with its key only.
        TinyHttpServer older(quint16(copy.agentPort));
        QVERIFY(older.isListening());
        older.requiredKey = key;
        const QJsonObject answer { { "return", QJsonObject { { "code", "" } } },
            { "agent", QJsonObject { { "dbpath", copy.sharedFolder() + "/kanoro.sqlite" } } },
            { "owner", QJsonObject { { "count", "0" } } } };
        older.handler = [answer](const QJsonObject &) { return QJsonDocument(answer).toJson(QJsonDocument::Compact); };
        QProcess *run = copy.start(this);
        const QByteArray output = waitForOutputServing(run, "data service", 40000);
        QVERIFY2(output.contains("data service AgentStartupCheck::Running"), output.constData());
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(older.requests.cbegin(), older.requests.cend(),
                                     [](const TinyHttpServer::Request &r) {
                                         return r.command().value("cmd").toString() == "getOwnerslist";
                                     }),
            20000);
        run->terminate();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 15000 && run->state() != QProcess::NotRunning) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            run->waitForFinished(20);
        }
        QCOMPARE(run->exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(older.requests.cbegin(), older.requests.cend(),
                                     [&key](const TinyHttpServer::Request &r) {
                                         return r.command().value("cmd").toString() == "exitKanoro"
                                             && r.header("X-Kanoro-Key") == key;
                                     }),
            5000);
        for (const TinyHttpServer::Request &request : qAsConst(older.requests))
            QCOMPARE(request.header("X-Kanoro-Key"), key);
    }

    // Another account listens first at the agent's port, on the IPv6
    // loopback that "localhost" also names in a stock hosts file, or at
    // 127.0.0.1: nothing of ours reaches it, neither the key nor a request
    // nor the exit request, and the user is told the port is taken.
    void otherAccountOnThePortGetsNothing_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("::1") << "::1";
        QTest::newRow("127.0.0.1") << "127.0.0.1";
    }
    void otherAccountOnThePortGetsNothing()
    {
        QFETCH(QString, address);
        if (!privateMountsWork())
            QSKIP("needs the superuser, for another account and a hosts file of its own");
        ProgramCopy copy;
        copy.withAgent();
        copy.settings({ { "database_location", "local" }, { "language_type", "en_US" } });
        // A stock Debian hosts file: "localhost" names both loopbacks.
        const QString hosts = copy.folder() + "/hosts";
        {
            QFile file(hosts);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("::1\tlocalhost ip6-localhost ip6-loopback\n127.0.0.1\tlocalhost\n");
        }
        copy.hostsFile = hosts;
        ForeignListener other;
        if (!other.start(address, copy.agentPort, 65534, 65534))
            QSKIP("this address cannot be listened on here");
        QProcess *run = copy.start(this);
        const QByteArray output = waitForOutput(run, "data service", 40000);
        // The owner list the main window asks for at start has had its time.
        QTRY_VERIFY_WITH_TIMEOUT(QByteArray(output + run->readAll()).contains("request not sent"), 20000);
        QVERIFY2(stop(run), output.constData());
        QVERIFY2(output.contains("data service AgentStartupCheck::OtherAccountOnPort"), output.constData());
        QVERIFY2(
            output.contains(
                QString("port %1 is used by another user's Kanoro or another program").arg(copy.agentPort).toUtf8())
                && output.contains("KANORO_AGENT_PORT"),
            output.constData());
        QVERIFY(!output.contains("Foreign Kennel"));
        QCOMPARE(other.connections(), 0);
        QCOMPARE(other.received(), QByteArray());
    }

    // A group's folder with the sticky bit, the machine-wide folder or one
    // behind each member's own link: the agent of one member has ended and
    // left its key file. The next member's Kanoro works on the same records;
    // only a key file the group may not read and write (as an earlier
    // version left it, also where its owner then let the group write it
    // alone) stops it, and then it says so, naming the file where the links
    // lead, and what helps, rather than calling a sound database damaged or
    // the agent just started another one of this account's.
    void nextMemberOfASharedFolder_data()
    {
        QTest::addColumn<bool>("throughLinks");
        QTest::addColumn<int>("keyMode"); // -1: as the agent left it
        for (const bool throughLinks : { false, true }) {
            const char *place = throughLinks ? "behind each member's link" : "machine-wide";
            QTest::addRow("%s, key file as the agent left it", place) << throughLinks << -1;
            QTest::addRow("%s, key file only its owner may write", place) << throughLinks << 0644;
            QTest::addRow("%s, key file its owner's alone", place) << throughLinks << 0600;
            QTest::addRow("%s, key file the group may write but not read", place) << throughLinks << 0620;
        }
    }
    void nextMemberOfASharedFolder()
    {
        QFETCH(bool, throughLinks);
        QFETCH(int, keyMode);
        if (::geteuid() != 0)
            QSKIP("runs the program as other accounts: needs the superuser");
        SKIP_WHERE_CLOSED_TO_OTHER_ACCOUNTS();
        const gid_t clinic = 61000;
        QTemporaryDir machine;
        const QString folder = groupFolderWithDatabase(machine, clinic);
        QVERIFY(!folder.isEmpty());

        ProgramCopy copy;
        copy.withAgent();
        copy.settings({ { "database_location", "local" }, { "language_type", "en_US" } });
        if (throughLinks) {
            QVERIFY(QDir().mkpath(QFileInfo(copy.sharedFolder()).path()));
            QVERIFY(QFile::link(folder, copy.sharedFolder()));
        } else {
            copy.machineFolder = folder;
        }
        {
            // The first member, through a link of the first member's own.
            const QString share = machine.filePath("first/.local/share");
            QVERIFY(QDir().mkpath(share) && QFile::link(folder, share + "/Kanoro"));
            chownTree(machine.filePath("first"), 61001, clinic);
            AgentProcess first;
            first.setAccount(61001, clinic);
            first.setPort(copy.agentPort);
            first.setEnvironment("XDG_DATA_HOME", share);
            first.setEnvironment("KANORO_MACHINE_DATA_DIR", throughLinks ? machine.filePath("none") : folder);
            QVERIFY(first.start(throughLinks ? share + "/Kanoro/kanoro.sqlite" : folder + "/kanoro.sqlite"));
            QVERIFY(
                first
                    .post(
                        R"({"ver":"1.0","cmd":"addOwnerinfo","data":[{"owner_idx":"","owner_name":"Kennel of the first"}]})")
                    .ok);
            first.stop();
        }
        const QString keyFile = folder + "/agent.key";
        if (keyMode >= 0)
            QVERIFY(::chmod(QFile::encodeName(keyFile).constData(), mode_t(keyMode)) == 0);
        copy.runAs(61002, clinic);
        QProcess *run = copy.start(this);
        const QByteArray output = waitForOutput(run, "data service", 40000);
        if (keyMode < 0) {
            QVERIFY2(output.contains("data service AgentStartupCheck::Running"), output.constData());
            const AgentProcess::RawReply owners = copy.post(R"({"ver":"1.0","cmd":"getOwnerslist","data":[]})");
            QVERIFY2(owners.body.contains("Kennel of the first"), owners.body.constData());
        } else {
            QVERIFY2(output.contains("data service AgentStartupCheck::KeyNotWritten"), output.constData());
            QVERIFY2(output.contains(("cannot write its key file " + keyFile + ": the account 61001 made it").toUtf8()),
                output.constData());
            // Where the group may not read it either, letting it write alone
            // would not help.
            if (!(keyMode & S_IRGRP))
                QVERIFY2(output.contains("(chmod g+rw)"), output.constData());
            QVERIFY(!output.contains("damaged"));
        }
        QVERIFY(stop(run));
        copy.waitForAgentGone();
    }

    // Two members of a clinic run Kanoro at once, each with the data folder a
    // link of their own to the clinic group's folder (2770, or 3770 with the
    // sticky bit), each account with a group of its own besides: each
    // program finds its own data service running, every save of either is
    // stored and seen by the other while the agents look at their key file
    // again and again, and what Kanoro made there (the database the first
    // copied in, its journal, the key file with a line for each, the log) is
    // the group's and closed to others.
    void membersThroughTheirLinksAtOnce_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::newRow("2770") << 02770;
        QTest::newRow("3770, the sticky bit") << 03770;
    }
    void membersThroughTheirLinksAtOnce()
    {
        QFETCH(int, folderMode);
        if (::geteuid() != 0)
            QSKIP("runs the program as two accounts: needs the superuser");
        SKIP_WHERE_CLOSED_TO_OTHER_ACCOUNTS();
        const gid_t clinic = 61000;
        QTemporaryDir place;
        const QString shared = place.filePath("clinic/Kanoro");
        QVERIFY(::chmod(QFile::encodeName(place.path()).constData(), 0755) == 0 && QDir().mkpath(shared));
        QVERIFY(::chown(QFile::encodeName(shared).constData(), 0, clinic) == 0
            && ::chmod(QFile::encodeName(shared).constData(), mode_t(folderMode)) == 0);
        ProgramCopy copies[2];
        QProcess *runs[2] = {};
        for (int i = 0; i < 2; ++i) {
            ProgramCopy &copy = copies[i];
            copy.withAgent();
            copy.settings({ { "database_location", "local" }, { "language_type", "en_US" } });
            QVERIFY(QDir().mkpath(QFileInfo(copy.sharedFolder()).path()));
            QVERIFY(QFile::link(shared, copy.sharedFolder()));
            copy.runAsMemberOf(uid_t(61001 + i), gid_t(61001 + i), clinic);
        }
        // One after the other: the first copies the base database in.
        for (int i = 0; i < 2; ++i) {
            runs[i] = copies[i].start(this);
            const QByteArray output = waitForOutput(runs[i], "data service", 40000);
            QVERIFY2(output.contains("data service AgentStartupCheck::Running"), output.constData());
        }

        // A line of the key file taken away, or the file made the other's
        // alone, would refuse the next request: saves of both go on while
        // each agent looks at the file a few times (once a second).
        QStringList saved;
        QElapsedTimer clock;
        clock.start();
        for (int round = 0; round < 3 || clock.elapsed() < 3500; ++round) {
            for (int i = 0; i < 2; ++i) {
                const QString name = QString("Kennel %1 of member %2").arg(round).arg(i);
                const AgentProcess::RawReply reply = copies[i].post(
                    QString(R"({"ver":"1.0","cmd":"addOwnerinfo","data":[{"owner_idx":"","owner_name":"%1"}]})")
                        .arg(name)
                        .toUtf8());
                const QJsonObject answer = QJsonDocument::fromJson(reply.body).object();
                QVERIFY2(reply.status == 200 && answer.value("return").toObject().value("code").toString().isEmpty()
                        && !answer.value("owner").toObject().value("owner_idx").toString().isEmpty(),
                    qPrintable(name + ": " + QString::number(reply.status) + " " + reply.body));
                saved << name;
            }
        }
        for (ProgramCopy &copy : copies) {
            const AgentProcess::RawReply owners = copy.post(R"({"ver":"1.0","cmd":"getOwnerslist","data":[]})");
            for (const QString &name : qAsConst(saved))
                QVERIFY2(owners.body.contains(name.toUtf8()), qPrintable(name + " not in " + owners.body));
        }
        const QString key = shared + "/agent.key";
        QStringList lines = QString::fromLatin1(readFile(key)).split('\n', Qt::SkipEmptyParts);
        for (QString &line : lines)
            line = line.section(' ', 1);
        lines.sort();
        QStringList expected { QString("%1 61001").arg(copies[0].agentPort),
            QString("%1 61002").arg(copies[1].agentPort) };
        expected.sort();
        QCOMPARE(lines, expected);
        for (QProcess *run : runs)
            QVERIFY(stop(run));
        for (ProgramCopy &copy : copies)
            copy.waitForAgentGone();
        for (const QString name : { "kanoro.sqlite", "kanoro.sqlite-journal", "agent.key", "kanoro_agent.log" }) {
            struct stat info { };
            QVERIFY2(::stat(QFile::encodeName(shared + "/" + name).constData(), &info) == 0, qPrintable(name));
            QVERIFY2((info.st_mode & 07777) == 0660 && info.st_gid == clinic,
                qPrintable(QString("%1: %2, group %3").arg(name).arg(info.st_mode & 07777, 0, 8).arg(info.st_gid)));
        }
        QCOMPARE(modeOf(shared), folderMode);
    }

    // A journal of a save cut off in another database file lies beside the
    // database (a backup or another file was put in place after the crash):
    // the agent does not play it onto this file, moves it aside and keeps it,
    // and the user is told once where it lies, whenever the agent does it: at
    // start, or in the same run once a port that was taken at start is free
    // and the agent starts then.
    void journalOfAnotherFileIsToldWhenSetAside_data()
    {
        QTest::addColumn<bool>("portTakenAtStart");
        QTest::newRow("at start") << false;
        QTest::newRow("by the agent started once the taken port is free") << true;
    }
    void journalOfAnotherFileIsToldWhenSetAside()
    {
        QFETCH(bool, portTakenAtStart);
        ProgramCopy copy;
        copy.withAgent();
        copy.settings({ { "database_location", "local" }, { "language_type", "en_US" } });
        QProcess *run = copy.start(this);
        QByteArray output = waitForOutput(run, "data service", 40000);
        QVERIFY2(output.contains("data service AgentStartupCheck::Running"), output.constData());
        const QString db = copy.sharedFolder() + "/kanoro.sqlite";
        QVERIFY(copy.post(R"({"ver":"1.0","cmd":"addOwnerinfo","data":[{"owner_idx":"","owner_name":"Ann Lee"}]})").ok);
        QVERIFY(stop(run));
        copy.waitForAgentGone();
        // The journal another database's crash left, as it would lie beside
        // this file had that file been replaced by this one.
        QTemporaryDir elsewhere;
        AgentProcess other;
        QVERIFY(other.start(elsewhere.filePath("kanoro.sqlite")));
        QVERIFY(other.command("addOwnerinfo", { { "owner_idx", "" }, { "owner_name", "Other" } })
                    .value("owner")
                    .isObject());
        other.stop();
        QVERIFY(cutOffWrite(other.dbPath()).journalLeft);
        QFile::remove(db + "-journal");
        QVERIFY(QFile::copy(other.dbPath() + "-journal", db + "-journal"));

        QTcpServer holder;
        if (portTakenAtStart)
            QVERIFY(holder.listen(QHostAddress::LocalHost, quint16(copy.agentPort)));
        run = copy.start(this);
        if (portTakenAtStart) {
            output = waitForOutput(run, "data service", 40000);
            QVERIFY2(output.contains("data service AgentStartupCheck::PortTaken"), output.constData());
            QVERIFY2(!output.contains("were set aside"), output.constData());
            holder.close();
        }
        output += waitForOutput(run, "were set aside", 60000);
        QVERIFY2(output.contains(("set aside: (\"" + db + "-journal.not-for-this-file-").toUtf8()), output.constData());
        QVERIFY(copy.post(R"({"ver":"1.0","cmd":"getOwnerslist","data":[]})").body.contains("Ann Lee"));
        QVERIFY(stop(run));
        copy.waitForAgentGone();
        QCOMPARE(QDir(copy.sharedFolder()).entryList({ "kanoro.sqlite-journal.not-for-this-file-*" }).size(), 1);

        // Said once.
        run = copy.start(this);
        output = waitForOutput(run, "data service", 40000);
        output += waitForOutput(run, "no such line", 1500);
        QVERIFY2(output.contains("data service AgentStartupCheck::Running"), output.constData());
        QVERIFY2(!output.contains("were set aside"), output.constData());
        QVERIFY(stop(run));
        copy.waitForAgentGone();
    }

    // Ended as a closed terminal or a log-out ends it, Kanoro tells its agent
    // to exit as its close button does; killed, it cannot, and the agent ends
    // by itself. Either way no agent is left holding the port.
    void noAgentLeftBehind_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGKILL") << int(SIGKILL);
    }
    void noAgentLeftBehind()
    {
        QFETCH(int, signal);
        ProgramCopy copy;
        copy.withAgent();
        copy.settings({ { "database_location", "local" }, { "language_type", "en_US" } });
        QProcess *run = copy.start(this);
        const QByteArray output = waitForOutput(run, "data service", 40000);
        QVERIFY2(output.contains("data service AgentStartupCheck::Running"), output.constData());
        const QRegularExpressionMatch pid = QRegularExpression("started, pid (\\d+)").match(QString::fromUtf8(output));
        QVERIFY2(pid.hasMatch(), output.constData());
        const qint64 agent = pid.captured(1).toLongLong();
        QVERIFY(::kill(pid_t(run->processId()), signal) == 0);
        QVERIFY(run->waitForFinished(15000));
        if (signal != SIGKILL) {
            QCOMPARE(run->exitStatus(), QProcess::NormalExit);
            QCOMPARE(run->exitCode(), 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!processRuns(agent), 60000);
        const QByteArray log = readFile(copy.sharedFolder() + "/kanoro_agent.log");
        QVERIFY2(log.contains(signal == SIGKILL ? "the program that started the agent has ended" : "exitKanoro"),
            log.constData());
        QVERIFY(log.contains("agent exits"));
    }

    // An external agent whose key the settings lack refuses every request:
    // Kanoro says so at start, naming the setting, rather than show an empty
    // window. A settings file that holds the key is the user's alone.
    void externalAgentKeyIsAskedFor_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::newRow("no key") << false;
        QTest::newRow("its key") << true;
    }
    void externalAgentKeyIsAskedFor()
    {
        QFETCH(bool, withKey);
        AgentProcess agent;
        QVERIFY(agent.start());
        ProgramCopy copy;
        QVariantHash keys { { "database_location", "external" }, { "database_url_0", agent.url().toString() },
            { "language_type", "en_US" } };
        if (withKey)
            keys.insert("database_url_key_0", QString::fromLatin1(agent.key()));
        copy.settings(keys);
        QVERIFY(QFile::setPermissions(copy.folder() + "/Settings.ini",
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        QProcess *run = copy.start(this);
        const QByteArray output = waitForOutput(run, withKey ? QByteArray(kShown) : QByteArray("data service"), 40000);
        QVERIFY(stop(run));
        if (withKey) {
            QVERIFY2(!output.contains("data service"), output.constData());
            QCOMPARE(modeOf(copy.folder() + "/Settings.ini"), 0600);
        } else {
            QVERIFY2(output.contains("data service AgentStartupCheck::ExternalKeyRefused"), output.constData());
            QVERIFY2(
                output.contains(("The data service at " + agent.url().toString() + " refused Kanoro's key").toUtf8())
                    && output.contains("database_url_key_0"),
                output.constData());
        }
        QVERIFY(agent.isRunning());
    }

    // A database file the agent cannot open is told at start, naming the
    // file (or the folder the agent may not write its key in), rather than
    // shown as a clinic without owners; the file is left as it was.
    void unusableDatabaseIsTold_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QString>("named"); // "database" or "folder"
        QTest::newRow("random bytes") << "damaged" << QByteArray("DatabaseDamaged") << "database";
        QTest::newRow("folder cannot be made") << "blocked" << QByteArray("DatabaseNotCreated") << "database";
        QTest::newRow("folder without write permission") << "read-only" << QByteArray("FolderNotWritable") << "folder";
    }
    void unusableDatabaseIsTold()
    {
        QFETCH(QString, fault);
        QFETCH(QByteArray, state);
        QFETCH(QString, named);
        ProgramCopy copy;
        copy.withAgent();
        copy.settings({ { "database_location", "local" }, { "language_type", "en_US" } });
        const QString db = copy.sharedFolder() + "/kanoro.sqlite";
        QByteArray before;
        if (fault == "damaged") {
            QDir().mkpath(copy.sharedFolder());
            for (int i = 0; i < 16 * 1024; ++i)
                before += char(QRandomGenerator::global()->bounded(256));
            QFile file(db);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        } else if (fault == "blocked") {
            // Something else has the folder's name.
            QFile file(copy.sharedFolder());
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QDir().mkpath(copy.sharedFolder());
            // Permissions do not stop the superuser: the program runs as
            // another account then.
            if (::geteuid() == 0)
                copy.runAs(61008, 61008);
            QVERIFY(QFile::setPermissions(copy.sharedFolder(), QFile::ReadOwner | QFile::ExeOwner));
        }
        QProcess *run = copy.start(this);
        const QByteArray output = waitForOutput(run, "data service", 40000);
        stop(run);
        QFile::setPermissions(copy.sharedFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(output.contains("data service AgentStartupCheck::" + state), output.constData());
        const QString told
            = named == "database" ? "database " + db : "cannot write in the folder " + copy.sharedFolder();
        QVERIFY2(output.contains(told.toUtf8()), output.constData());
        if (fault == "damaged")
            QCOMPARE(readFile(db), before);
        else
            QVERIFY(!QFileInfo::exists(db));
    }

    // The user's own data folder holds medical records: after the first start
    // and after a restart that finds them opened up, the folder is 0700 and
    // every file in it 0600, whatever the umask.
    void dataFolderIsTheUsersAlone_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("umask 022") << 022;
        QTest::newRow("umask 002") << 002;
    }
    void dataFolderIsTheUsersAlone()
    {
        QFETCH(int, mask);
        ProgramCopy copy;
        copy.withAgent();
        copy.umask = mask;
        copy.settings({ { "database_location", "local" } });
        const QString folder = copy.sharedFolder();
        const QString db = folder + "/kanoro.sqlite";
        const QStringList files { db, db + "-journal", folder + "/kanoro_agent.log" };
        const QString rotated = folder + "/kanoro_agent.log.1";

        QProcess *run = copy.start(this);
        QByteArray output = waitForOutput(run, "data service", 40000);
        QVERIFY2(output.contains("data service AgentStartupCheck::Running"), output.constData());
        QCOMPARE(modeOf(folder), 0700);
        for (const QString &path : files)
            QVERIFY2(modeOf(path) == 0600, qPrintable(QString("%1: %2").arg(path).arg(modeOf(path), 0, 8)));
        const QByteArray add = R"({"ver":"1.0","cmd":"addOwnerinfo","data":[{"owner_idx":"","owner_name":"Kept"}]})";
        QVERIFY(copy.post(add).ok);
        // The agent ends abruptly, its side files in place (the program, told
        // to end, would have it exit cleanly); then everything is opened up,
        // as an older Kanoro or a looser umask left it.
        const QRegularExpressionMatch pid = QRegularExpression("started, pid (\\d+)").match(QString::fromUtf8(output));
        QVERIFY2(pid.hasMatch(), output.constData());
        QCOMPARE(::kill(pid_t(pid.captured(1).toLongLong()), SIGKILL), 0);
        copy.waitForAgentGone();
        stop(run);
        {
            QFile file(rotated);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        for (const QString &path : files + QStringList { rotated })
            QVERIFY2(::chmod(QFile::encodeName(path).constData(), 0664) == 0, qPrintable(path));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0775) == 0);

        run = copy.start(this);
        output = waitForOutput(run, "data service", 40000);
        QVERIFY2(output.contains("data service AgentStartupCheck::Running"), output.constData());
        QCOMPARE(modeOf(folder), 0700);
        for (const QString &path : files + QStringList { rotated })
            QVERIFY2(modeOf(path) == 0600, qPrintable(QString("%1: %2").arg(path).arg(modeOf(path), 0, 8)));
        const AgentProcess::RawReply owners = copy.post(R"({"ver":"1.0","cmd":"getOwnerslist","data":[]})");
        QVERIFY2(owners.body.contains("\"owner_name\":\"Kept\""), owners.body.constData());
        stop(run);
    }
};

QTEST_GUILESS_MAIN(tst_Processes)
#include "tst_processes.moc"
