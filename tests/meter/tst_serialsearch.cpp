// The meter search over serial ports, against simulated meters on
// pseudo-terminals. The machine's own serial ports are never touched.

#include "OtherAccount.h"
#include "ProbeTimeouts.h"
#include "TestPaths.h"
#include "fakehid/FakeHid.h"
#include "meter/SerialComm.h"
#include "metersim/MeterSimulator.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>
#include <grp.h>
#include <sys/stat.h>

namespace {
const QByteArray kProbe("\x80", 1);

// Gives the simulator's terminal to an owner and group with a mode, and lets
// every account reach the link that names it.
bool setTerminalAccess(const MeterSimulator &line, uid_t owner, gid_t group, mode_t mode)
{
    const QByteArray path = QFile::encodeName(line.portPath());
    const QByteArray folder = QFile::encodeName(QFileInfo(line.portPath()).absolutePath());
    return ::chmod(folder.constData(), 0755) == 0 && ::chown(path.constData(), owner, group) == 0
        && ::chmod(path.constData(), mode) == 0;
}
} // namespace

class TestSerialSearch : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oneMeterIsFoundAndCarriesBytes();
    void meterOnSecondPortWinsAndLoserClosesAtOnce();
    void threePortsWithoutMeterFailOnce();
    void portThatDoesNotOpenIsSkipped();
    void nothingToOpenFailsInsideOpen();
    void unknownAnswerOnLastPortFails();
    void linkDeletedInsideConnectionError_data();
    void linkDeletedInsideConnectionError();
    void closeAndDestructionReleaseEveryPort_data();
    void closeAndDestructionReleaseEveryPort();
    void connectionCheck();
    void refusedPortIsNamed_data();
    void refusedPortIsNamed();

private:
    std::unique_ptr<FakeHid> hid;
};

void TestSerialSearch::init()
{
    // No HID device: the search goes straight to the serial ports.
    hid = std::make_unique<FakeHid>();
}

