// The real program as a process: single instance and start-up, offscreen.

#include "AgentProcess.h"
#include "TestPaths.h"
#include "TinyHttpServer.h"
#include "app/Single_Application.h"
#include "platform/SingleInstanceKey.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTcpServer>
#include <QtTest>
#include <csignal>

namespace {
const QByteArray kShown = "main window shown MainView true";
}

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
    // Programs a failed check left running are ended first.
    ~ProgramCopy()
    {
        for (QProcess *process : qAsConst(m_started)) {
            if (process && process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
        const QByteArray savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_dir.filePath("tmp").toLocal8Bit());
        SingleInstanceKey::clearAbandonedBlock(SingleInstanceKey::userKey("Kanoro"), Single_Application::kBlockSize);
        qputenv("TMPDIR", savedTmp);
    }

    QString folder() const { return m_dir.filePath("program"); }
    QString program() const { return m_dir.filePath("program/kanoro"); }
    QString sharedFolder() const { return m_dir.filePath("data/Kanoro"); }

    void settings(const QVariantHash &keys) const
    {
        QSettings file(folder() + "/Settings.ini", QSettings::IniFormat);
        file.setIniCodec("UTF-8");
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            file.setValue(it.key(), it.value());
    }

    QProcess *start(QObject *owner) const
    {
        auto *process = new QProcess(owner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TMPDIR", m_dir.filePath("tmp"));
        env.insert("XDG_DATA_HOME", m_dir.filePath("data"));
        env.insert("KANORO_MACHINE_DATA_DIR", m_dir.filePath("no-machine-folder"));
        env.remove("KANORO_CONFIG_DIR");
        // The local agent's port is the copy's own: never one another test
        // (or a real agent) holds.
        env.insert("KANORO_AGENT_PORT", QString::number(agentPort));
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(program(), QStringList());
        m_started << process;
        return process;
    }

    int agentPort = quietPort();

    // A loopback port free now and below the range the system hands out on
    // its own, so it stays free while the program starts (only a program that
    // asks for it by number could take it).
    static int quietPort()
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const int port = 20000 + int(QRandomGenerator::global()->bounded(12000));
            QTcpServer probe;
            if (probe.listen(QHostAddress::LocalHost, quint16(port)))
                return port;
        }
        return AgentProcess::freePort();
    }

private:
    QTemporaryDir m_dir;
    mutable QList<QPointer<QProcess>> m_started;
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
        const QByteArray told = "settings reset to defaults: The settings were lost or could not be read, so the "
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

    // Another program answers on the agent's port: the user is told so, and
    // the owner list it sent is not taken for an empty database.
    void portTakenByAnotherProgramIsTold()
    {
        ProgramCopy copy;
        QVERIFY(QFile::copy(TestPaths::binary("kanoro_agent"), copy.folder() + "/kanoro_agent"));
        QFile::setPermissions(copy.folder() + "/kanoro_agent", QFile::permissions(TestPaths::binary("kanoro_agent")));
        TinyHttpServer other;
        other.answer = "<html><body>Printer status</body></html>";
        copy.agentPort = QUrl(other.url()).port();
        copy.settings({ { "database_location", "local" } });
        QProcess *run = copy.start(this);
        QByteArray output;
        QElapsedTimer clock;
        clock.start();
        // The stand-in answers from this loop, so read without blocking it.
        while (clock.elapsed() < 30000 && !output.contains("data service") && run->state() != QProcess::NotRunning) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            run->waitForReadyRead(20);
            output += run->readAll();
        }
        stop(run);
        QVERIFY2(output.contains("data service AgentStartupCheck::PortTaken"), output.constData());
        QVERIFY(output.contains(QString("port %1 is used by another program").arg(copy.agentPort).toUtf8()));
        QVERIFY(!other.requests.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_Processes)
#include "tst_processes.moc"
