// The Linux stand-ins: shared data folder, file sharing, the agent start and
// files that take their name only once whole.

#include "FileSizeLimit.h"
#include "TempSettings.h"
#include "app/Settings.h"
#include "platform/AgentLauncher.h"
#include "platform/FileSecurity.h"
#include "platform/SharedDataFolder.h"
#include "platform/WholeFile.h"

#include <QtTest>
#include <sys/stat.h>

// Tests the choice of data folder, file permissions, the start of the agent and WholeFile on real
// files in temporary folders. Most tests stand alone, but agentStartsOncePerProcess does not:
// AgentLauncher keeps its state for the whole process, so that test needs to find no agent started
// and ends by barring further starts. A test added after it cannot count on starting one, and its
// own steps must stay in order.
class tst_Platform : public QObject {
    Q_OBJECT

    static void touch(const QString &path, const QByteArray &content = "x")
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private slots:
    void sharedFolderPrefersTheMachineWideOne()
    {
        TempSettings temp;
        QCOMPARE(SharedDataFolder::path(), temp.sharedFolder());
        QVERIFY(!SharedDataFolder::isMachineWide(temp.sharedFolder()));
        // Making the folder is enough to change the answer of the next path() call, so the choice
        // must not be remembered from the first.
        QDir().mkpath(temp.machineWideDir());
        QCOMPARE(SharedDataFolder::path(), temp.machineWideDir());
        QVERIFY(SharedDataFolder::isMachineWide(temp.machineWideDir() + "/"));
    }

    void ensureCreatesParentsButNeverTheRoot()
    {
        QTemporaryDir dir;
        QVERIFY(SharedDataFolder::ensure(dir.filePath("a/b/Kanoro")));
        QVERIFY(QFileInfo(dir.filePath("a/b/Kanoro")).isDir());
        QVERIFY(!SharedDataFolder::ensure(QString()));
        QVERIFY(!SharedDataFolder::ensure("/"));
    }

    void machineWideDatabaseAndSideFilesAreShared()
    {
        TempSettings temp;
        QDir().mkpath(temp.machineWideDir());
        const QString db = temp.machineWideDir() + "/kanoro.sqlite";
        touch(db);
        touch(db + "-wal");
        // Closed to all but the owner first, so that the write permissions found on the database
        // below can only come from shareDatabaseFile().
        QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(FileSecurity::shareDatabaseFile(db));
        for (const QString &path : { db, db + "-wal" }) {
            const QFileDevice::Permissions perms = QFile::permissions(path);
            QVERIFY(perms & QFileDevice::WriteOther);
            QVERIFY(perms & QFileDevice::WriteGroup);
            QVERIFY(!(perms & QFileDevice::ExeOther));
        }
    }

    void privateDatabaseKeepsItsPermissions()
    {
        TempSettings temp;
        QDir().mkpath(temp.sharedFolder());
        const QString db = temp.sharedFolder() + "/kanoro.sqlite";
        touch(db);
        QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QFileDevice::Permissions before = QFile::permissions(db);
        // True here does not mean that the file was shared: outside the machine-wide folder the
        // permissions stay as they are.
        QVERIFY(FileSecurity::shareDatabaseFile(db));
        QCOMPARE(QFile::permissions(db), before);
        QVERIFY(!(before & QFileDevice::ReadOther));
    }

