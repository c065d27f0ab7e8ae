// The Linux stand-ins: shared data folder, file sharing and the agent start.

#include "TempSettings.h"
#include "app/Settings.h"
#include "platform/AgentLauncher.h"
#include "platform/FileSecurity.h"
#include "platform/SharedDataFolder.h"

#include <QtTest>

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
        QVERIFY(FileSecurity::shareDatabaseFile(db));
        QCOMPARE(QFile::permissions(db), before);
        QVERIFY(!(before & QFileDevice::ReadOther));
    }

    void agentStartsOncePerProcess()
    {
        // A stand-in agent that writes down how it was started.
        QTemporaryDir folder;
        const QString agent = folder.filePath("kanoro_agent");
        touch(agent, "#!/bin/sh\necho \"$0 $*\" >> \"$(dirname \"$0\")/started.txt\"\n");
        QFile::setPermissions(agent, QFile::permissions(agent) | QFileDevice::ExeOwner);
        QVERIFY(!AgentLauncher::wasStarted());
        QVERIFY(AgentLauncher::startOnce(folder.path(), "/data/kanoro.sqlite"));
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
        const QByteArray expected = (agent + " --db /data/kanoro.sqlite\n").toUtf8();
        auto content = [&started] {
            if (!started.open(QIODevice::ReadOnly))
                return QByteArray();
            const QByteArray text = started.readAll();
            started.close();
            return text;
        };
        QTRY_COMPARE_WITH_TIMEOUT(content(), expected, 10000);
        QTest::qWait(200);
        QCOMPARE(content(), expected);
    }
};

QTEST_GUILESS_MAIN(tst_Platform)
#include "tst_platform.moc"
