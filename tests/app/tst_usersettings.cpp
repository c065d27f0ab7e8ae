// The settings of a second user of one build: the program folder is the
// superuser's, as an installed program's is, and the settings code and its
// page run as another account (usersettings_probe).

#include "AgentProcess.h"
#include "OtherAccount.h"

#include <QSettings>
#include <QtTest>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kFirstUserKey(64, QLatin1Char('c'));

// A program folder's file as its first user left it: their display choices,
// which every user of the program shares ...
const QVariantHash kSharedChoices { { "language_type", "en_US" }, { "glucose_unit", "mmol/L" },
    { "date_format", "dd/MM/yyyy" }, { "time_format", "hh:mm" }, { "begin_propose", "5.0" },
    { "begin_propose_mgdl", "90" }, { "end_propose", "11.0" }, { "hypoglycemia", "3.5" }, { "hyperglycemia", "14.0" },
    { "vg_mgdl_high", "500" }, { "vg_mmol_low", "1.1" }, { "glucose_curve_standard", "180" } };
// ... and their export folder and type, external agent with its key, version
// server, and the values of the meter maintenance done under their account.
const QVariantHash kFirstUsersOwn { { "recent export path", "/home/first/Documents" }, { "recent export type", "PDF" },
    { "recent export from date", QDate(2020, 1, 1) }, { "recent export duration", "3" },
    { "database_location", "external" }, { "database_url", "http://10.0.0.7:9001/" }, { "database_url_selected", "1" },
    { "database_url_1", "http://10.0.0.7:9001/" }, { "database_url_key_1", kFirstUserKey },
    { "database_filepath", "/home/first/.local/share/Kanoro/kanoro.sqlite" }, { "settings_version", "250" },
    { "version_server_host", "updates.first.example" }, { "developer_generated_readings", "true" },
    { "q_aeskey", "first-aes" }, { "q_new_aeskey", "first-aes-2" }, { "q_apnkey", "first-apn" },
    { "q_serialnumber", "SN-FIRST" }, { "q_blename", "first meter" }, { "mcutype", "3" }, { "baudrate", "2" },
    { "currentTemperature", "21.5" }, { "u_auto_sn", "1" } };

QVariantHash provisioned()
{
    QVariantHash keys = kSharedChoices;
    for (auto it = kFirstUsersOwn.cbegin(); it != kFirstUsersOwn.cend(); ++it)
        keys.insert(it.key(), it.value());
    return keys;
}

const QVariantHash kProgramValues { { "database_location", "external" }, { "database_url_0", "http://127.0.0.1:9/" },
    { "language_type", "en_US" }, { "glucose_unit", "mg/dL" }, { "date_format", "dd/MM/yyyy" },
    { "database_filepath", "/home/first/.local/share/Kanoro/kanoro.sqlite" } };

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The value of the first line "name: value" the probe printed.
QString field(const QByteArray &output, const QString &name)
{
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(name + QStringLiteral(": ")))
            return line.mid(name.size() + 2);
    }
    return QStringLiteral("(none)");
}

// A key as the file on disk holds it, read from a copy: every QSettings of a
// process on one file shares what it holds in memory. A key not in the file
// reads as missing.
QString storedIn(const QString &file, const QString &key, const QString &missing = QString())
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.ini"));
    QFile::copy(file, copy);
    QSettings settings(copy, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    return settings.contains(key) ? settings.value(key).toString() : missing;
}

} // namespace

// A program folder only the superuser may write, with the probe in it, and the
// home of another account.
class SecondUser {
public:
    static constexpr uid_t kUid = 61011;
    static constexpr gid_t kGid = 61011;

    SecondUser()
    {
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        QDir(m_dir.path()).mkpath(QStringLiteral("program"));
        QDir(m_dir.path()).mkpath(QStringLiteral("home"));
        const QString probe = QCoreApplication::applicationDirPath() + QStringLiteral("/usersettings_probe");
        QFile::copy(probe, program());
        QFile::setPermissions(program(), QFile::permissions(probe));
        ::chmod(QFile::encodeName(programFolder()).constData(), 0755);
        ::chown(QFile::encodeName(home()).constData(), kUid, kGid);
        ::chmod(QFile::encodeName(home()).constData(), 0700);
    }

