// The set-up script's start, by the accounts that run it: root installs, an
// account with sudo installs through it, and an account without sudo is told
// what setting up needs before anything is done. The script runs on a PATH of
// stand-ins that record what they were asked, so nothing is installed.

#include "OtherAccount.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The account "nobody" of Debian.
constexpr long long kNobody = 65534;
} // namespace

class TestSetupScript : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void startByAccount_data();
    void startByAccount();

private:
    // A stand-in that writes its name and arguments into the record and fails
    // (as an installation that went wrong), so the script ends there.
    void writeStandIn(const QString &name);
    QString record() const { return m_dir.filePath(QStringLiteral("record/calls")); }

    QTemporaryDir m_dir;
};

void TestSetupScript::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Whoever runs it may read the copy, and the stand-ins write their record.
    QVERIFY(QFile::setPermissions(
        m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("record")));
    QVERIFY(::chmod(QFile::encodeName(m_dir.filePath(QStringLiteral("record"))).constData(), 0777) == 0);
    QVERIFY(QFile::copy(QStringLiteral(KANORO_SOURCE_DIR "/kanoro.sh"), m_dir.filePath(QStringLiteral("kanoro.sh"))));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("sudo-bin")));
    // The tools the script uses before it installs anything.
    for (const QString &tool : { QStringLiteral("dirname"), QStringLiteral("id"), QStringLiteral("nproc") }) {
        const QString real = QStandardPaths::findExecutable(tool);
        QVERIFY2(!real.isEmpty(), qPrintable(tool));
        for (const char *bin : { "bin", "sudo-bin" })
            QVERIFY(QFile::link(real, m_dir.filePath(QLatin1String(bin) + QLatin1Char('/') + tool)));
    }
    writeStandIn(QStringLiteral("bin/apt-get"));
    writeStandIn(QStringLiteral("sudo-bin/apt-get"));
    writeStandIn(QStringLiteral("sudo-bin/sudo"));
}

void TestSetupScript::writeStandIn(const QString &name)
{
    QFile file(m_dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\necho \"${0##*/} $*\" >> '" + QFile::encodeName(record()) + "'\nexit 3\n");
    file.close();
    QVERIFY(::chmod(QFile::encodeName(file.fileName()).constData(), 0755) == 0);
}

void TestSetupScript::startByAccount_data()
{
    QTest::addColumn<bool>("asRoot");
    QTest::addColumn<QString>("path"); // the folder of stand-ins on the PATH
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("calls"); // what the stand-ins were asked
    QTest::addColumn<QString>("said"); // in what the script wrote to its error output
    // apt waits up to ten minutes for the automatic updates of a fresh machine.
    QTest::newRow("root installs") << true << "bin" << 3 << "apt-get -o DPkg::Lock::Timeout=600 update\n" << QString();
    QTest::newRow("an account installs through sudo")
        << false << "sudo-bin" << 3 << "sudo apt-get -o DPkg::Lock::Timeout=600 update\n"
        << QString();
    QTest::newRow("an account without sudo is told first")
        << false << "bin" << 1 << QString() << "setting up Kanoro installs Debian packages, which needs root";
}

void TestSetupScript::startByAccount()
{
    QFETCH(bool, asRoot);
    QFETCH(QString, path);
    QFETCH(int, exitCode);
    QFETCH(QString, calls);
    QFETCH(QString, said);
    const bool root = ::geteuid() == 0;
    if (asRoot != root && !root)
        QSKIP("runs as root only");
    QFile::remove(record());
    OtherAccountProcess script(asRoot || !root ? -1 : kNobody, asRoot || !root ? -1 : kNobody);
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), m_dir.filePath(path));
    env.insert(QStringLiteral("HOME"), m_dir.path());
    script.setProcessEnvironment(env);
    script.setWorkingDirectory(m_dir.path());
    script.start(QStringLiteral("/bin/bash"), { m_dir.filePath(QStringLiteral("kanoro.sh")), QStringLiteral("run") });
    QVERIFY(script.waitForFinished(30000));
    const QString errors = QString::fromUtf8(script.readAllStandardError());
    QCOMPARE(script.exitStatus(), QProcess::NormalExit);
    QVERIFY2(script.exitCode() == exitCode, qPrintable(errors));
    QFile recorded(record());
    QString asked = recorded.open(QIODevice::ReadOnly) ? QString::fromUtf8(recorded.readAll()) : QString();
    // What is left of the ten minutes when apt starts: a second may have
    // passed since the script began.
    asked.replace(QRegularExpression(QStringLiteral("Timeout=59[0-9]\\b")), QStringLiteral("Timeout=600"));
    QCOMPARE(asked, calls);
    if (!said.isEmpty()) {
        QVERIFY2(errors.contains(said), qPrintable(errors));
        // Nothing but that: the script stopped before its first step.
        QVERIFY2(!errors.contains(QLatin1String("not found")), qPrintable(errors));
    }
}

QTEST_GUILESS_MAIN(TestSetupScript)
#include "tst_setup_script.moc"
