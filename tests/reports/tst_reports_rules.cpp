// The report calculations and the report page, without an agent.
#include "app/Settings.h"
#include "reports/PDFPageRenderViewSmall.h"
#include "reports/ReportRules.h"
#include "reports/ViewReportMain.h"
#include "reports/ReportView.h"

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QLabel>
#include <QLayout>
#include <QTranslator>
#include <QtTest>

class TestReportsRules : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void durationRange_data();
    void durationRange();
    void safeFileNamePart_data();
    void safeFileNamePart();
    void jpgPathStaysInFolder_data();
    void jpgPathStaysInFolder();
    void pdfPath();
    void recentDays_data();
    void recentDays();
    void pageScaleFillsWidth();
    void petName_data();
    void petName();
    void sexAndSpecies_data();
    void sexAndSpecies();
    void rowsStackAboveSpacer();
    void serviceDump_data();
    void serviceDump();
    void serviceViewTakesAnswer_data();
    void serviceViewTakesAnswer();

private:
    QTranslator m_translator;
};

void TestReportsRules::initTestCase()
{
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    QCoreApplication::installTranslator(&m_translator);
}

void TestReportsRules::durationRange_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    const QDate today(2024, 3, 10);
    QTest::newRow("1 day") << 0 << today << today;
    QTest::newRow("3 days") << 1 << QDate(2024, 3, 8) << today;
    QTest::newRow("14 days") << 3 << QDate(2024, 2, 26) << today;
    QTest::newRow("90 days") << 6 << QDate(2023, 12, 12) << today;
    QTest::newRow("all data") << 7 << QDate() << QDate();
    QTest::newRow("set period") << 8 << QDate() << QDate();
}

void TestReportsRules::durationRange()
{
    QFETCH(int, index);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    const auto range = ReportRules::durationRange(index, QDate(2024, 3, 10));
    QCOMPARE(range.first, from);
    QCOMPARE(range.second, to);
    if (from.isValid())
        QCOMPARE(ReportRules::daysBackForDuration(index), int(from.daysTo(to)));
}

void TestReportsRules::safeFileNamePart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("part");
    QTest::newRow("plain") << "Rex" << "Rex";
    QTest::newRow("parent folder") << "../x" << "___x";
    QTest::newRow("hidden") << ".rex" << "_rex";
    QTest::newRow("inner dots stay") << "Mr. Rex" << "Mr. Rex";
    QTest::newRow("slashes") << "a/b/c" << "a_b_c";
    QTest::newRow("nul") << QString("a") + QChar(0) + "b" << "a_b";
}

void TestReportsRules::safeFileNamePart()
{
    QFETCH(QString, name);
    QFETCH(QString, part);
    QCOMPARE(ReportRules::safeFileNamePart(name), part);
}

void TestReportsRules::jpgPathStaysInFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "../x";
    QTest::newRow("deep") << "../../../../etc/passwd";
    QTest::newRow("long korean") << QString(300, QChar(0xD55C));
    QTest::newRow("long emoji") << QString::fromUtf8("\xF0\x9F\x90\xB6").repeated(200);
}