    // Only permissions of others are taken: a folder or file the user closed
    // further stays so, and a link's target outside is not ours to change.
    void privateFolderIsNeverWidened()
    {
        TempSettings temp;
        QTemporaryDir outside;
        const QString folder = temp.sharedFolder();
        QDir().mkpath(folder);
        const QString readOnly = folder + "/kanoro_agent.log.1";
        const QString target = outside.filePath("elsewhere.txt");
        touch(readOnly);
        touch(target);
        QVERIFY(QFile::link(target, folder + "/link.txt"));
        auto mode = [](const QString &path) {
            struct stat info { };
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
        };
        QVERIFY(::chmod(QFile::encodeName(readOnly).constData(), 0444) == 0);
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0644) == 0);
        // Closed last, since touch() and link() above need to write in the folder. Taking away the
        // permissions of others leaves 0500 of 0555 and 0400 of 0444; setting a fixed 0700 or 0600
        // would widen both.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        QVERIFY(FileSecurity::keepPrivate(folder));
        QCOMPARE(mode(folder), 0500);
        QCOMPARE(mode(readOnly), 0400);
        QCOMPARE(mode(target), 0644);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
        // Something else where the folder belongs is no folder.
        touch(temp.dataHome() + "/NotAFolder");
        QVERIFY(!FileSecurity::keepPrivate(temp.dataHome() + "/NotAFolder"));
        QVERIFY(!FileSecurity::keepPrivate(QString()));
        QVERIFY(!FileSecurity::keepPrivate("/"));
    }

    void agentStartsOncePerProcess()
    {
        // A stand-in agent that writes down how it was started.
        QTemporaryDir folder;
        const QString agent = folder.filePath("kanoro_agent");
        // Each start appends one line with the script's path and arguments, so the number of lines
        // is the number of starts.
        touch(agent, "#!/bin/sh\necho \"$0 $*\" >> \"$(dirname \"$0\")/started.txt\"\n");
        QFile::setPermissions(agent, QFile::permissions(agent) | QFileDevice::ExeOwner);
        QVERIFY(!AgentLauncher::wasStarted());
        QVERIFY(AgentLauncher::startOnce(folder.path(), "/data/kanoro.sqlite"));
        // The second call also returns true: it tells that the agent has been started, not that
        // this call did it.
        QVERIFY(AgentLauncher::startOnce(folder.path(), "/data/kanoro.sqlite"));
        {
            // More settings objects with a local agent start nothing more.
            TempSettings temp;
            Settings first;
            Settings second;
            QVERIFY(first.shouldStartAgent() && second.shouldStartAgent());
        }
        QFile started(folder.filePath("started.txt"));
        // The stand-in agent writes the file while this test reads it.
        // It is told who started it, so that it ends once this program has.
        const QByteArray expected = (agent + " --db /data/kanoro.sqlite --program-pid "
            + QString::number(QCoreApplication::applicationPid()) + "\n")
                                        .toUtf8();
        // Opened anew on each call, and empty while the file is not there yet, so the retrying
        // comparison below can keep asking.
        auto content = [&started] {
            if (!started.open(QIODevice::ReadOnly))
                return QByteArray();
            const QByteArray text = started.readAll();
            started.close();
            return text;
        };
        QTRY_COMPARE_WITH_TIMEOUT(content(), expected, 10000);
        // A second start could write its line a little later, so the content is compared again
        // after a pause.
        QTest::qWait(200);
        QCOMPARE(content(), expected);

        // Found gone while the program runs, it is started again the same
        // way; once the program ends, never.
        QVERIFY(AgentLauncher::startAgain());
        QTRY_COMPARE_WITH_TIMEOUT(content(), expected + expected, 10000);
        // From here startAgain() answers false, and the pause after it gives a wrong start time to
        // show as a third line.
        AgentLauncher::noMoreStarts();
        QTest::qWait(200);
        QVERIFY(!AgentLauncher::startAgain());
        QTest::qWait(200);
        QCOMPARE(content(), expected + expected);
    }

    void wholeFileTakesNameOnlyWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("marker");
        // The disk is full past this size; 0 for room enough.
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("older");
        QTest::addColumn<bool>("whole");
        // 3024 bytes: 9, 3000 and 15. Cut to 2000 it lacks the trailer and the marker. A newline
        // follows the marker, so the marker need not be the very last bytes.
        const QByteArray pdf = "%PDF-1.4\n" + QByteArray(3000, 'x') + "\ntrailer\n%%EOF\n";
        const QByteArray large = QByteArray(200000, 'y');
        QTest::newRow("whole") << pdf << QByteArray("%%EOF") << 0 << false << true;
        QTest::newRow("whole, over an older file") << pdf << QByteArray("%%EOF") << 0 << true << true;
        QTest::newRow("no marker asked") << large << QByteArray() << 0 << false << true;
        QTest::newRow("end marker missing") << pdf.left(2000) << QByteArray("%%EOF") << 0 << false << false;
        // All 3024 bytes go in one write, which a buffer may take without error; the missing room
        // then shows only when the buffer is emptied, and commitWhole() must still return false.
        QTest::newRow("full disk, buffered") << pdf << QByteArray("%%EOF") << 1000 << false << false;
        // Of seven pieces, three make 90000 bytes and fit; the fourth passes 100000. With no
        // marker asked, only the failed write can tell.
        QTest::newRow("full disk, large writes") << large << QByteArray() << 100000 << false << false;
        QTest::newRow("full disk, over an older file") << pdf << QByteArray("%%EOF") << 1000 << true << false;
    }

    void wholeFileTakesNameOnlyWhole()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, marker);
        QFETCH(int, room);
        QFETCH(bool, older);
        QFETCH(bool, whole);
        QTemporaryDir folder;
        const QString path = folder.filePath("report.pdf");
        if (older)
            touch(path, "older");
        FileSizeLimit full;
        bool committed = false;
        {
            // The inner block ends the WholeFile before the folder is listed, so by then a
            // temporary file must be gone.
            WholeFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (room > 0)
                QVERIFY(full.set(room));
            // In pieces, as the writers hand them over.
            for (int at = 0; at < bytes.size(); at += 30000)
                file.write(bytes.mid(at, 30000));
            committed = file.commitWhole(marker);
            full.lift();
        }
        QCOMPARE(committed, whole);
        // Only the name, and only with what it should hold: no temporary file stays.
        QStringList expected;
        if (whole || older)
            expected << QStringLiteral("report.pdf");
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), expected);
        QFile file(path);
        // After a failure the older file must still hold its old bytes; with no older file there
        // is nothing to open and nothing to compare.
        if (file.open(QIODevice::ReadOnly))
            QCOMPARE(file.readAll(), whole ? bytes : QByteArray("older"));
    }
};

QTEST_GUILESS_MAIN(tst_Platform)
#include "tst_platform.moc"
