// The notification bus: order, arguments, removal, and safety during delivery.

#include "app/NotificationCenter.h"

#include <QtTest>

namespace {
// Posts named notifications to small receivers and compares the order and arguments of the calls
// they log. The receivers of all tests append to this one list, which is emptied before each test
// and also between steps within some. Posts here run the slots before they return, so the list can
// be compared right after a post, without an event loop.
QStringList calls;
}

// Logs each slot call as its name followed by the arguments, joined by colons, such as "A:4:1".
// Slots are registered by signature text, so they must stay declared as slots under these exact
// signatures.
class Receiver : public QObject {
    Q_OBJECT

public:
    explicit Receiver(const QString &name)
        : m_name(name)
    {
    }
    // Covers one notification name only. A test that registers under another name has to remove
    // that entry itself.
    ~Receiver() override { NotificationCenter::removeObserver(this, "NOTI_TEST"); }

    // Run by noArgs() after the name is logged, so a test can change registrations, delete a
    // receiver or post again in the middle of a delivery. May be left empty.
    std::function<void()> onCall;

public slots:
    void noArgs()
    {
        calls << m_name;
        if (onCall)
            onCall();
    }
    void oneInt(int value) { calls << QString("%1:%2").arg(m_name).arg(value); }
    void intAndBool(int value, bool flag) { calls << QString("%1:%2:%3").arg(m_name).arg(value).arg(flag); }

private:
    QString m_name;
};

class tst_NotificationCenter : public QObject {
    Q_OBJECT

private slots:
    void init() { calls.clear(); }

    void newestRegistrationRunsFirst()
    {
        Receiver a("A"), b("B"), c("C");
        for (Receiver *r : { &a, &b, &c })
            NotificationCenter::addObserver(r, "NOTI_TEST", "noArgs()");
        NotificationCenter::postNotification(this, "NOTI_TEST", Qt::DirectConnection);
        QCOMPARE(calls, QStringList({ "C", "B", "A" }));
        NotificationCenter::postNotification(this, "NOTI_OTHER", Qt::DirectConnection);
        QCOMPARE(calls.size(), 3);
    }

    void argumentsReachTheSlots()
    {
        Receiver a("A");
        NotificationCenter::addObserver(&a, "NOTI_TEST", "intAndBool(int,bool)");
        NotificationCenter::addObserver(&a, "NOTI_TEST", "oneInt(int)");
        NotificationCenter::addObserver(&a, "NOTI_TEST", "noArgs()");
        const int row = 4;
        const bool flag = true;
        NotificationCenter::postNotification(this, "NOTI_TEST", Qt::AutoConnection, Q_ARG(int, row), Q_ARG(bool, flag));
        // The newest registration comes first, and each slot takes only as many of the posted
        // arguments as it declares. The bool true is logged as 1.
        QCOMPARE(calls, QStringList({ "A", "A:4", "A:4:1" }));
        calls.clear();
        // Too few arguments: a slot that wants an int is not called.
        NotificationCenter::postNotification(this, "NOTI_TEST", Qt::DirectConnection);
        QCOMPARE(calls, QStringList({ "A" }));
    }

    void unknownMethodRegistersNothing()
    {
        Receiver a("A");
        // Has to come before addObserver: it expects the message, and the test fails if none
        // arrives.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("method not found!!!"));
        NotificationCenter::addObserver(&a, "NOTI_TEST", "noSuchSlot()");
        NotificationCenter::postNotification(this, "NOTI_TEST", Qt::DirectConnection);
        QVERIFY(calls.isEmpty());
    }