void TestReportsRules::jpgPathStaysInFolder()
{
    QFETCH(QString, name);
    const QString folder = QStringLiteral("/data/export");
    const QString path
        = ReportRules::jpgFilePath(folder, 7, name, QStringLiteral("Trend Graph"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    const QFileInfo info(path);
    QCOMPARE(info.absolutePath(), folder);
    QVERIFY(info.fileName().startsWith(QStringLiteral("007_")));
    QVERIFY(info.fileName().endsWith(QStringLiteral("_Trend Graph_20240305140709.jpg")));
    QVERIFY(info.fileName().toUtf8().size() < 255);
    QVERIFY(!info.fileName().contains(QChar(0xFFFD)));
    QVERIFY(info.fileName().isValidUtf16());
}

void TestReportsRules::pdfPath()
{
    const QDateTime at(QDate(2024, 3, 15), QTime(9, 30, 12));
    QCOMPARE(ReportRules::pdfFilePath(QStringLiteral("/tmp/out/"), QStringLiteral("Rex"), QString(),
                 QStringLiteral("'s Glucose"), at),
        QStringLiteral("/tmp/out/Rex's Glucose_20240315093012.pdf"));
    QCOMPARE(QFileInfo(ReportRules::pdfFilePath(QStringLiteral("/tmp/out"), QStringLiteral("../x"), QString(),
                           QStringLiteral("'s Glucose"), at))
                 .absolutePath(),
        QStringLiteral("/tmp/out"));
    QCOMPARE(ReportRules::jpgFilePath(QStringLiteral("/e"), 1234, QStringLiteral("Rex"), QString(), at),
        QStringLiteral("/e/1234_Rex__20240315093012.jpg"));
}

void TestReportsRules::recentDays_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("days");
    QTest::newRow("today") << QByteArray("UTC") << 0;
    QTest::newRow("two weeks") << QByteArray("UTC") << 14;
    QTest::newRow("half a year, over a summer-time change") << QByteArray("Europe/Berlin") << 180;
    QTest::newRow("a year") << QByteArray("Europe/Berlin") << 365;
}

void TestReportsRules::recentDays()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, days);
    const QByteArray oldZone = qgetenv("TZ");
    qputenv("TZ", zone);
    tzset();
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QPair<qint64, qint64> range = recentDaysMsecs(days);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const QDateTime to = QDateTime::fromMSecsSinceEpoch(range.second);
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(range.first);
    qputenv("TZ", oldZone);
    tzset();
    QVERIFY(range.second >= before && range.second <= after);
    // Calendar days in local time: the wall-clock time is kept over a
    // change to or from summer time.
    QCOMPARE(from.date().daysTo(to.date()), qint64(days));
    QCOMPARE(from.time(), to.time());
}

void TestReportsRules::pageScaleFillsWidth()
{
    // A4 without margins at 72 dpi: 595 points for 892 pixels.
    QVERIFY(qAbs(ReportRules::pageScale(QSizeF(210, 297), QMarginsF(), 72) - 595.0 / 892.0 * 210 / 25.4 * 72 / 595.0)
        < 1e-9);
    const double full = ReportRules::pageScale(QSizeF(210, 297), QMarginsF(), 600);
    const double margined = ReportRules::pageScale(QSizeF(210, 297), QMarginsF(10, 10, 10, 10), 600);
    QVERIFY(qAbs(full * 892 - 210 / 25.4 * 600) < 1e-6);
    QVERIFY(qAbs(margined / full - (1 - 20.0 / 210)) < 1e-9);
}

void TestReportsRules::petName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("65") << QString(65, 'a') << QString(65, 'a');
    QTest::newRow("66") << QString(66, 'a') << QString(65, 'a') + "...";
}

void TestReportsRules::petName()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    PDFPageRenderViewSmall page;
    page.setPetName(name);
    QCOMPARE(page.label("nameLabel")->text(), shown);
    QCOMPARE(page.label("userLabel")->text(), shown);
}

void TestReportsRules::sexAndSpecies_data()
{
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("sexText");
    QTest::addColumn<QString>("species");
    QTest::addColumn<QString>("speciesText");
    QTest::newRow("M Dog") << "M" << "Male" << "Dog" << "Dog";
    QTest::newRow("FS Cat") << "FS" << "Female (N.)" << "Cat" << "Cat";
    QTest::newRow("mn dog") << "mn" << "Male" << "dog" << "Cat";
    QTest::newRow("empty") << "" << "Male" << "" << "Cat";
    QTest::newRow("MN") << "MN" << "Male (N.)" << "Dog" << "Dog";
    QTest::newRow("F") << "F" << "Female" << "Dog" << "Dog";
}