void TestSerialSearch::cleanup()
{
    hid.reset();
    // Let scheduled deletions run before the next case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestSerialSearch::oneMeterIsFoundAndCarriesBytes()
{
    MeterSimulator meter;
    meter.engine().add(ProbeResponder(3)).setTiming(1, 10, 10);
    meter.engine().add(ScriptResponder().add("PING", { { "PONG", 20 } }));
    ScopedSerialPorts only({ meter.portPath() });

    auto *link = new SerialComm;
    QSignalSpy ready(link, &SerialComm::portReady);
    QSignalSpy failed(link, &SerialComm::connectionError);
    link->open();
    QVERIFY(ready.wait(10000));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(link->protocolType(), 3);
    QVERIFY(link->isConnected());
    QCOMPARE(meter.engine().received(), kProbe);

    QSignalSpy readable(link, &SerialComm::readyRead);
    QCOMPARE(link->writeData(QByteArray("PING")), qlonglong(4));
    QByteArray got;
    while (got.size() < 4 && readable.wait(10000))
        got += link->readAll();
    QCOMPARE(got, QByteArray("PONG"));

    link->close();
    QCOMPARE(meter.hostHandles(), 0);
    QPointer<SerialComm> watch(link);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(watch.isNull());
}

void TestSerialSearch::meterOnSecondPortWinsAndLoserClosesAtOnce()
{
    MeterSimulator silent;
    MeterSimulator meter;
    // The meter lives in this process: a stall of the process would hold a
    // late answer back past the probe's time-out. The answer waits on the
    // line, and the silent port's probe still runs when it is read.
    ProbeResponder &probe = meter.engine().add(ProbeResponder(2));
    meter.engine().sendNow(probe.answerAhead());
    ScopedSerialPorts only({ silent.portPath(), meter.portPath() });

    SerialComm link;
    int silentHandlesAtReady = -1;
    connect(&link, &SerialComm::portReady, this, [&] { silentHandlesAtReady = silent.hostHandles(); });
    QSignalSpy ready(&link, &SerialComm::portReady);
    link.open();
    // Both probes are written during the search.
    QTRY_COMPARE_WITH_TIMEOUT(silent.engine().received(), kProbe, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(meter.engine().received(), kProbe, 10000);
    // The search may be over before this line, and then the silent port is
    // rightly closed already.
    if (ready.isEmpty())
        QCOMPARE(silent.hostHandles(), 1);
    QVERIFY(ready.count() == 1 || ready.wait(10000));
    QCOMPARE(link.protocolType(), 2);
    QCOMPARE(silentHandlesAtReady, 0);
    QCOMPARE(meter.hostHandles(), 1);
}

void TestSerialSearch::threePortsWithoutMeterFailOnce()
{
    MeterSimulator a, b, c;
    ScopedSerialPorts only({ a.portPath(), b.portPath(), c.portPath() });

    SerialComm link;
    QSignalSpy ready(&link, &SerialComm::portReady);
    QSignalSpy failed(&link, &SerialComm::connectionError);
    link.open();
    QCOMPARE(failed.count(), 0);
    QVERIFY(failed.wait(10000));
    QTest::qWait(200);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(ready.count(), 0);
    for (MeterSimulator *m : { &a, &b, &c }) {
        QCOMPARE(m->engine().received(), kProbe);
        QCOMPARE(m->hostHandles(), 0);
    }
}

void TestSerialSearch::portThatDoesNotOpenIsSkipped()
{
    MeterSimulator meter;
    meter.engine().add(ProbeResponder(1));
    ScopedSerialPorts only({ QStringLiteral("/nonexistent/ttyMeter"), meter.portPath() });

    SerialComm link;
    QSignalSpy ready(&link, &SerialComm::portReady);
    link.open();
    QVERIFY(ready.wait(10000));
    QCOMPARE(link.protocolType(), 1);
}

void TestSerialSearch::nothingToOpenFailsInsideOpen()
{
    ScopedSerialPorts only({ QStringLiteral("/nonexistent/ttyMeter") });
    SerialComm link;
    QSignalSpy failed(&link, &SerialComm::connectionError);
    QTest::ignoreMessage(QtDebugMsg, "Failed to open port!");
    link.open();
    QCOMPARE(failed.count(), 1);
    // A path that names nothing is no device the account was refused.
    QVERIFY(link.refusedDevice().isEmpty());
}

void TestSerialSearch::unknownAnswerOnLastPortFails()
{
    MeterSimulator meter;
    meter.engine().add(ProbeResponder(0)).setReply(QByteArray::fromHex("10 20 30"));
    ScopedSerialPorts only({ meter.portPath() });

    SerialComm link;
    ProbeTimeouts timeouts;
    int timeoutsAtFailure = -1;
    connect(&link, &SerialComm::connectionError, this, [&] { timeoutsAtFailure = timeouts.count(); });
    QSignalSpy failed(&link, &SerialComm::connectionError);
    link.open();
    QVERIFY(failed.wait(10000));
    // An answer that names no protocol fails at once, not at the time-out.
    QCOMPARE(timeoutsAtFailure, 0);
    QTRY_COMPARE_WITH_TIMEOUT(meter.hostHandles(), 0, 10000);
}

void TestSerialSearch::linkDeletedInsideConnectionError_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("inside open") << "none";
    QTest::newRow("after probe time-out") << "silent";
    QTest::newRow("inside the port's readyRead") << "unknown";
}

void TestSerialSearch::linkDeletedInsideConnectionError()
{
    QFETCH(QString, setup);
    MeterSimulator meter;
    if (setup == "unknown")
        meter.engine().add(ProbeResponder(0));
    ScopedSerialPorts only(setup == "none" ? QStringList() : QStringList { meter.portPath() });

    QPointer<SerialComm> link = new SerialComm;
    int errors = 0;
    connect(link, &SerialComm::connectionError, this, [&] {
        ++errors;
        delete link.data();
    });
    link->open();
    QTRY_VERIFY_WITH_TIMEOUT(link.isNull(), 10000);
    QTest::qWait(50);
    QCOMPARE(errors, 1);
    QCOMPARE(meter.hostHandles(), 0);
}

void TestSerialSearch::closeAndDestructionReleaseEveryPort_data()
{
    QTest::addColumn<bool>("useClose");
    QTest::addColumn<bool>("waitForMeter");
    QTest::newRow("close after success") << true << true;
    QTest::newRow("destroy after success") << false << true;
    QTest::newRow("close while searching") << true << false;
    QTest::newRow("destroy while searching") << false << false;
}

void TestSerialSearch::closeAndDestructionReleaseEveryPort()
{
    QFETCH(bool, useClose);
    QFETCH(bool, waitForMeter);
    MeterSimulator silent;
    MeterSimulator meter;
    meter.engine().add(ProbeResponder(3)).setTiming(0, waitForMeter ? 0 : 500, 0);
    ScopedSerialPorts only({ meter.portPath(), silent.portPath() });

    QPointer<SerialComm> link = new SerialComm;
    QSignalSpy ready(link, &SerialComm::portReady);
    link->open();
    if (waitForMeter)
        QVERIFY(ready.wait(10000));
    else
        QTRY_COMPARE_WITH_TIMEOUT(silent.engine().received(), kProbe, 10000);
    if (useClose) {
        link->close();
        link->close();
    } else {
        delete link.data();
    }
    // Ports are free at once, not only after the event loop ran.
    QCOMPARE(meter.hostHandles(), 0);
    QCOMPARE(silent.hostHandles(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(link.isNull(), 10000);
    // No probe left behind reports anything later.
    QTest::qWait(1200);
}

void TestSerialSearch::connectionCheck()
{
    MeterSimulator meter;
    // The search and the first check are answered; then the meter falls silent.
    meter.engine().add(ProbeResponder(1)).setAnswerCount(2);
    meter.engine().add(ScriptResponder().add("ping", { { "pong", 0 } }));
    ScopedSerialPorts only({ meter.portPath() });

    auto *link = new SerialComm;
    QSignalSpy ready(link, &SerialComm::portReady);
    QSignalSpy maintained(link, &SerialComm::maintainConnection);
    link->open();
    QVERIFY(ready.wait(10000));

    link->checkConnection();
    QVERIFY(maintained.wait(10000));
    QCOMPARE(maintained.takeFirst().at(0).toBool(), true);
    link->endConnectionCheck();

    link->checkConnection();
    QVERIFY(maintained.wait(10000));
    QCOMPARE(maintained.takeFirst().at(0).toBool(), false);
    QVERIFY(!link->isConnected());

    // The port stays in use, and the forgotten probe no longer reads from it.
    QSignalSpy readable(link, &SerialComm::readyRead);
    link->writeData("ping", 4);
    QByteArray got;
    while (got.size() < 4 && readable.wait(10000))
        got += link->readAll();
    QCOMPARE(got, QByteArray("pong"));
    QCOMPARE(maintained.count(), 0);

    link->close();
    QCOMPARE(meter.hostHandles(), 0);
}

void TestSerialSearch::refusedPortIsNamed_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("toAccount"); // the account owns the first terminal
    QTest::addColumn<QString>("beside"); // a second terminal, the account's own
    QTest::addColumn<QString>("expected"); // %1: the first terminal's path

    const QString named = "connectionError refused=%1 group=dialout";
    QTest::newRow("group may open it") << 0660 << false << "" << named;
    QTest::newRow("beside a silent port") << 0660 << false << "silent" << named;
    QTest::newRow("beside a meter that answers") << 0660 << false << "meter"
                                                 << "portReady 3";
    QTest::newRow("group may only read") << 0640 << false << ""
                                         << "connectionError refused=%1 group=";
    QTest::newRow("its owner's alone") << 0600 << false << ""
                                       << "connectionError refused=%1 group=";
    QTest::newRow("the account's own, silent") << 0600 << true << ""
                                               << "connectionError refused= group=";
}

// The search as an account that may not open a port: the port is skipped as
// before, and when nothing answers the link names it with the group to join.
void TestSerialSearch::refusedPortIsNamed()
{
    QFETCH(int, mode);
    QFETCH(bool, toAccount);
    QFETCH(QString, beside);
    QFETCH(QString, expected);
    if (::geteuid() != 0)
        QSKIP("runs the search as another account: needs the superuser");
    SKIP_WHERE_CLOSED_TO_OTHER_ACCOUNTS();
    const group *dialout = ::getgrnam("dialout");
    if (!dialout)
        QSKIP("no dialout group on this machine");
    const uid_t account = 61005;

    MeterSimulator first;
    QVERIFY(setTerminalAccess(first, toAccount ? account : 0, dialout->gr_gid, mode_t(mode)));
    QStringList ports { first.portPath() };
    MeterSimulator other;
    if (!beside.isEmpty()) {
        QVERIFY(setTerminalAccess(other, account, account, 0600));
        ports << other.portPath();
    }
    if (beside == "meter")
        other.engine().sendNow(other.engine().add(ProbeResponder(3)).answerAhead());

    OtherAccountProcess search(account, account);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KANORO_SERIAL_PORTS", "only:" + ports.join(':'));
    search.setProcessEnvironment(env);
    search.setProcessChannelMode(QProcess::SeparateChannels);
    search.start(QCoreApplication::applicationDirPath() + "/meter_search", QStringList());
    // The other port's meter lives in this process and answers as it runs.
    QTRY_VERIFY_WITH_TIMEOUT(search.state() == QProcess::NotRunning, 40000);
    const QByteArray output = search.readAllStandardOutput().trimmed();
    QCOMPARE(search.exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(output), expected.replace("%1", first.portPath()));
    // The order is as before: the other port was probed either way, the
    // refused one never written to.
    QCOMPARE(first.engine().received(), toAccount ? kProbe : QByteArray());
    if (!beside.isEmpty())
        QCOMPARE(other.engine().received(), kProbe);
}

QTEST_GUILESS_MAIN(TestSerialSearch)
#include "tst_serialsearch.moc"