    QString programFolder() const { return m_dir.filePath(QStringLiteral("program")); }
    QString program() const { return m_dir.filePath(QStringLiteral("program/usersettings_probe")); }
    QString programSettings() const { return m_dir.filePath(QStringLiteral("program/Settings.ini")); }
    QString home() const { return m_dir.filePath(QStringLiteral("home")); }
    QString ownSettings() const { return home() + QStringLiteral("/.config/Kanoro/Settings.ini"); }

    // The program folder's Settings.ini, the superuser's, with that mode.
    void writeProgramSettings(const QVariantHash &keys, int mode) const
    {
        {
            QSettings file(programSettings(), QSettings::IniFormat);
            file.setIniCodec("UTF-8");
            for (auto it = keys.cbegin(); it != keys.cend(); ++it)
                file.setValue(it.key(), it.value());
        }
        ::chmod(QFile::encodeName(programSettings()).constData(), mode_t(mode));
    }

    // One start of the probe as the other account; its standard output.
    QByteArray run(const QStringList &args, int *exitCode = nullptr) const
    {
        OtherAccountProcess process(kUid, kGid);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        for (const char *name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "KANORO_CONFIG_DIR" })
            env.remove(QLatin1String(name));
        if (!configDir.isEmpty())
            env.insert(QStringLiteral("KANORO_CONFIG_DIR"), configDir);
        env.insert(QStringLiteral("KANORO_MACHINE_DATA_DIR"), m_dir.filePath(QStringLiteral("no-machine-folder")));
        env.insert(QStringLiteral("KANORO_AGENT_PORT"), QString::number(agentPort));
        // Messages in English, also where the language is the system's.
        env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home());
        process.start(program(), args);
        if (!process.waitForFinished(40000)) {
            process.kill();
            process.waitForFinished(5000);
        }
        const QByteArray output = process.readAllStandardOutput();
        const QByteArray log = process.readAllStandardError();
        if (exitCode)
            *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            qWarning().noquote() << log;
        return output;
    }

    // Named by KANORO_CONFIG_DIR for the probe when not empty.
    QString configDir;
    // The local agent's port in every start (no agent is there to answer).
    const int agentPort = AgentProcess::quietPort();

private:
    QTemporaryDir m_dir;
};

class tst_UserSettings : public QObject {
    Q_OBJECT

