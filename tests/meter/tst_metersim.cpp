// The meter simulator itself: how its engine answers, and the stand-alone
// program found by the real meter search.

#include "TestPaths.h"
#include "fakehid/FakeHid.h"
#include "meter/SerialComm.h"
#include "metersim/MeterSimulator.h"
#include "metersim/SimulatedReadings.h"

#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QtTest>

class TestMeterSim : public QObject {
    Q_OBJECT

private slots:
    void scriptWaitsForWholeRequests();
    void unknownBytesAreIgnored();
    void piecesKeepTheirOrderAndDelays();
    void eachLineHasAPathOfItsOwn();
    void probeAnsweredAhead();
    void programIsFoundByTheSearch();
    void readingsText_data();
    void readingsText();
    void madeUpReadings();
    void programRefusesBadInput_data();
    void programRefusesBadInput();
};

void TestMeterSim::scriptWaitsForWholeRequests()
{
    MeterEngine engine;
    QByteArray out;
    connect(&engine, &MeterEngine::output, this, [&](const QByteArray &b) { out += b; });
    ScriptResponder &script = engine.add(ScriptResponder().add("HELLO", { { "hi", 0 } }).add("BYE", { { "ciao", 0 } }));
    engine.feed("HEL");
    engine.feed("LOBY");
    QTRY_COMPARE_WITH_TIMEOUT(out, QByteArray("hi"), 10000);
    QVERIFY(!script.finished());
    engine.feed("E");
    QTRY_COMPARE_WITH_TIMEOUT(out, QByteArray("hiciao"), 10000);
    QVERIFY(script.finished());
    QCOMPARE(engine.received(), QByteArray("HELLOBYE"));
    QVERIFY(engine.ignored().isEmpty());
}

void TestMeterSim::unknownBytesAreIgnored()
{
    MeterEngine engine;
    ProbeResponder &probe = engine.add(ProbeResponder(1));
    QByteArray out;
    connect(&engine, &MeterEngine::output, this, [&](const QByteArray &b) { out += b; });
    engine.feed(QByteArray::fromHex("0102800304"));
    QTRY_COMPARE_WITH_TIMEOUT(out, QByteArray::fromHex("001020"), 10000);
    QCOMPARE(engine.ignored(), QByteArray::fromHex("01020304"));
    QCOMPARE(probe.probesSeen(), 1);
}

void TestMeterSim::piecesKeepTheirOrderAndDelays()
{
    MeterEngine engine;
    QList<QPair<QByteArray, qint64>> pieces;
    QElapsedTimer clock;
    connect(&engine, &MeterEngine::output, this, [&](const QByteArray &b) { pieces.append({ b, clock.elapsed() }); });
    engine.add(ProbeResponder(3)).setTiming(1, 100, 50);
    clock.start();
    engine.feed(QByteArray("\x80", 1));
    engine.send({ { "late", 0 } });
    QTRY_COMPARE_WITH_TIMEOUT(pieces.size(), 4, 10000);
    QCOMPARE(pieces.at(0).first, QByteArray::fromHex("00"));
    QCOMPARE(pieces.at(2).first, QByteArray::fromHex("2e"));
    QCOMPARE(pieces.at(3).first, QByteArray("late"));
    QVERIFY(pieces.at(0).second >= 95);
    QVERIFY(pieces.at(2).second - pieces.at(1).second >= 45);
    QVERIFY(!engine.busy());
}

// Terminal numbers are reused at once, and a serial port is locked under the
// name it is opened by: each line has a path no line had before, and the
// path of a line that is gone leads nowhere.
void TestMeterSim::eachLineHasAPathOfItsOwn()
{
    QString gone;
    {
        MeterSimulator line;
        gone = line.portPath();
        QVERIFY(QFileInfo::exists(gone));
    }
    MeterSimulator next;
    QVERIFY(next.isOpen());
    QVERIFY(next.portPath() != gone);
    QVERIFY(!QFileInfo::exists(gone));
}

