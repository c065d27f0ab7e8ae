// The start-up check of the data service: our agent, another program on its
// port (answering otherwise, or not at all), an agent that refuses our key, no
// program, and one that did not start.

#include "AgentProcess.h"
#include "CutOffWrite.h"
#include "ForeignListener.h"
#include "LocalCheck.h"
#include "LoopDisk.h"
#include "MemoryLimit.h"
#include "TempSettings.h"
#include "TinyHttpServer.h"
#include "app/AgentStartupCheck.h"
#include "app/SLObject.h"
#include "platform/sidefiles/SideFiles.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// What an agent names as having kept its look from finishing; empty for
// none named.
const char *const kLookCauses[]
    = { "memory", "space", "temporary folder missing", "temporary folder not writable", "read", "" };
} // namespace

class tst_AgentCheck : public QObject {
    Q_OBJECT

private slots:
    void verdicts_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<bool>("programFound");
        QTest::addColumn<int>("expected");
        QTest::newRow("our agent") << "agent" << true << int(AgentStartupCheck::Running);
        // Another user's agent, or one serving another data folder of ours.
        QTest::newRow("an agent with another key") << "other agent" << true << int(AgentStartupCheck::KeyRefused);
        QTest::newRow("an agent, and no key of ours") << "keyless" << true << int(AgentStartupCheck::KeyRefused);
        // Our agent wrote its new key only after the first probe read the old one.
        QTest::newRow("our agent, its key new") << "late key" << true << int(AgentStartupCheck::Running);
        QTest::newRow("a web page") << "html" << true << int(AgentStartupCheck::PortTaken);
        QTest::newRow("an HTTP error") << "404" << true << int(AgentStartupCheck::PortTaken);
        QTest::newRow("a JSON service") << "json" << true << int(AgentStartupCheck::PortTaken);
        // Our agent's own answer where it had no memory for the request.
        QTest::newRow("our agent, short of memory")
            << "no memory" << true << int(AgentStartupCheck::AgentShortOfMemory);
        QTest::newRow("a program that never answers") << "silent" << true << int(AgentStartupCheck::PortTaken);
        QTest::newRow("another program, ours missing") << "html" << false << int(AgentStartupCheck::PortTaken);
        QTest::newRow("no program") << "closed" << false << int(AgentStartupCheck::ProgramMissing);
        QTest::newRow("started but never listening") << "closed" << true << int(AgentStartupCheck::NotStarted);
    }

    void verdicts()
    {
        QFETCH(QString, peer);
        QFETCH(bool, programFound);
        QFETCH(int, expected);
        AgentProcess agent, other;
        TinyHttpServer server;
        QString url = server.url();
        std::function<QByteArray()> keySource;
        if (peer == "agent" || peer == "other agent" || peer == "keyless" || peer == "late key") {
            QVERIFY(agent.start());
            url = agent.url().toString();
            if (peer == "other agent")
                QVERIFY(other.start());
            int asked = 0;
            keySource = [&agent, &other, peer, asked]() mutable {
                if (peer == "other agent")
                    return other.key();
                if (peer == "keyless")
                    return QByteArray();
                if (peer == "late key" && asked++ == 0)
                    return QByteArray(64, 'a');
                return agent.key();
            };
        } else if (peer == "html") {
            server.answer = "<html><body>Welcome</body></html>";
        } else if (peer == "404") {
            server.status = 404;
        } else if (peer == "json") {
            server.answer = R"({"status":"ok"})";
        } else if (peer == "no memory") {
            server.answer = R"({"return":{"code":"db002","reason":"memory"}})";
        } else if (peer == "silent") {
            server.holding = true;
        } else if (peer == "closed") {
            url = QStringLiteral("http://127.0.0.1:%1/").arg(AgentProcess::freePort());
        }
        AgentStartupCheck check(url, programFound);
        if (keySource)
            check.setKeySource(keySource);
        QSignalSpy finished(&check, &AgentStartupCheck::finished);
        QElapsedTimer clock;
        clock.start();
        check.start(1500);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        // A started agent may not listen yet: refusals are retried until the deadline.
        if (expected == AgentStartupCheck::NotStarted)
            QVERIFY(clock.elapsed() >= 1200);
        QCOMPARE(int(check.state()), expected);
        QCOMPARE(int(AgentStartupCheck::lastState()), expected);
        QCOMPARE(AgentStartupCheck::message(check.state(), 9001).isEmpty(), expected == AgentStartupCheck::Running);
    }

    // Our agent answers, but cannot open its database file: told apart from
    // an empty database, with the file named and left as it was.
    void databaseVerdicts_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("expected");
        QTest::newRow("sound") << "" << int(AgentStartupCheck::Running);
        QTest::newRow("random bytes") << "damaged" << int(AgentStartupCheck::DatabaseDamaged);
        // The file judged is the one the user's link leads to, and its
        // journal lies beside that file: both are named, as what to copy.
        QTest::newRow("random bytes behind the user's link")
            << "damaged behind link" << int(AgentStartupCheck::DatabaseDamaged);
        QTest::newRow("another program's text") << "text" << int(AgentStartupCheck::DatabaseDamaged);
        // A sound SQLite file of another program is not called damaged.
        QTest::newRow("another program's database") << "foreign" << int(AgentStartupCheck::DatabaseForeign);
        // No key can be published where the folder cannot be made: the agent
        // refuses everything, and the file system tells why.
        QTest::newRow("folder cannot be made") << "blocked" << int(AgentStartupCheck::DatabaseNotCreated);
        QTest::newRow("no permission") << "no access" << int(AgentStartupCheck::DatabaseNoAccess);
        // In a folder its group may write, a link at the database, to a file
        // elsewhere, is neither followed nor served.
        QTest::newRow("a link in a shared folder") << "link" << int(AgentStartupCheck::DatabaseLink);
        // A crash left a journal, and the agent has no memory to judge it: not
        // called damaged, and nothing changes.
        QTest::newRow("no memory for the look at a journal")
            << "no memory" << int(AgentStartupCheck::DatabaseLookFailed);
        // Another agent's look at a journal a crash left lasts past the wait:
        // told within the program's wait for the answer.
        QTest::newRow("another agent still checking it")
            << "being checked" << int(AgentStartupCheck::DatabaseBeingChecked);
        // Nothing is opened there, so nothing waits on it: the file is named
        // with what it is.
        QTest::newRow("a named pipe at the journal") << "pipe" << int(AgentStartupCheck::DatabaseNotAFile);
        // Another agent's open lasts past the wait with no look under way:
        // nobody is checking anything after a crash.
        QTest::newRow("another agent still opening it")
            << "being opened" << int(AgentStartupCheck::DatabaseOpenedByAnother);
        // The user's own link to a disk that is not mounted (no mount point,
        // or an empty one): nothing is made at either end, and both are named.
        QTest::newRow("a link to a disk not there") << "no disk" << int(AgentStartupCheck::DatabaseLinkTargetMissing);
        QTest::newRow("a link to an empty mount point")
            << "empty mount point" << int(AgentStartupCheck::DatabaseLinkTargetMissing);
        // The database moved alone behind the user's link: its journal, or an
        // earlier build's log, left beside the link is named with where it
        // belongs, and nothing is opened.
        QTest::newRow("a journal beside the user's link")
            << "journal beside link" << int(AgentStartupCheck::DatabaseLeftBesideLink);
        QTest::newRow("an earlier build's log beside the user's link")
            << "log beside link" << int(AgentStartupCheck::DatabaseLeftBesideLink);
        // Not told as another account's file that may not be written.
        QTest::newRow("a folder at the key file") << "key folder" << int(AgentStartupCheck::DatabaseNotAFile);
        // No owner or mode helps there: the disk is named read-only, for the
        // key the agent cannot write beside the database, and for the file
        // behind the user's link.
        QTest::newRow("a read-only disk") << "read-only disk" << int(AgentStartupCheck::DatabaseDiskReadOnly);
        QTest::newRow("a link to a read-only disk")
            << "link to read-only disk" << int(AgentStartupCheck::DatabaseDiskReadOnly);
    }
    void databaseVerdicts()
    {
        QFETCH(QString, fault);
        QFETCH(int, expected);
        if (fault == "no access" && ::geteuid() == 0)
            QSKIP("permissions do not stop the superuser");
        QTemporaryDir dir;
        QString db = dir.filePath("kanoro.sqlite");
        QByteArray before;
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath("kanoro.sqlite");
        const QString missingDisk = elsewhere.filePath("disk");
        const QString leftBeside = fault == "journal beside link" ? "-journal"
            : fault == "log beside link"                          ? "-wal"
                                                                  : QString();
        const bool readOnly = fault == "read-only disk" || fault == "link to read-only disk";
        LoopDisk disk;
        if (readOnly && !disk.make(8 << 20))
            QSKIP(qPrintable(disk.why()));
        const QString onDisk = readOnly ? disk.folder() + "/Kanoro/kanoro.sqlite" : QString();
        if (fault == "read-only disk")
            db = onDisk;
        if (fault == "damaged" || fault == "damaged behind link") {
            for (int i = 0; i < 8192; ++i)
                before += char(QRandomGenerator::global()->bounded(256));
            if (fault == "damaged behind link") {
                QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
                QFile file(target);
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(before) == before.size());
                QVERIFY(QFile::link(target, db));
            }
        } else if (fault == "link") {
            before = QByteArray("owner,pet\n").repeated(100);
            QVERIFY(QFile::setPermissions(dir.path(),
                QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
                    | QFile::ExeGroup));
            QVERIFY(QFile::link(target, db));
        } else if (fault == "text" || fault == "no access") {
            before = QByteArray("owner,pet\n").repeated(100);
        } else if (fault == "blocked") {
            QFile file(dir.filePath("Kanoro"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            db = dir.filePath("Kanoro/kanoro.sqlite");
        } else if (fault == "pipe") {
            QVERIFY(::mkfifo(QFile::encodeName(db + "-journal").constData(), 0600) == 0);
        } else if (fault == "no disk" || fault == "empty mount point") {
            if (fault == "empty mount point")
                QVERIFY(QDir().mkpath(missingDisk));
            QVERIFY(QFile::link(missingDisk + "/kanoro.sqlite", db));
        } else if (!leftBeside.isEmpty()) {
            before = QByteArray("owner,pet\n").repeated(100);
            QVERIFY(QFile::link(target, db));
            QFile left(db + leftBeside);
            QVERIFY(left.open(QIODevice::WriteOnly) && left.write("pages of a save cut off") > 0);
        } else if (fault == "key folder") {
            QVERIFY(QDir(dir.path()).mkdir("agent.key"));
        } else if (fault == "link to read-only disk") {
            QVERIFY(QFile::link(onDisk, db));
        }
        if (readOnly) {
            // A database made while the disk could be written, and its key.
            AgentProcess maker;
            QVERIFY(maker.start(onDisk));
            QCOMPARE(AgentProcess::code(maker.command(QStringLiteral("getOwnerslist"))), QString());
            maker.stop();
            QFile file(onDisk);
            QVERIFY(file.open(QIODevice::ReadOnly));
            before = file.readAll();
            QVERIFY(disk.setReadOnly(true));
        }
        if (fault == "no memory") {
            AgentProcess maker;
            QVERIFY(maker.start(db));
            QCOMPARE(AgentProcess::code(maker.command(QStringLiteral("getOwnerslist"))), QString());
            maker.stop();
            QVERIFY(cutOffWrite(db, 400).journalLeft);
            QFile file(db);
            QVERIFY(file.open(QIODevice::ReadOnly));
            before = file.readAll();
        } else if (fault == "foreign") {
            sqlite3 *other = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(db).constData(), &other), SQLITE_OK);
            QCOMPARE(sqlite3_exec(other, "CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('x');", nullptr, nullptr,
                         nullptr),
                SQLITE_OK);
            sqlite3_close(other);
            QFile file(db);
            QVERIFY(file.open(QIODevice::ReadOnly));
            before = file.readAll();
        } else if (!before.isEmpty() && !readOnly && fault != "damaged behind link") {
            QFile file(db);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        if (fault == "no access")
            QVERIFY(QFile::setPermissions(db, QFile::Permissions()));
        int marker = -1;
        const auto unmark = qScopeGuard([&marker] {
            if (marker >= 0)
                ::close(marker);
        });
        if (fault == "being checked" || fault == "being opened") {
            // The byte an agent holds while it opens the file, and the one
            // after it while it looks at a journal, held here past any wait
            // (open file description locks, as the agent's).
            marker = ::open(QFile::encodeName(db).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            struct flock mark { };
            mark.l_type = F_WRLCK;
            mark.l_whence = SEEK_SET;
            mark.l_start = 0x40000000 + 1024;
            mark.l_len = fault == "being checked" ? 2 : 1;
            QVERIFY(marker >= 0 && ::fcntl(marker, F_OFD_SETLK, &mark) == 0);
        }
        QTranslator english;
        QVERIFY(english.load(":/linguist_en_US.qm"));
        QCoreApplication::installTranslator(&english);
        const auto uninstall = qScopeGuard([&english] { QCoreApplication::removeTranslator(&english); });
        AgentProcess agent;
        agent.setReadyWhenRefusing(fault == "blocked" || fault == "key folder" || fault == "read-only disk");
        QVERIFY(agent.start(db));
        if (fault == "no memory")
            QVERIFY(limitMemoryOf(agent.process()->processId(), 4 << 20));
        AgentStartupCheck check(agent.url().toString(), true);
        QVERIFY(runAsLocalCheck(check, agent, db));
        QCOMPARE(int(check.state()), expected);
        QCOMPARE(check.databaseFile(), db);
        const QString text = AgentStartupCheck::message(
            check.state(), agent.port(), check.databaseFile(), QString(), check.fileTrouble());
        QCOMPARE(text.isEmpty(), expected == AgentStartupCheck::Running);
        if (!text.isEmpty()) {
            QVERIFY2(text.contains(db), qPrintable(text));
            QVERIFY2(fault != "link" || text.contains(target), qPrintable(text));
            QVERIFY2(
                fault != "pipe" || (text.contains(db + "-journal") && text.contains("named pipe")), qPrintable(text));
            // The link is the database: named once, as what it is.
            QVERIFY2(fault != "link" || text.count(db) == 1, qPrintable(text));
            QVERIFY2(fault != "no memory" || check.fileTrouble().cause == "memory", qPrintable(text));
            QVERIFY2(fault != "no disk" || text.contains(missingDisk + "/kanoro.sqlite"), qPrintable(text));
            QVERIFY2(fault != "damaged behind link" || (text.contains(target) && text.contains(target + "-journal")),
                qPrintable(text));
            QVERIFY2(leftBeside.isEmpty() || (text.contains(db + leftBeside) && text.contains(target + leftBeside)),
                qPrintable(text));
            QVERIFY2(fault != "key folder" || (text.contains(dir.filePath("agent.key")) && text.contains("folder")),
                qPrintable(text));
            // The disk is named by a folder on it.
            QVERIFY2(!readOnly || (text.contains("read-only") && text.contains(disk.folder())), qPrintable(text));
            // Advice that cannot help there, or that the link would carry
            // to another file, is not given.
            QVERIFY2(!text.contains("chmod") && !text.contains("chown"), qPrintable(text));
            QVERIFY2(fault == "blocked" || !text.contains("write to that folder"), qPrintable(text));
            QVERIFY(AgentStartupCheck::title(check.state()) != AgentStartupCheck::title(AgentStartupCheck::PortTaken));
        }
        agent.stop();
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
        if (fault == "blocked")
            QVERIFY(!QFileInfo::exists(db));
        else if (fault == "no disk")
            QVERIFY(QFileInfo(db).isSymLink() && !QFileInfo::exists(missingDisk));
        else if (fault == "empty mount point")
            QVERIFY(QFileInfo(db).isSymLink() && QDir(missingDisk).isEmpty());
        else if (fault == "being checked" || fault == "being opened")
            QCOMPARE(QFileInfo(db).size(), qint64(0));
        else if (!before.isEmpty()) {
            QFile file(db);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
        }
        if (!leftBeside.isEmpty())
            QVERIFY(QFileInfo::exists(db + leftBeside) && !QFileInfo::exists(target + leftBeside));
    }

    // A look that could not finish tells what would let it finish: memory,
    // room on a disk (about how much, and where), a temporary folder that is
    // missing or not the account's (which, and the room), or copying both
    // files off a disk that cannot be read, where starting again would only
    // fail again.
    void lookFailedMessages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("cause");
        for (const char *language : { "en_US", "ko_KR" }) {
            for (const char *cause : kLookCauses)
                QTest::addRow("%s, %s", language, *cause ? cause : "no cause named") << language << cause;
        }
    }
    void lookFailedMessages()
    {
        QFETCH(QString, language);
        QFETCH(QString, cause);
        QTranslator table;
        QVERIFY(table.load(":/linguist_" + language + ".qm"));
        QCoreApplication::installTranslator(&table);
        const auto uninstall = qScopeGuard([&table] { QCoreApplication::removeTranslator(&table); });
        const QString db = "/srv/clinic/kanoro.sqlite";
        const QString journal = db + "-journal";
        const QString folder = "/srv/clinic";
        const QString temporary = "/srv/clinic-temporary";
        const auto namesRoom = [](const QString &named) { return named == "space" || named.startsWith("temporary"); };
        const auto textFor = [&](const QString &named) {
            const AgentStartupCheck::FileTrouble trouble { journal, "reception-desk-1", "reception-desk-2", QString(),
                QString(), named,
                named == "space"       ? folder
                    : namesRoom(named) ? temporary
                                       : QString(),
                namesRoom(named) ? 34200000 : 0 };
            return AgentStartupCheck::message(AgentStartupCheck::DatabaseLookFailed, 9001, db, QString(), trouble);
        };
        const QString text = textFor(cause);
        QVERIFY2(text.contains(db), qPrintable(text));
        if (namesRoom(cause))
            QVERIFY2(text.contains(cause == "space" ? folder : temporary) && text.contains("35 MB"), qPrintable(text));
        if (cause.startsWith("temporary"))
            QVERIFY2(text.contains("TMPDIR"), qPrintable(text));
        if (cause == "read")
            QVERIFY2(text.contains(journal), qPrintable(text));
        for (const char *other : kLookCauses) {
            if (other != cause)
                QVERIFY2(textFor(other) != text, qPrintable(text));
        }
    }

    // What helps a file the agent may not use depends on where it lies: in
    // the user's own folder every file is the user's alone (the README puts
    // a backup back there with mode 0600), in the machine-wide folder every
    // member's (0666). Whoever owns the file is named, as the agent tells.
    void fileMessagesFitTheFolder_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("ownFolder");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("helps"); // what the text tells to do
        QTest::addColumn<QString>("wrong"); // what it must not tell there
        // Where the file named lies: beside the database as the user names
        // it, behind the user's link to another disk, or the folder itself.
        QTest::addColumn<QString>("named");
        const int onMode[] = { AgentStartupCheck::DatabaseReadOnly, AgentStartupCheck::DatabaseLogUnreadable };
        const char *names[] = { "read only", "journal not readable" };
        for (const char *language : { "en_US", "ko_KR" }) {
            for (int i = 0; i < 2; ++i) {
                QTest::addRow("%s, own folder, %s", language, names[i]) << language << true << onMode[i] << "chmod 0600"
                                                                        << "0666" << QString();
                QTest::addRow("%s, machine-wide folder, %s", language, names[i])
                    << language << false << onMode[i] << "chmod 0666"
                    << "0600" << QString();
                // chmod and chown follow a link, and a file elsewhere is
                // not the data folder's: no command is advised on it.
                QTest::addRow("%s, own folder, %s, behind the user's link", language, names[i])
                    << language << true << onMode[i] << QString() << "chmod"
                    << "behind link";
            }
            // A folder takes no file's mode.
            for (const bool own : { true, false })
                QTest::addRow("%s, %s, read only, the folder", language, own ? "own folder" : "machine-wide folder")
                    << language << own << int(AgentStartupCheck::DatabaseReadOnly) << QString() << "chmod"
                    << "folder";
            for (const bool own : { true, false }) {
                const char *where = own ? "own folder" : "machine-wide folder";
                QTest::addRow("%s, %s, journal not set aside", language, where)
                    << language << own << int(AgentStartupCheck::DatabaseLogStuck) << QString() << QString()
                    << QString();
                QTest::addRow("%s, %s, key file not written", language, where)
                    << language << own << int(AgentStartupCheck::KeyNotWritten) << QString() << QString() << QString();
            }
        }
    }
    void fileMessagesFitTheFolder()
    {
        QFETCH(QString, language);
        QFETCH(bool, ownFolder);
        QFETCH(int, state);
        QFETCH(QString, helps);
        QFETCH(QString, wrong);
        QFETCH(QString, named);
        QTranslator table;
        QVERIFY(table.load(":/linguist_" + language + ".qm"));
        QCoreApplication::installTranslator(&table);
        const auto uninstall = qScopeGuard([&table] { QCoreApplication::removeTranslator(&table); });
        QTemporaryDir dir;
        const QByteArray savedData = qgetenv("XDG_DATA_HOME");
        const QByteArray savedMachine = qgetenv("KANORO_MACHINE_DATA_DIR");
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_DATA_HOME", savedData);
            qputenv("KANORO_MACHINE_DATA_DIR", savedMachine);
        });
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        qputenv("KANORO_MACHINE_DATA_DIR", QFile::encodeName(dir.filePath("machine")));
        const QString folder = dir.filePath(ownFolder ? "data/Kanoro" : "machine");
        QVERIFY(QDir().mkpath(folder));
        const QString db = folder + "/kanoro.sqlite";
        const auto kind = AgentStartupCheck::State(state);
        // The key file's owner is read from the file; the others come from the agent.
        const bool keyFile = kind == AgentStartupCheck::KeyNotWritten;
        QString file = keyFile                            ? folder + "/agent.key"
            : kind == AgentStartupCheck::DatabaseReadOnly ? db
                                                          : db + "-journal";
        QTemporaryDir disk;
        if (named == "behind link") {
            QVERIFY(QFile::link(disk.filePath("kanoro.sqlite"), db));
            file = disk.filePath(QFileInfo(file).fileName());
        } else if (named == "folder") {
            file = folder;
        }
        QFile made(file);
        QVERIFY(named == "folder" || made.open(QIODevice::WriteOnly));
        made.close();
        const AgentStartupCheck::FileTrouble trouble { file, "reception-desk-1", "reception-desk-2", QString(),
            QString(), QString(), QString(), 0 };
        const QString owner = keyFile ? SideFiles::ownerOf(file) : trouble.owner;
        QVERIFY(!owner.isEmpty());
        const QString text = AgentStartupCheck::message(kind, 9001, keyFile ? file : db, QString(), trouble);
        QVERIFY2(text.contains(file) && text.contains(owner), qPrintable(text));
        if (!helps.isEmpty())
            QVERIFY2(text.contains(helps), qPrintable(text));
        if (!wrong.isEmpty())
            QVERIFY2(!text.contains(wrong), qPrintable(text));
        if (!named.isEmpty())
            QVERIFY2(!text.contains("chown") && !text.contains("0600") && !text.contains("0666"), qPrintable(text));
        if (language == "en_US") {
            QVERIFY2(!text.contains("owner of") && !text.contains("another account made it"), qPrintable(text));
            QVERIFY2(helps.isEmpty() || ownFolder == text.contains("your own data folder"), qPrintable(text));
        }
    }

    // Another account's program on the local agent's port, at either loopback
    // or any address, gets nothing from us, our key included: the check says
    // the port is taken without a single connection.
    void anotherAccountOnThePortGetsNothing_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("::1") << "::1";
        QTest::newRow("127.0.0.1") << "127.0.0.1";
        QTest::newRow("any IPv4 address") << "0.0.0.0";
    }
    void anotherAccountOnThePortGetsNothing()
    {
        QFETCH(QString, address);
        if (::geteuid() != 0)
            QSKIP("takes another account for the listener: needs the superuser");
        const int port = AgentProcess::quietPort();
        ForeignListener other;
        if (!other.start(address, port, 65534, 65534))
            QSKIP("this address cannot be listened on here");
        QTemporaryDir dir;
        const QString db = dir.filePath("kanoro.sqlite");
        AgentStartupCheck check(QStringLiteral("http://127.0.0.1:%1/").arg(port), true);
        check.setKeySource([] { return QByteArray(64, 'd'); });
        check.setLocalAgent(port, db);
        QSignalSpy finished(&check, &AgentStartupCheck::finished);
        check.start(3000);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QCOMPARE(int(check.state()), int(AgentStartupCheck::OtherAccountOnPort));
        QTranslator english;
        QVERIFY(english.load(":/linguist_en_US.qm"));
        QCoreApplication::installTranslator(&english);
        const QString text = AgentStartupCheck::message(check.state(), port);
        QCoreApplication::removeTranslator(&english);
        QVERIFY2(text.contains(QString::number(port)) && text.contains(QLatin1String("KANORO_AGENT_PORT")),
            qPrintable(text));
        QCOMPARE(other.connections(), 0);
        QCOMPARE(other.received(), QByteArray());
    }

    // Once another program is known to hold the agent's port, what it answers
    // reaches no view as data; an agent's answer still does.
    void answersOfAnotherProgramAreNoData()
    {
        TinyHttpServer other;
        other.answer = "<html><body>Welcome</body></html>";
        AgentStartupCheck check(other.url(), true);
        QSignalSpy finished(&check, &AgentStartupCheck::finished);
        check.start(1500);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QCOMPARE(AgentStartupCheck::lastState(), AgentStartupCheck::PortTaken);
        TempSettings settings(TempSettings::externalAgent(other.url()));
        // 1: null, 0: an answer, -1: none in time.
        auto ask = [] {
            int outcome = -1;
            QObject receiver; // a late answer finds the connection gone
            auto *client = new SLObject(nullptr);
            connect(
                client, &SLObject::executeCmd, &receiver, [&outcome](QJsonObject *reply) { outcome = reply ? 0 : 1; });
            client->sendJsonCmd(QJsonObject { { "ver", "1.0" }, { "cmd", "getOwnerslist" }, { "data", QJsonArray() } });
            for (int i = 0; i < 500 && outcome < 0; ++i)
                QTest::qWait(20);
            return outcome;
        };
        QCOMPARE(ask(), 1);
        other.answer = R"({"return":{"code":""},"owner":{"count":"0"}})";
        QCOMPARE(ask(), 0);
    }
};

QTEST_MAIN(tst_AgentCheck)
#include "tst_agentcheck.moc"
