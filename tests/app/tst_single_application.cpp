// The guard's mailbox: records written into the shared block and read back.

#include "app/Single_Application.h"
#include "platform/SingleInstanceKey.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

// Runs the guard's preparation of a key as a starting program does.
void prepare(const QString &key)
{
    SingleInstanceKey::GuardLock lock(key);
    SingleInstanceKey::clearAbandonedBlock(key, Single_Application::kBlockSize);
}

// The System V key behind a QSharedMemory key. The preparation makes the key
// file, on an inode whose key no block left by other runs takes.
key_t systemKeyOf(const QString &key)
{
    prepare(key);
    return ::ftok(QFile::encodeName(QSharedMemory(key).nativeKey()).constData(), 'Q');
}

bool blockExists(int id)
{
    struct shmid_ds state { };
    return ::shmctl(id, IPC_STAT, &state) == 0;
}

} // namespace

class tst_SingleApplication : public QObject {
    Q_OBJECT

    Single_Application *app() { return static_cast<Single_Application *>(qApp); }

private slots:
    void firstInstanceDoesNotSend()
    {
        QVERIFY(!app()->isRunning);
        QVERIFY(!app()->sendMessage("hello"));
    }

    void recordsArriveInOrderAndTheMailboxEmpties()
    {
        QSignalSpy spy(app(), &Single_Application::messageAvailable);
        // Write as a second instance would.
        app()->isRunning = true;
        QVERIFY(app()->sendMessage("first"));
        QVERIFY(app()->sendMessage(QString::fromUtf8("둘째")));
        app()->isRunning = false;
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toStringList(), QStringList({ "first", QString::fromUtf8("둘째") }));
        // The 200 ms poll finds nothing more and stays quiet.
        QTest::qWait(450);
        QCOMPARE(spy.count(), 1);
    }

    void recordsThatDoNotFitAreRefused()
    {
        app()->isRunning = true;
        QVERIFY(!app()->sendMessage(""));
        QVERIFY(!app()->sendMessage(QString(128, 'x')));
        QVERIFY(app()->sendMessage(QString(127, 'x')));
        app()->checkForMessage();
        // 5000 bytes hold 38 records of 128 bytes and the end mark.
        int accepted = 0;
        while (app()->sendMessage(QString(127, 'y')))
            ++accepted;
        QCOMPARE(accepted, (Single_Application::kBlockSize - 1) / 128);
        app()->isRunning = false;
        QSignalSpy spy(app(), &Single_Application::messageAvailable);
        app()->checkForMessage();
        QCOMPARE(spy.first().first().toStringList().size(), accepted);
    }

    // A crash leaves the block with no holder; the next start replaces it.
    void abandonedBlockIsReplaced()
    {
        const QString key = QStringLiteral("KanoroAbandonedTest");
        const key_t systemKey = systemKeyOf(key);
        QVERIFY(systemKey != -1);
        const int left = ::shmget(systemKey, Single_Application::kBlockSize, 0600 | IPC_CREAT | IPC_EXCL);
        QVERIFY(left != -1);
        prepare(key);
        QVERIFY(!blockExists(left));
        QSharedMemory next(key);
        QVERIFY2(next.create(Single_Application::kBlockSize), qPrintable(next.errorString()));
    }

    // ftok() can lead a key file to a block of another file or program: that
    // is no instance of ours, and the block is left to its owner.
    void foreignBlockUnderTheKeyIsNoInstance()
    {
        const QString key = QStringLiteral("KanoroForeignTest");
        const key_t systemKey = systemKeyOf(key);
        QVERIFY(systemKey != -1);
        const int foreign = ::shmget(systemKey, 100, 0600 | IPC_CREAT | IPC_EXCL);
        QVERIFY(foreign != -1);
        void *held = ::shmat(foreign, nullptr, 0);
        QVERIFY(held != reinterpret_cast<void *>(-1));
        prepare(key);
        QSharedMemory next(key);
        const bool created = next.create(Single_Application::kBlockSize);
        ::shmdt(held);
        QVERIFY(blockExists(foreign));
        ::shmctl(foreign, IPC_RMID, nullptr);
        QVERIFY2(created, qPrintable(next.errorString()));
    }

    // A live block of our size under our key, made through another key file
    // (a run with its own temp folder whose key file ftok() maps to the same
    // key): no instance of ours either.
    void liveBlockOfAnotherKeyFileIsNoInstance()
    {
        const QString key = QStringLiteral("KanoroOtherFileTest");
        const key_t systemKey = systemKeyOf(key);
        QVERIFY(systemKey != -1);
        const int other = ::shmget(systemKey, Single_Application::kBlockSize, 0600 | IPC_CREAT | IPC_EXCL);
        QVERIFY(other != -1);
        void *held = ::shmat(other, nullptr, 0);
        QVERIFY(held != reinterpret_cast<void *>(-1));
        prepare(key);
        QSharedMemory next(key);
        const bool created = next.create(Single_Application::kBlockSize);
        ::shmdt(held);
        QVERIFY(blockExists(other));
        ::shmctl(other, IPC_RMID, nullptr);
        QVERIFY2(created, qPrintable(next.errorString()));
    }

    // A live instance keeps its block through another start's preparation.
    void liveBlockStays()
    {
        const QString key = SingleInstanceKey::userKey(QStringLiteral("KanoroMailboxTest"));
        prepare(key);
        QSharedMemory second(key);
        QVERIFY(second.attach());
        app()->isRunning = true;
        QVERIFY(app()->sendMessage("still here"));
        app()->isRunning = false;
        QSignalSpy spy(app(), &Single_Application::messageAvailable);
        app()->checkForMessage();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toStringList(), QStringList { "still here" });
    }
};

int main(int argc, char **argv)
{
    // A key and temp folder of its own, so no real instance is disturbed.
    QTemporaryDir tmp;
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    Single_Application app(argc, argv, QStringLiteral("KanoroMailboxTest"));
    tst_SingleApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_single_application.moc"
