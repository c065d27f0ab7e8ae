// The guard's mailbox: records written into the shared block and read back.

#include "app/Single_Application.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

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