void TestReportsRules::sexAndSpecies()
{
    QFETCH(QString, sex);
    QFETCH(QString, sexText);
    QFETCH(QString, species);
    QFETCH(QString, speciesText);
    PDFPageRenderViewSmall page;
    page.setPetSex(sex);
    page.setPetSpecies(species);
    QCOMPARE(page.label("genderLabel")->text(), sexText);
    QCOMPARE(page.label("insuranceLabel")->text(), speciesText);
    page.setDuration(QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"));
    QCOMPARE(page.label("durationLabel")->text(), QStringLiteral("2024-01-01~2024-01-31"));
    QCOMPARE(page.contentSize(), QSize(868, 1000));
    QCOMPARE(page.size(), QSize(892, 1263));
}

void TestReportsRules::rowsStackAboveSpacer()
{
    PDFPageRenderViewSmall page;
    QPointer<QLabel> first = new QLabel(QStringLiteral("first"));
    QPointer<QLabel> second = new QLabel(QStringLiteral("second"));
    page.addRowWidget(first);
    page.addRowWidget(second);
    QCOMPARE(page.firstContentWidget(), first.data());
    auto *layout = page.findChild<QWidget *>(QStringLiteral("contentView"))->layout();
    QCOMPARE(layout->count(), 3);
    QCOMPARE(layout->itemAt(1)->widget(), second.data());
    QVERIFY(layout->itemAt(2)->spacerItem());
    page.clearContent();
    QVERIFY(first.isNull());
    QVERIFY(second.isNull());
}

void TestReportsRules::serviceDump_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("dump");
    QTest::newRow("two records") << QByteArray(R"({"0":{"id":"1","glucose":"95","dDate":"2015-01-01","time":"08:00"},)"
                                               R"("1":{"id":"2","glucose":"120","dDate":"2015-01-02","time":"09:30"}})")
                                 << "(2)\n1\t95\t2015-01-01\t\t08:00\n2\t120\t2015-01-02\t\t09:30\n";
    QTest::newRow("gap and number") << QByteArray(R"({"0":{"id":7},"5":{"id":"x"}})") << "(2)\n\t\t\t\t\n\t\t\t\t\n";
    QTest::newRow("zero byte cuts") << QByteArray("{\"0\":{\"id\":\"1\"}}\0garbage", 23) << "(1)\n1\t\t\t\t\n";
    QTest::newRow("not json") << QByteArray("<html>") << "(0)\n";
}

void TestReportsRules::serviceDump()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, dump);
    QCOMPARE(ReportView::dumpRecords(ReportView::parseBody(body)), dump);
}

void TestReportsRules::serviceViewTakesAnswer_data()
{
    QTest::addColumn<bool>("listening");
    QTest::newRow("answer") << true;
    QTest::newRow("refused") << false;
}

void TestReportsRules::serviceViewTakesAnswer()
{
    QFETCH(bool, listening);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QByteArray request;
    connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [&request, socket] {
            request += socket->readAll();
            if (!request.contains("\r\n\r\n"))
                return;
            const QByteArray body = R"({"0":{"id":"1","glucose":"95","dDate":"2015-01-01","time":"08:00"}})";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    });
    const int port = server.serverPort();
    if (!listening)
        server.close();
    ReportView::setServicePort(port);
    ReportView view;
    QVERIFY(view.layout()->count() > 0);
    if (listening) {
        QTRY_COMPARE(view.reply().size(), 1);
        QVERIFY(request.startsWith("GET /helloSqlite?id=1&from=%222015-01-01%2000:00:00%22&to=%222015-01-05%2023:59:59%22"));
        QCOMPARE(view.layout()->count(), 0);
    } else {
        QTest::qWait(300);
        QVERIFY(view.reply().isEmpty());
        QVERIFY(view.layout()->count() > 0);
    }
}

QTEST_MAIN(TestReportsRules)
#include "tst_reports_rules.moc"
