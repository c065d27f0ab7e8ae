// The settings of a second user of one build: the program folder is the
// superuser's, as an installed program's is, and the settings code and its
// page run as another account (usersettings_probe).

#include "AgentProcess.h"
#include "OtherAccount.h"

#include <QSettings>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
// process on one file shares what it holds in memory.
QString storedIn(const QString &file, const QString &key)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.ini"));
    QFile::copy(file, copy);
    QSettings settings(copy, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    return settings.value(key).toString();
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
        env.insert(QStringLiteral("KANORO_AGENT_PORT"), QString::number(AgentProcess::quietPort()));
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

private:
    QTemporaryDir m_dir;
};

class tst_UserSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QSKIP("runs the settings as another account: needs the superuser");
        QVERIFY(QFile::exists(QCoreApplication::applicationDirPath() + "/usersettings_probe"));
    }

    // The first start of an account that may not write the program folder:
    // its settings go to its own configuration folder, starting from the
    // program folder's values where it may read them, else from the
    // defaults; nothing is said to be lost, and the program folder's file is
    // left as it was. A file with an agent's key is the user's alone.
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
                keys.insert("database_url_key_0", QString(64, QLatin1Char('c')));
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
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        if (withKey)
            QCOMPARE(QFile::permissions(expectedFile) & others, QFile::Permissions());
        QCOMPARE(readFile(user.programSettings()), programFile);
        QCOMPARE(QFile::exists(user.programSettings()), programMode >= 0);
        if (configDir)
            QVERIFY(!QFile::exists(user.ownSettings()));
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