    // One first start of a second user under a program folder's file that
    // holds another user's folders, agent, key and meter values beside the
    // shared display choices; made once for the rows that read it.
    std::unique_ptr<SecondUser> m_provisioned;
    QByteArray m_provisionedOutput;
    const SecondUser &provisionedStart()
    {
        if (!m_provisioned) {
            m_provisioned = std::make_unique<SecondUser>();
            m_provisioned->writeProgramSettings(provisioned(), 0644);
            m_provisionedOutput = m_provisioned->run({});
        }
        return *m_provisioned;
    }

private slots:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QSKIP("runs the settings as another account: needs the superuser");
        QVERIFY(QFile::exists(QCoreApplication::applicationDirPath() + "/usersettings_probe"));
    }

    // The first start of an account that may not write the program folder:
    // its settings go to its own configuration folder, starting from the
    // program folder's display choices where it may read them, else from the
    // defaults; nothing is said to be lost, and the program folder's file is
    // left as it was. An agent's key there is not taken.
    // KANORO_CONFIG_DIR still names the folder when it is set.
    void firstStartOfASecondUser_data()
    {
        QTest::addColumn<int>("programMode"); // -1: no Settings.ini beside the program
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<bool>("configDir");
        QTest::addColumn<QString>("dateFormat");
        QTest::newRow("program folder's file readable") << 0644 << false << false << "dd/MM/yyyy";
        QTest::newRow("program folder's file its owner's alone") << 0600 << false << false << "yyyy-MM-dd";
        QTest::newRow("no file in the program folder") << -1 << false << false << "yyyy-MM-dd";
        QTest::newRow("readable, with an agent's key") << 0644 << true << false << "dd/MM/yyyy";
        QTest::newRow("KANORO_CONFIG_DIR set") << 0644 << false << true << "yyyy-MM-dd";
    }
    void firstStartOfASecondUser()
    {
        QFETCH(int, programMode);
        QFETCH(bool, withKey);
        QFETCH(bool, configDir);
        QFETCH(QString, dateFormat);
        SecondUser user;
        if (programMode >= 0) {
            QVariantHash keys = kProgramValues;
            if (withKey)
                keys.insert("database_url_key_0", kFirstUserKey);
            user.writeProgramSettings(keys, programMode);
        }
        const QByteArray programFile = readFile(user.programSettings());
        QString expectedFile = user.ownSettings();
        if (configDir) {
            user.configDir = user.home() + "/chosen";
            expectedFile = user.configDir + "/Settings.ini";
        }

        int exitCode = -1;
        const QByteArray output = user.run({}, &exitCode);
        QCOMPARE(exitCode, 0);
        QCOMPARE(field(output, "file"), expectedFile);
        QCOMPARE(field(output, "lost"), QString("no"));
        QCOMPARE(field(output, "date format"), dateFormat);
        QCOMPARE(storedIn(expectedFile, "date_format"), dateFormat);
        // The database path is this user's, not the one the program folder's file names.
        QCOMPARE(storedIn(expectedFile, "database_filepath"), user.home() + "/.local/share/Kanoro/kanoro.sqlite");
        if (withKey)
            QVERIFY(!readFile(expectedFile).contains(kFirstUserKey.toUtf8()));
        QCOMPARE(readFile(user.programSettings()), programFile);
        QCOMPARE(QFile::exists(user.programSettings()), programMode >= 0);
        if (configDir)
            QVERIFY(!QFile::exists(user.ownSettings()));
    }

    // A second user's own file takes the program folder's display choices
    // and nothing else: no other user's folders, agent, key or meter values;
    // what it lacks gets this user's defaults.
    void ownFileTakesDisplayChoicesOnly_data()
    {
        QTest::addColumn<QString>("key");
        // "(none)": not in the file; %1: the user's home; %2: the local agent's port
        QTest::addColumn<QString>("stored");
        QStringList shared = kSharedChoices.keys();
        shared.sort();
        for (const QString &key : qAsConst(shared))
            QTest::newRow(qPrintable(key)) << key << kSharedChoices.value(key).toString();
        // The first user's own values: in the file only as this user's
        // defaults. The export dialog's folder and type are read at the end
        // of the probe's start, so theirs are stored.
        const QHash<QString, QString> defaults { { "recent export path", "%1/Documents" },
            { "recent export type", "XLS" }, { "database_location", "local" },
            { "database_url", "http://localhost:%2/" }, { "database_filepath", "%1/.local/share/Kanoro/kanoro.sqlite" },
            { "settings_version", "100" } };
        QStringList own = kFirstUsersOwn.keys();
        own.sort();
        for (const QString &key : qAsConst(own))
            QTest::newRow(qPrintable(key)) << key << defaults.value(key, QStringLiteral("(none)"));
    }
    void ownFileTakesDisplayChoicesOnly()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        const SecondUser &user = provisionedStart();
        QCOMPARE(field(m_provisionedOutput, "file"), user.ownSettings());
        QCOMPARE(storedIn(user.ownSettings(), key, "(none)"),
            QString(stored).replace("%1", user.home()).replace("%2", QString::number(user.agentPort)));
    }

    // What that user's start then works with: the local agent, and an export
    // into their own documents folder as a workbook.
    void secondUserExportsToOwnFolderThroughOwnAgent()
    {
        const SecondUser &user = provisionedStart();
        const QByteArray &output = m_provisionedOutput;
        QCOMPARE(field(output, "lost"), QString("no"));
        QCOMPARE(field(output, "agent"), QString("http://127.0.0.1:%1/").arg(user.agentPort));
        QCOMPARE(field(output, "export folder"), user.home() + "/Documents");
        QCOMPARE(field(output, "export type"), QString("XLS"));
        QVERIFY(!readFile(user.ownSettings()).contains(kFirstUserKey.toUtf8()));
    }

    // A user's own file that is gone since their earlier start is made anew
    // from the program folder's display choices, and the start says what it
    // holds: those choices, named with their file, or the defaults when that
    // file gave none.
    void lostFileSaysWhatTheNewOneHolds_data()
    {
        QTest::addColumn<int>("programMode"); // -1: no Settings.ini beside the program
        QTest::addColumn<bool>("displayChoices");
        QTest::addColumn<bool>("taken");
        QTest::newRow("program folder's file readable") << 0644 << true << true;
        QTest::newRow("program folder's file its owner's alone") << 0600 << true << false;
        QTest::newRow("no file in the program folder") << -1 << true << false;
        QTest::newRow("only an agent and folders in it") << 0644 << false << false;
    }
    void lostFileSaysWhatTheNewOneHolds()
    {
        QFETCH(int, programMode);
        QFETCH(bool, displayChoices);
        QFETCH(bool, taken);
        SecondUser user;
        if (programMode >= 0)
            user.writeProgramSettings(displayChoices ? provisioned() : kFirstUsersOwn, programMode);
        int exitCode = -1;
        QByteArray output = user.run({}, &exitCode);
        QCOMPARE(exitCode, 0);
        QCOMPARE(field(output, "lost"), QString("no"));
        QVERIFY(QFile::remove(user.ownSettings()));

        output = user.run({}, &exitCode);
        QCOMPARE(exitCode, 0);
        QCOMPARE(field(output, "lost"), QString("yes"));
        const QString message = taken
            ? QString("The settings were lost, so new ones were made: the language, glucose unit, date and time "
                      "formats and glucose targets were taken from %1, and the export folder and the data service "
                      "are at their defaults. Please check them on the Settings page. (File: %2)")
                  .arg(user.programSettings(), user.ownSettings())
            : QString("The settings were lost or could not be read, so the defaults are in use. Please check them "
                      "on the Settings page. (File: %1)")
                  .arg(user.ownSettings());
        QCOMPARE(field(output, "reset message"), message);
        QCOMPARE(field(output, "date format"), QString(taken ? "dd/MM/yyyy" : "yyyy-MM-dd"));
        QCOMPARE(field(output, "agent"), QString("http://127.0.0.1:%1/").arg(user.agentPort));
        QCOMPARE(storedIn(user.ownSettings(), "database_url_key_1"), QString());
    }

    // The same account saves a date format and, at its next start, a new
    // language: both are kept, the language change closes Kanoro as it says,
    // and the start after it speaks the new language.
    void savedSettingsAndLanguageSurviveARestart()
    {
        SecondUser user;
        user.writeProgramSettings(kProgramValues, 0644);
        const QByteArray programFile = readFile(user.programSettings());

        int exitCode = -1;
        QByteArray output = user.run({ "date", "4" }, &exitCode);
        QCOMPARE(exitCode, 0);
        QVERIFY2(!output.contains("balloon:"), output.constData());
        QCOMPARE(field(output, "saved date format"), QString("dd-MMM-yyyy"));

        output = user.run({ "language", "2" }, &exitCode);
        QCOMPARE(field(output, "lost"), QString("no"));
        QCOMPARE(field(output, "date format"), QString("dd-MMM-yyyy"));
        QCOMPARE(field(output, "language"), QString("en_US"));
        QCOMPARE(field(output, "question"),
            QString("Kanoro will be closed so as to be applied with the new settings. Please restart Kanoro."));
        QVERIFY2(!output.contains("balloon:"), output.constData());
        QCOMPARE(field(output, "saved language"), QString("ko_KR"));
        QCOMPARE(field(output, "closed"), QString("yes"));
        QCOMPARE(exitCode, 0);

        output = user.run({}, &exitCode);
        QCOMPARE(exitCode, 0);
        QCOMPARE(field(output, "file"), user.ownSettings());
        QCOMPARE(field(output, "lost"), QString("no"));
        QCOMPARE(field(output, "language"), QString("ko_KR"));
        QCOMPARE(field(output, "translated"), QString::fromUtf8("설정 초기화"));
        QCOMPARE(readFile(user.programSettings()), programFile);
    }
};

QTEST_GUILESS_MAIN(tst_UserSettings)
#include "tst_usersettings.moc"
