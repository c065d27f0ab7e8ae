// The mail hand-over against the real xdg-mime and xdg-email, with the desktop's
// handler table, PATH and display pinned to a temporary folder and recording
// stand-ins for the mail clients. The hand-over answers from the event loop.

#include "SlowMailQuery.h"
#include "platform/SendMail.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QtTest>
#include <locale.h>

class tst_SendMail : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The desktop's wait for the mail handler as the program has it.
    int m_queryWaitInUse = 0;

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

    // The file the client was given, as the bytes of its path: from the
    // mailto URI xdg-email made, or from Thunderbird's -compose value.
    QByteArray attachedPath()
    {
        const QStringList arguments = recorded();
        const QString last = arguments.value(arguments.size() - 1);
        QString encoded;
        if (last.startsWith("attachment='file://") && last.endsWith('\''))
            encoded = last.mid(19, last.size() - 20);
        else if (last.startsWith("mailto:"))
            encoded = last.section("attach=", 1).section('&', 0, 0);
        return QByteArray::fromPercentEncoding(encoded.toLatin1());
    }
    QString release() const { return path("release"); }

    // The result of one hand-over, as the mail dialog receives it. It comes
    // by the query's and the client's waits at the latest; a slow machine may
    // take long to get there.
    static SendMail::SendMailResult handOver(const QString &file, QPointer<SendMail> *started = nullptr)
    {
        QPointer<SendMail> mail = SendMail::sendMail(QString(), file);
        if (started)
            *started = mail;
        QSignalSpy done(mail.data(), &SendMail::handedOver);
        if (!done.wait(SendMail::queryWaitMs() + SendMail::startWaitMs() + 30000) || done.size() != 1)
            return SendMail::SendMailResult(-1);
        return done.at(0).at(0).value<SendMail::SendMailResult>();
    }

    // A client that stays open, at a path under the test folder: it says so in record.txt.running, then waits
    // (at most 30 s) for the test to let it end, and records its arguments.
    void writeStayingClient(const QString &name)
    {
        const QByteArray script = "#!/bin/sh\nrecord='" + record().toUtf8() + "'\nrelease='" + release().toUtf8()
            + "'\n"
              "printf '%s\\n' \"$@\" > \"$record.running\"\n"
              "i=0\n"
              "while [ ! -e \"$release\" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n"
              "printf '%s\\n' \"$@\" > \"$record.part\"\n"
              "mv \"$record.part\" \"$record\"\n";
        write(name, script, true);
    }

    QString queryPid() const { return path("query.pid"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qRegisterMetaType<SendMail::SendMailResult>();
        m_queryWaitInUse = SendMail::queryWaitMs();
        // The rows wait for the query's answer and the client's end, whatever
        // they take: on a loaded machine xdg-email, which asks xdg-mime again,
        // takes many seconds, which must tell neither a timed-out query nor a
        // failing client as started. Rows about the waits set their own, or
        // take the program's.
        SendMail::setQueryWaitMs(120000);
        SendMail::setStartWaitMs(120000);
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
        QFile::remove(path("bin/xdg-mime"));
        QFile::remove(queryPid());
        QFile::remove(record());
        QFile::remove(record() + ".running");
        QFile::remove(release());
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
        QCOMPARE(handOver(attachment()), SendMail::NoMailClient);
        QTest::qWait(300);
        QVERIFY(!QFile::exists(record()));
    }

    void thunderbirdGetsTheAttachmentOnItsCommandLine()
    {
        setHandler("thunderbird.desktop", "thunderbird -osint %u");
        QCOMPARE(SendMail::handlerCommand("thunderbird.desktop"), (QStringList { "thunderbird", "-osint" }));
        QCOMPARE(handOver(attachment()), SendMail::MailClientStarted);
        // The result waits for the client's end.
        QVERIFY(QFile::exists(record()));
        QCOMPARE(recorded(), (QStringList { "-compose", SendMail::thunderbirdComposeArgument(attachment()) }));
    }

    void otherClientsGoThroughXdgEmail()
    {
        setHandler("othermail.desktop", path("bin/othermail").toUtf8() + " %u");
        QCOMPARE(handOver(attachment()), SendMail::MailClientStarted);
        QVERIFY(QFile::exists(record()));
        const QStringList arguments = recorded();
        QCOMPARE(arguments.size(), 1);
        QVERIFY2(arguments.first().startsWith("mailto:"), qPrintable(arguments.first()));
        QVERIFY2(arguments.first().contains("attach="), qPrintable(arguments.first()));
        QVERIFY2(QUrl::fromPercentEncoding(arguments.first().toUtf8()).contains(attachment()), qPrintable(arguments.first()));
    }

    // The client is given the PDF itself, whatever locale LANG names, or no
    // client is started and the hand-over says the file could not go.
    void attachmentReachesTheClient_data()
    {
        QTest::addColumn<bool>("thunderbird"); // else another client, through xdg-email
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QString>("name"); // the PDF's, in a folder of its own
        QTest::addColumn<bool>("carried");
        const QString korean = QString::fromUtf8("초코's Glucose_20240515093012.pdf");
        // C's character set is ASCII; the others are not installed here.
        for (const char *lang : { "ko_KR.UTF-8", "de_AT.UTF-8", "C", "C.UTF-8" }) {
            QTest::addRow("xdg-email, Korean name, LANG=%s", lang) << false << QByteArray(lang) << korean << true;
            QTest::addRow("thunderbird, Korean name, LANG=%s", lang) << true << QByteArray(lang) << korean << true;
        }
        QTest::newRow("xdg-email, umlaut")
            << false << QByteArray("de_AT.UTF-8") << QString::fromUtf8("Bär's Glucose.pdf") << true;
        QTest::newRow("xdg-email, comma, quote, percent")
            << false << QByteArray("C.UTF-8") << QStringLiteral("Rex, \"the\" 100%.pdf") << true;
        // xdg-email's shell takes a backslash for an escape and makes a line
        // break CR LF; Thunderbird is handed a URL and takes both.
        QTest::newRow("xdg-email, backslash")
            << false << QByteArray("C.UTF-8") << QStringLiteral("Rex\\cat.pdf") << false;
        QTest::newRow("xdg-email, line break")
            << false << QByteArray("C.UTF-8") << QStringLiteral("Rex\nBo.pdf") << false;
        QTest::newRow("thunderbird, backslash")
            << true << QByteArray("C.UTF-8") << QStringLiteral("Rex\\cat.pdf") << true;
        QTest::newRow("thunderbird, line break")
            << true << QByteArray("C.UTF-8") << QStringLiteral("Rex\nBo.pdf") << true;
    }
    void attachmentReachesTheClient()
    {
        QFETCH(bool, thunderbird);
        QFETCH(QByteArray, lang);
        QFETCH(QString, name);
        QFETCH(bool, carried);
        if (lang.contains('_')) {
            // Else the row passes without the fault it is about.
            locale_t installed = newlocale(LC_ALL_MASK, lang.constData(), locale_t(0));
            if (installed) {
                freelocale(installed);
                QSKIP(qPrintable(QStringLiteral("the locale %1 is installed here").arg(QString::fromLatin1(lang))));
            }
        }
        const QByteArray langBefore = qgetenv("LANG");
        qputenv("LANG", lang);
        const auto restore = qScopeGuard([langBefore] { qputenv("LANG", langBefore); });
        QTemporaryDir folder(path("out/XXXXXX"));
        QVERIFY(folder.isValid());
        const QString file = folder.filePath(name);
        write(file.mid(m_dir.path().size() + 1), "%PDF-1.4\n");
        QVERIFY(QFileInfo(file).isFile());
        if (thunderbird)
            setHandler("thunderbird.desktop", "thunderbird -osint %u");
        else
            setHandler("othermail.desktop", path("bin/othermail").toUtf8() + " %u");
        if (!carried) {
            QCOMPARE(handOver(file), SendMail::AttachmentNotCarried);
            QTest::qWait(300);
            QVERIFY(!QFile::exists(record()));
            return;
        }
        QCOMPARE(handOver(file), SendMail::MailClientStarted);
        const QFileInfo attached(QFile::decodeName(attachedPath()));
        QVERIFY2(attached.isFile(), qPrintable(recorded().join(' ')));
        QCOMPARE(attached.canonicalFilePath(), QFileInfo(file).canonicalFilePath());
    }

    // xdg-mime passes over a handler in mimeapps.list whose program is gone.
    void aHandlerWithoutItsProgramIsNoClient()
    {
        setHandler("thunderbird.desktop", path("bin/missing/thunderbird").toUtf8() + " %u");
        QCOMPARE(handOver(attachment()), SendMail::NoMailClient);
    }

    // A registered handler whose program fails, crashes or is not there: no
    // mail window opens, and that is what the hand-over says.
    void aClientThatFailsIsReported_data()
    {
        QTest::addColumn<QString>("desktopId");
        QTest::addColumn<QByteArray>("program"); // under the test folder
        QTest::addColumn<QByteArray>("script"); // empty: the program does not exist
        QTest::addColumn<bool>("announced"); // the desktop file lists the mailto type
        const QByteArray fails = "#!/bin/sh\necho failing mail >&2\nexit 1\n";
        const QByteArray crashes = "#!/bin/sh\nkill -SEGV $$\n";
        QTest::newRow("xdg-email, client exits 1")
            << "failmail.desktop" << QByteArray("bin/failmail") << fails << false;
        QTest::newRow("xdg-email, client crashes")
            << "failmail.desktop" << QByteArray("bin/failmail") << crashes << false;
        QTest::newRow("xdg-email, client missing")
            << "gonemail.desktop" << QByteArray("gone/gonemail") << QByteArray() << true;
        QTest::newRow("thunderbird exits 1")
            << "thunderbird.desktop" << QByteArray("failing/thunderbird") << fails << false;
        QTest::newRow("thunderbird crashes")
            << "thunderbird.desktop" << QByteArray("failing/thunderbird") << crashes << false;
        QTest::newRow("thunderbird cannot start") << "thunderbird.desktop" << QByteArray("failing/thunderbird")
                                                  << QByteArray("#!/nonexistent/interpreter\n") << false;
        QTest::newRow("thunderbird missing")
            << "thunderbird.desktop" << QByteArray("gone/thunderbird") << QByteArray() << true;
    }
    void aClientThatFailsIsReported()
    {
        QFETCH(QString, desktopId);
        QFETCH(QByteArray, program);
        QFETCH(QByteArray, script);
        QFETCH(bool, announced);
        if (!script.isEmpty())
            write(QString::fromUtf8(program), script, true);
        setHandler(desktopId, path(QString::fromUtf8(program)).toUtf8() + " %u");
        if (announced) {
            // Found by the type its desktop file lists, although its program is gone.
            write("data/applications/" + desktopId,
                "[Desktop Entry]\nType=Application\nName=Mail\nExec=" + path(QString::fromUtf8(program)).toUtf8()
                    + " %u\nMimeType=x-scheme-handler/mailto;\n");
        }
        const auto forget = qScopeGuard([this, desktopId] { QFile::remove(path("data/applications/" + desktopId)); });
        // Named as the handler, it is tried and fails: not "no mail client".
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(handOver(attachment()), SendMail::MailClientNotLaunched);
        QVERIFY2(clock.elapsed() < SendMail::startWaitMs(), "the failure waited for the time-out");
    }

    // A desktop slow to name the handler is waited for as long as the client
    // would be, without holding the event loop; one that does not answer in
    // that time is told as such, not as a missing client, and its query is
    // ended.
    void aSlowDesktopIsNotAMissingClient_data()
    {
        QTest::addColumn<int>("answerAfterMs"); // -1: not within the test
        QTest::addColumn<int>("queryWaitMs"); // 0: the program's own
        QTest::addColumn<int>("result");
        QTest::newRow("answers after 6 s") << 6000 << 0 << int(SendMail::MailClientStarted);
        QTest::newRow("does not answer in time") << -1 << 1000 << int(SendMail::MailHandlerQueryTimedOut);
    }
    void aSlowDesktopIsNotAMissingClient()
    {
        QFETCH(int, answerAfterMs);
        QFETCH(int, queryWaitMs);
        QFETCH(int, result);
        setHandler("thunderbird.desktop", "thunderbird -osint %u");
        QVERIFY(writeSlowMailQuery(path("bin/xdg-mime"), release(), answerAfterMs, queryPid()));
        const int before = SendMail::queryWaitMs();
        SendMail::setQueryWaitMs(queryWaitMs > 0 ? queryWaitMs : m_queryWaitInUse);
        const auto reset = qScopeGuard([this, before] {
            SendMail::setQueryWaitMs(before);
            QFile(release()).open(QIODevice::WriteOnly);
        });
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(50);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(int(handOver(attachment())), result);
        if (result == SendMail::MailClientStarted) {
            QVERIFY2(clock.elapsed() > 5000, "the query was not slowed");
            QCOMPARE(recorded(), (QStringList { "-compose", SendMail::thunderbirdComposeArgument(attachment()) }));
            // The window went on while the desktop was asked.
            QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
            return;
        }
        QTest::qWait(300);
        QVERIFY(!QFile::exists(record()));
        // Ended, whether or not it got to say who it is.
        QFile pid(queryPid());
        const QByteArray id = pid.open(QIODevice::ReadOnly) ? pid.readAll().trimmed() : QByteArray();
        if (!id.isEmpty()) {
            const QString proc = "/proc/" + QString::fromLatin1(id);
            QTRY_VERIFY2_WITH_TIMEOUT(!QFileInfo::exists(proc), qPrintable(proc), 10000);
        }
    }

    // The hand-over does not hold the event loop, and a client still open after
    // the wait counts as started; it is left to run and ends by itself.
    void aClientThatStaysOpenCountsAsStarted_data()
    {
        QTest::addColumn<QString>("desktopId");
        QTest::addColumn<int>("waitMs");
        QTest::newRow("thunderbird") << "thunderbird.desktop" << 1500;
        // xdg-email takes seconds to find the handler on a session without a desktop.
        QTest::newRow("xdg-email") << "stayingmail.desktop" << 15000;
    }
    void aClientThatStaysOpenCountsAsStarted()
    {
        QFETCH(QString, desktopId);
        QFETCH(int, waitMs);
        const QString program = QFileInfo(desktopId).completeBaseName();
        writeStayingClient("staying/" + program);
        setHandler(desktopId, path("staying/" + program).toUtf8() + " %u");
        QFile::remove(release());
        const int before = SendMail::startWaitMs();
        SendMail::setStartWaitMs(waitMs);
        const auto reset = qScopeGuard([before] { SendMail::setStartWaitMs(before); });
        QPointer<SendMail> mail = SendMail::sendMail(QString(), attachment());
        QSignalSpy done(mail.data(), &SendMail::handedOver);
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(50);
        QVERIFY(done.wait(waitMs + 10000));
        QCOMPARE(done.at(0).at(0).value<SendMail::SendMailResult>(), SendMail::MailClientStarted);
        // The window went on while the client ran.
        QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record() + ".running"), 10000);
        QVERIFY(!QFile::exists(record()));
        // Still watching the client, which was not stopped.
        QVERIFY(mail);
        QTest::qWait(300);
        QVERIFY(!QFile::exists(record()));
        QVERIFY(QFile(release()).open(QIODevice::WriteOnly));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(mail.isNull(), 10000);
        QCOMPARE(done.size(), 1);
    }

    // The application ends while the client is open: the client goes on.
    void aClientOutlivesTheApplication()
    {
        writeStayingClient("staying/thunderbird");
        setHandler("thunderbird.desktop", path("staying/thunderbird").toUtf8() + " %u");
        QFile::remove(release());
        QProcess app;
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.setStandardOutputFile(QProcess::nullDevice());
        app.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--hand-over-and-quit"), attachment() });
        QVERIFY(app.waitForFinished(20000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), int(SendMail::MailClientStarted));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record() + ".running"), 10000);
        QTest::qWait(300);
        QVERIFY(!QFile::exists(record()));
        QVERIFY(QFile(release()).open(QIODevice::WriteOnly));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record()), 10000);
    }
};

// With --hand-over-and-quit FILE: hands FILE over, quits as soon as the
// result is in and exits with it, as the application may end while the
// client is open.
int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--hand-over-and-quit") == 0) {
        QCoreApplication app(argc, argv);
        SendMail::setStartWaitMs(1000);
        SendMail *mail = SendMail::sendMail(QString(), QString::fromLocal8Bit(argv[2]));
        QObject::connect(
            mail, &SendMail::handedOver, &app, [&app](SendMail::SendMailResult result) { app.exit(int(result)); });
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    tst_SendMail test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sendmail.moc"