// An answer put on the line before the port is opened waits there, and the
// probe it answers gets no second one.
void TestMeterSim::probeAnsweredAhead()
{
    MeterSimulator line;
    ProbeResponder &probe = line.engine().add(ProbeResponder(2));
    line.engine().sendNow(probe.answerAhead());
    QSerialPort port;
    port.setPortName(line.portPath());
    QVERIFY(port.open(QIODevice::ReadWrite));
    QTRY_COMPARE_WITH_TIMEOUT(port.bytesAvailable(), qint64(3), 10000);
    QCOMPARE(port.readAll(), QByteArray::fromHex("001d2d"));
    port.write("\x80", 1);
    QTRY_COMPARE_WITH_TIMEOUT(probe.probesSeen(), 1, 10000);
    QVERIFY(!line.engine().busy());
    QCOMPARE(line.engine().sent(), QByteArray::fromHex("001d2d"));
}

void TestMeterSim::programIsFoundByTheSearch()
{
    QProcess program;
    program.start(
        TestPaths::binary(QStringLiteral("kanoro_metersim")), { "--protocol", "2", "--chunk", "1", "--gap", "30" });
    QVERIFY2(program.waitForStarted(5000), qPrintable(program.errorString()));
    QVERIFY(program.waitForReadyRead(5000));
    const QString path = QString::fromLocal8Bit(program.readLine()).trimmed();
    QVERIFY2(QFileInfo(path).symLinkTarget().startsWith("/dev/"), qPrintable(path));

    FakeHid noHid;
    ScopedSerialPorts only({ path });
    auto *link = new SerialComm;
    QSignalSpy ready(link, &SerialComm::portReady);
    link->open();
    QVERIFY(ready.wait(10000));
    QCOMPARE(link->protocolType(), 2);
    delete link;
    program.kill();
    program.waitForFinished(3000);
    // Killed, the program leaves its line's folder behind.
    QDir(QFileInfo(path).path()).removeRecursively();
}

// The readings file of the simulator program: one reading a line.
void TestMeterSim::readingsText_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error"); // empty: read
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("flag"); // of the last reading
    QTest::addColumn<int>("breedIndex");
    QTest::newRow("protocol 3, cat slot 3") << 3 << "2024-05-02 07:30 112 cat3"
                                            << "" << 1 << 0x60 << 1;
    QTest::newRow("protocol 3, dog slot 2, seconds") << 3 << "# first\n\n  2024-05-02 07:30:15\t 0 dog2 \n"
                                                     << "" << 1 << 0x10 << 1;
    QTest::newRow("protocol 2, cat slot 4") << 2 << "2024-05-02 07:30 65535 CAT4\n"
                                            << "" << 1 << 2 << 4;
    QTest::newRow("protocol 1, dog") << 1 << "2024-05-02 07:30 112 dog1\n2024-05-03 08:00 99 dog3"
                                     << "" << 2 << 1 << 3;
    QTest::newRow("nothing but comments") << 3 << "# none\n\n"
                                          << "" << 0 << -1 << -1;
    QTest::newRow("three fields") << 3 << "2024-05-02 07:30 112\n"
                                  << "line 1: not \"DATE TIME VALUE SLOT\": 2024-05-02 07:30 112" << 0 << -1 << -1;
    QTest::newRow("no date") << 3 << "# x\n02.05.2024 07:30 112 dog1"
                             << "line 2: no date from 2000 to 2099 (yyyy-MM-dd): 02.05.2024 07:30 112 dog1" << 0 << -1
                             << -1;
    QTest::newRow("year before the meters")
        << 3 << "1999-12-31 23:00 112 dog1"
        << "line 1: no date from 2000 to 2099 (yyyy-MM-dd): 1999-12-31 23:00 112 dog1" << 0 << -1 << -1;
    QTest::newRow("no time") << 3 << "2024-05-02 25:30 112 dog1"
                             << "line 1: no time (HH:mm or HH:mm:ss): 2024-05-02 25:30 112 dog1" << 0 << -1 << -1;
    QTest::newRow("value too large") << 3 << "2024-05-02 07:30 65536 dog1"
                                     << "line 1: no value from 0 to 65535: 2024-05-02 07:30 65536 dog1" << 0 << -1
                                     << -1;
    QTest::newRow("value below zero") << 3 << "2024-05-02 07:30 -1 dog1"
                                      << "line 1: no value from 0 to 65535: 2024-05-02 07:30 -1 dog1" << 0 << -1 << -1;
    QTest::newRow("no such slot") << 3 << "2024-05-02 07:30 112 dog5"
                                  << "line 1: no slot (dog1 to dog4, cat1 to cat4): 2024-05-02 07:30 112 dog5" << 0
                                  << -1 << -1;
}

