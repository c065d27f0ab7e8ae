// The mail hand-over against the real xdg-mime and xdg-email, with the desktop's
// handler table, PATH and display pinned to a temporary folder and recording
// stand-ins for the mail clients.

#include "platform/SendMail.h"

#include <QtTest>

class tst_SendMail : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString record() const { return path("record.txt"); }

    void write(const QString &relative, const QByteArray &content, bool executable = false)
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }

    // A client stand-in that writes its arguments, one a line, once it ran.
    void writeRecorder(const QString &name)
    {
        const QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + record().toUtf8() + ".part\"\n"
                                  "mv \"" + record().toUtf8() + ".part\" \"" + record().toUtf8() + "\"\n";
        write("bin/" + name, script, true);
    }

    void setHandler(const QString &desktopId, const QByteArray &exec)
    {
        write("config/mimeapps.list",
              "[Default Applications]\nx-scheme-handler/mailto=" + desktopId.toUtf8() + "\n");
        write("data/applications/" + desktopId,
              "[Desktop Entry]\nType=Application\nName=Mail\nExec=" + exec + "\n");
    }

    QStringList recorded()
    {
        QFile file(record());
        if (!file.open(QIODevice::ReadOnly))
            return QStringList();
        QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    QString attachment() const { return path("out/Rex, 'the' dog.pdf"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", path("config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", path("sysconfig").toUtf8());
        qputenv("XDG_DATA_HOME", path("data").toUtf8());
        qputenv("XDG_DATA_DIRS", path("sysdata").toUtf8());
        qputenv("HOME", path("home").toUtf8());
        qputenv("PATH", path("bin").toUtf8() + ":/usr/bin:/bin");
        qputenv("DISPLAY", ":99");
        for (const char *name : { "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                  "MATE_DESKTOP_SESSION_ID", "WAYLAND_DISPLAY", "BROWSER" })
            qunsetenv(name);
        QDir().mkpath(path("home"));
        write("out/Rex, 'the' dog.pdf", "%PDF-1.4\n");
        writeRecorder("thunderbird");
        writeRecorder("othermail");
    }

    void init()
    {
        QFile::remove(record());
        QFile::remove(path("config/mimeapps.list"));
    }

    void splitsExecLines_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("plain") << "thunderbird %u" << QStringList { "thunderbird", "%u" };
        QTest::newRow("quoted program") << "\"/opt/my mail/mail\" -a %U" << QStringList { "/opt/my mail/mail", "-a", "%U" };
        QTest::newRow("escaped quote") << "mail \"say \\\"hi\\\"\"" << QStringList { "mail", "say \"hi\"" };
        QTest::newRow("empty quoted") << "mail \"\" x" << QStringList { "mail", "", "x" };
        QTest::newRow("blanks") << "  mail   x " << QStringList { "mail", "x" };
    }

    void splitsExecLines()
    {
        QFETCH(QString, exec);
        QFETCH(QStringList, parts);
        QCOMPARE(SendMail::splitExecLine(exec), parts);
    }

    void composeArgumentKeepsThePathInOneValue()
    {
        QCOMPARE(SendMail::thunderbirdComposeArgument("/tmp/a b/Rex, 'x'.pdf"),
                 QStringLiteral("attachment='file:///tmp/a%20b/Rex%2C%20%27x%27.pdf'"));
    }

    void noHandlerStartsNothing()
    {
        QCOMPARE(SendMail::defaultMailHandler(), QString());
        QCOMPARE(SendMail::sendMail(QString(), attachment()), SendMail::NoMailClient);
        QTest::qWait(300);
        QVERIFY(!QFile::exists(record()));
    }

    void thunderbirdGetsTheAttachmentOnItsCommandLine()
    {
        setHandler("thunderbird.desktop", "thunderbird -osint %u");
        QCOMPARE(SendMail::defaultMailHandler(), QStringLiteral("thunderbird.desktop"));
        QCOMPARE(SendMail::handlerCommand("thunderbird.desktop"), (QStringList { "thunderbird", "-osint" }));
        QCOMPARE(SendMail::sendMail(QString(), attachment()), SendMail::MailClientStarted);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record()), 10000);
        QCOMPARE(recorded(), (QStringList { "-compose", SendMail::thunderbirdComposeArgument(attachment()) }));
    }

    void otherClientsGoThroughXdgEmail()
    {
        setHandler("othermail.desktop", path("bin/othermail").toUtf8() + " %u");
        QCOMPARE(SendMail::sendMail(QString(), attachment()), SendMail::MailClientStarted);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record()), 10000);
        const QStringList arguments = recorded();
        QCOMPARE(arguments.size(), 1);
        QVERIFY2(arguments.first().startsWith("mailto:"), qPrintable(arguments.first()));
        QVERIFY2(arguments.first().contains("attach="), qPrintable(arguments.first()));
        QVERIFY2(QUrl::fromPercentEncoding(arguments.first().toUtf8()).contains(attachment()), qPrintable(arguments.first()));
    }

    // xdg-mime passes over a handler whose program is gone.
    void aHandlerWithoutItsProgramIsNoClient()
    {
        setHandler("thunderbird.desktop", path("bin/missing/thunderbird").toUtf8() + " %u");
        QCOMPARE(SendMail::sendMail(QString(), attachment()), SendMail::NoMailClient);
    }

    void aClientThatCannotStartIsReported()
    {
        write("broken/thunderbird", "#!/nonexistent/interpreter\n", true);
        setHandler("thunderbird.desktop", path("broken/thunderbird").toUtf8() + " %u");
        QCOMPARE(SendMail::sendMail(QString(), attachment()), SendMail::MailClientNotLaunched);
        QTest::qWait(300);
        QVERIFY(!QFile::exists(record()));
    }
};

QTEST_GUILESS_MAIN(tst_SendMail)
#include "tst_sendmail.moc"