    void removalMatchesTextExactly()
    {
        Receiver a("A");
        // The blanks do not stop the slot from being found, but the entry keeps this text, so
        // removing "oneInt(int)" below leaves it in place.
        NotificationCenter::addObserver(&a, "NOTI_TEST", "oneInt( int )");
        NotificationCenter::addObserver(&a, "NOTI_TEST", "noArgs()");
        NotificationCenter::addObserver(&a, "NOTI_TEST", "noArgs()");
        const int value = 1;
        NotificationCenter::postNotification(this, "NOTI_TEST", Qt::DirectConnection, Q_ARG(int, value));
        QCOMPARE(calls, QStringList({ "A", "A", "A:1" }));

        // noArgs() was registered twice and ran twice; this single removal takes out both entries.
        NotificationCenter::removeObserver(&a, "NOTI_TEST", "noArgs()");
        NotificationCenter::removeObserver(&a, "NOTI_TEST", "oneInt(int)");
        calls.clear();
        NotificationCenter::postNotification(this, "NOTI_TEST", Qt::DirectConnection, Q_ARG(int, value));
        QCOMPARE(calls, QStringList({ "A:1" }));

        // A null method matches any text, so the entry with the blanks goes too.
        NotificationCenter::removeObserver(&a, "NOTI_TEST", nullptr);
        calls.clear();
        NotificationCenter::postNotification(this, "NOTI_TEST", Qt::DirectConnection, Q_ARG(int, value));
        QVERIFY(calls.isEmpty());
    }

    void entryRemovedDuringDeliveryIsSkipped()
    {
        Receiver a("A"), b("B");
        NotificationCenter::addObserver(&a, "NOTI_TEST", "noArgs()");
        NotificationCenter::addObserver(&b, "NOTI_TEST", "noArgs()");
        // B was registered last and so runs first, which takes A's entry away before its turn
        // comes.
        b.onCall = [&] { NotificationCenter::removeObserver(&a, "NOTI_TEST"); };
        NotificationCenter::postNotification(this, "NOTI_TEST", Qt::DirectConnection);
        QCOMPARE(calls, QStringList({ "B" }));
    }

    void observerDestroyedDuringDeliveryIsSkipped()
    {
        auto *a = new Receiver("A");
        Receiver b("B");
        NotificationCenter::addObserver(a, "NOTI_TEST", "noArgs()");
        NotificationCenter::addObserver(&b, "NOTI_TEST", "noArgs()");
        // The destructor of A removes its own entry while the post is still going through the
        // list.
        b.onCall = [&] { delete a; };
        NotificationCenter::postNotification(this, "NOTI_TEST", Qt::DirectConnection);
        QCOMPARE(calls, QStringList({ "B" }));
    }

    void forgottenRemovalDoesNotCrash()
    {
        auto *gone = new Receiver("gone");
        NotificationCenter::addObserver(gone, "NOTI_FORGOTTEN", "noArgs()");
        // Removes nothing, since the entry is under another name. The post below therefore meets
        // an entry whose object is gone.
        NotificationCenter::removeObserver(gone, "NOTI_TEST");
        delete gone; // its destructor removes only "NOTI_TEST"
        NotificationCenter::postNotification(this, "NOTI_FORGOTTEN", Qt::DirectConnection);
        QVERIFY(calls.isEmpty());
    }

    void slotsMayPostRegisterAndRemove()
    {
        Receiver a("A"), b("B"), late("late");
        NotificationCenter::addObserver(&b, "NOTI_INNER", "oneInt(int)");
        a.onCall = [&] {
            NotificationCenter::addObserver(&late, "NOTI_TEST", "noArgs()");
            const int value = 7;
            // This inner post is delivered in full inside A's slot, so "B:7" is logged before the
            // outer post goes on.
            NotificationCenter::postNotification(&a, "NOTI_INNER", Qt::DirectConnection, Q_ARG(int, value));
        };
        NotificationCenter::addObserver(&a, "NOTI_TEST", "noArgs()");
        NotificationCenter::postNotification(this, "NOTI_TEST", Qt::AutoConnection);
        // A registration made during delivery waits for the next post.
        QCOMPARE(calls, QStringList({ "A", "B:7" }));
        // The destructor of B does not cover this name.
        NotificationCenter::removeObserver(&b, "NOTI_INNER");
        NotificationCenter::removeObserver(&late, "NOTI_TEST");
    }
};

QTEST_GUILESS_MAIN(tst_NotificationCenter)
#include "tst_notificationcenter.moc"