void TestMeterSim::readingsText()
{
    QFETCH(int, protocol);
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(int, count);
    QFETCH(int, flag);
    QFETCH(int, breedIndex);
    QString said = "not cleared";
    const QList<ProtocolReplies::StoredReading> readings = SimulatedReadings::parse(text, protocol, &said);
    QCOMPARE(said, error);
    QCOMPARE(readings.size(), count);
    if (count == 0)
        return;
    const ProtocolReplies::StoredReading &last = readings.last();
    QCOMPARE(int(last.flag), flag);
    if (protocol == 2)
        QCOMPARE(int(last.breedIndex), breedIndex);
    QCOMPARE(last.clockDate, last.time.date());
}

// Made up: on the days before today, four a day, dog and cat by turns; the
// same set all day long.
void TestMeterSim::madeUpReadings()
{
    const QDate today(2024, 5, 10);
    const QList<ProtocolReplies::StoredReading> readings = SimulatedReadings::spread(10, 3, today);
    QCOMPARE(readings.size(), 10);
    QCOMPARE(readings.first().clockDate, QDate(2024, 5, 7));
    QCOMPARE(readings.first().clockTime, QTime(7, 30));
    QCOMPARE(readings.last().clockDate, QDate(2024, 5, 9));
    QCOMPARE(readings.last().clockTime, QTime(12, 0));
    for (int i = 0; i < readings.size(); ++i) {
        QCOMPARE(int(readings.at(i).flag), i % 2 ? 0x40 : 0x00);
        QVERIFY(readings.at(i).value >= 80 && readings.at(i).value < 340);
        if (i > 0)
            QVERIFY(readings.at(i - 1).time < readings.at(i).time);
    }
    const QList<ProtocolReplies::StoredReading> twice = SimulatedReadings::spread(10, 3, today);
    QCOMPARE(twice.last().time, readings.last().time);
    QCOMPARE(twice.last().value, readings.last().value);
    const QList<ProtocolReplies::StoredReading> older = SimulatedReadings::spread(3, 2, today);
    QCOMPARE(older.first().clockDate, QDate(2024, 5, 9));
    QCOMPARE(int(older.at(1).flag), 2);
    QCOMPARE(int(older.at(1).breedIndex), 1);
    QVERIFY(SimulatedReadings::spread(0, 1, today).isEmpty());
}

void TestMeterSim::programRefusesBadInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("protocol 4") << QStringList { "--protocol", "4" } << "--protocol is 1, 2 or 3";
    QTest::newRow("too many for protocol 1")
        << QStringList { "--protocol", "1", "--count", "1001" } << "a protocol-1 meter holds at most 1000 readings";
    QTest::newRow("count and file") << QStringList { "--count", "3", "--readings", "x" }
                                    << "--count and --readings exclude each other";
    QTest::newRow("no such file") << QStringList { "--readings", "/nonexistent/readings.txt" }
                                  << "/nonexistent/readings.txt: ";
    QTest::newRow("bad clock") << QStringList { "--clock", "tomorrow" } << "--clock is";
}

void TestMeterSim::programRefusesBadInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QProcess program;
    program.start(TestPaths::binary(QStringLiteral("kanoro_metersim")), arguments);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitCode(), 2);
    QVERIFY(program.readAllStandardOutput().isEmpty());
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(said.startsWith("kanoro_metersim: " + message), qPrintable(said));
}

QTEST_GUILESS_MAIN(TestMeterSim)
#include "tst_metersim.moc"
