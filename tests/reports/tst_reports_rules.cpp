// The report calculations and the report page, without an agent.
#include "TestPaths.h"
#include "app/Settings.h"
#include "reports/PDFPageRenderView.h"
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
#include <functional>

Q_DECLARE_METATYPE(QMarginsF)

using PageCall = std::function<void(ReportPage &)>;
Q_DECLARE_METATYPE(PageCall)
using PageMaker = std::function<ReportPage *()>;
Q_DECLARE_METATYPE(PageMaker)
Q_DECLARE_METATYPE(QMargins)

namespace {
// Answers every lookup with its context and key, so a test sees which
// context a text was looked up in.
class ContextEcho : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return QString::fromLatin1(context) + QLatin1Char(':') + QString::fromLatin1(sourceText);
    }
};

QStringList labelTexts(const ReportPage &page)
{
    QStringList texts;
    for (const QLabel *l : page.findChildren<QLabel *>())
        texts << l->objectName() + QLatin1Char('=') + l->text();
    texts.sort();
    return texts;
}
} // namespace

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
    void pageScaleFitsSheet_data();
    void pageScaleFitsSheet();
    void petName_data();
    void petName();
    void sexAndSpecies_data();
    void sexAndSpecies();
    void rowsStackAboveSpacer();
    void pageForm_data();
    void pageForm();
    void pagesShowSameTexts_data();
    void pagesShowSameTexts();
    void translationContexts();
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

void TestReportsRules::pageScaleFitsSheet_data()
{
    QTest::addColumn<QSizeF>("paper");
    QTest::addColumn<QMarginsF>("margins");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<bool>("widthBound");
    QTest::newRow("A4 portrait, page maker margins")
        << QSizeF(210, 297) << QMarginsF(4.23, 4.23, 4.23, 4.23) << 1200.0 << true;
    QTest::newRow("A4 portrait, wide side margins") << QSizeF(210, 297) << QMarginsF(20, 5, 5, 30) << 600.0 << true;
    // The page is a little taller than A4: without margins its height binds.
    QTest::newRow("A4 portrait, no margins") << QSizeF(210, 297) << QMarginsF() << 72.0 << false;
    QTest::newRow("A4 landscape") << QSizeF(297, 210) << QMarginsF(4.23, 4.23, 4.23, 4.23) << 1200.0 << false;
    QTest::newRow("Letter landscape") << QSizeF(279.4, 215.9) << QMarginsF(6.35, 6.35, 6.35, 6.35) << 600.0 << false;
}

void TestReportsRules::pageScaleFitsSheet()
{
    QFETCH(QSizeF, paper);
    QFETCH(QMarginsF, margins);
    QFETCH(double, dpi);
    QFETCH(bool, widthBound);
    const double scale = ReportRules::pageScale(paper, margins, dpi);
    // The page's size on the sheet, in millimetres.
    const double width = 892 * scale / dpi * 25.4;
    const double height = 1263 * scale / dpi * 25.4;
    const double h = (margins.left() + margins.right()) / paper.width();
    const double v = (margins.top() + margins.bottom()) / paper.height();
    const double printableWidth = paper.width() * (1 - qMax(h, v));
    const double printableHeight = paper.height() - margins.top() - margins.bottom();
    QVERIFY(width <= printableWidth + 1e-9);
    QVERIFY(height <= printableHeight + 1e-9);
    // One side fills its printable length; a width-bound page keeps the
    // printer scale of old (the share the margins leave, times the width).
    if (widthBound)
        QVERIFY(qAbs(width - printableWidth) < 1e-9);
    else
        QVERIFY(qAbs(height - printableHeight) < 1e-9);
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

void TestReportsRules::pageForm_data()
{
    QTest::addColumn<PageMaker>("make");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("maximum");
    QTest::addColumn<QSize>("contentSize");
    QTest::addColumn<QMargins>("margins");
    QTest::newRow("small") << PageMaker([] { return new PDFPageRenderViewSmall; }) << "PDFPageRenderViewSmall"
                           << QSize(892, 1263) << QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) << QSize(868, 1000)
                           << QMargins(12, 20, 12, 12);
    QTest::newRow("large") << PageMaker([] { return new PDFPageRenderView; }) << "PDFPageRenderView"
                           << QSize(1190, 1684) << QSize(1190, 1684) << QSize(1142, 1340) << QMargins(24, 40, 24, 24);
}

void TestReportsRules::pageForm()
{
    QFETCH(PageMaker, make);
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QSize, maximum);
    QFETCH(QSize, contentSize);
    QFETCH(QMargins, margins);
    QScopedPointer<ReportPage> page(make());
    QCOMPARE(page->objectName(), name);
    QCOMPARE(page->size(), size);
    QCOMPARE(page->minimumSize(), size);
    QCOMPARE(page->maximumSize(), maximum);
    page->setCategory(QStringLiteral("Logbook"));
    page->setDuration(QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"));
    page->setPetName(QStringLiteral("Wellington Bartholomew the Third"));
    page->setPetBirth(QStringLiteral("2015-03-04"));
    page->setPetSex(QStringLiteral("FS"));
    page->setPetSpecies(QStringLiteral("Dog"));
    page->setPageNumber(QStringLiteral("12"));
    page->setPrintTime(QStringLiteral("2024-02-01 09:30"));
    for (int row = 0; row < 30; ++row) {
        auto *cell = new QLabel(QStringLiteral("row %1").arg(row + 1));
        cell->setFixedHeight(30);
        cell->setStyleSheet(QStringLiteral("border: 1px solid #ce93b1; font: 16px;"));
        page->addRowWidget(cell);
    }
    page->show();
    page->hide();

    QCOMPARE(page->contentSize(), contentSize);
    const QRect content(page->contentPosition(), page->contentSize());
    const QRect inside = page->rect().marginsRemoved(margins);
    QVERIFY(inside.contains(content));
    // Every header and footer text lies inside the margins, whole and clear of the content area.
    for (const QLabel *l : page->findChildren<QLabel *>()) {
        if (l->parentWidget() != page.data())
            continue;
        QVERIFY2(inside.contains(l->geometry()), qPrintable(l->objectName()));
        QVERIFY2(!l->geometry().intersects(content), qPrintable(l->objectName()));
        QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->objectName()));
    }

    QImage image(page->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    page->render(static_cast<QPaintDevice *>(&image), QPoint(), QRegion(),
        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    QCOMPARE(image.pixel(page->width() - 1, page->height() - 1), qRgba(255, 255, 255, 255));
    QVERIFY(image.save(TestPaths::artifactDir() + QStringLiteral("/reports_page_") + QTest::currentDataTag()
        + QStringLiteral(".png")));
}

void TestReportsRules::pagesShowSameTexts_data()
{
    QTest::addColumn<PageCall>("call");
    QTest::addColumn<QString>("labelName");
    QTest::addColumn<QString>("text");
    QTest::newRow("category") << PageCall([](ReportPage &p) { p.setCategory(QStringLiteral("Logbook")); })
                              << "categoryLabel"
                              << "Logbook";
    QTest::newRow("duration") << PageCall([](ReportPage &p) {
        p.setDuration(QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"));
    }) << "durationLabel"
                              << "2024-01-01~2024-01-31";
    QTest::newRow("duration text") << PageCall([](ReportPage &p) { p.setDurationText(QStringLiteral("All Data")); })
                                   << "durationLabel"
                                   << "All Data";
    QTest::newRow("long name") << PageCall([](ReportPage &p) { p.setPetName(QString(66, QLatin1Char('a'))); })
                               << "userLabel" << QString(65, QLatin1Char('a')) + "...";
    QTest::newRow("birth") << PageCall([](ReportPage &p) { p.setPetBirth(QStringLiteral("2015-03-04 10:00:00")); })
                           << "birthLabel" << Settings::instance()->isoDateToDisplayText("2015-03-04 10:00:00");
    QTest::newRow("sex MN") << PageCall([](ReportPage &p) { p.setPetSex(QStringLiteral("MN")); }) << "genderLabel"
                            << "Male (N.)";
    QTest::newRow("sex fs") << PageCall([](ReportPage &p) { p.setPetSex(QStringLiteral("fs")); }) << "genderLabel"
                            << "Male";
    QTest::newRow("species Dog") << PageCall([](ReportPage &p) { p.setPetSpecies(QStringLiteral("Dog")); })
                                 << "insuranceLabel"
                                 << "Dog";
    QTest::newRow("species dog") << PageCall([](ReportPage &p) { p.setPetSpecies(QStringLiteral("dog")); })
                                 << "insuranceLabel"
                                 << "Cat";
    QTest::newRow("page") << PageCall([](ReportPage &p) { p.setPageNumber(QStringLiteral("3")); }) << "pageLabel"
                          << "3";
    QTest::newRow("printed") << PageCall([](ReportPage &p) { p.setPrintTime(QStringLiteral("2024-02-01 09:30")); })
                             << "printedLabel"
                             << "2024-02-01 09:30";
}

void TestReportsRules::pagesShowSameTexts()
{
    QFETCH(PageCall, call);
    QFETCH(QString, labelName);
    QFETCH(QString, text);
    PDFPageRenderViewSmall small;
    PDFPageRenderView large;
    call(small);
    call(large);
    QCOMPARE(large.label(labelName.toLatin1().constData())->text(), text);
    QCOMPARE(labelTexts(large), labelTexts(small));
    QCOMPARE(labelTexts(large).size(), 16);
}

void TestReportsRules::translationContexts()
{
    ContextEcho echo;
    QCoreApplication::installTranslator(&echo);
    PDFPageRenderViewSmall small;
    PDFPageRenderView large;
    QCoreApplication::removeTranslator(&echo);
    for (ReportPage *page : { static_cast<ReportPage *>(&small), static_cast<ReportPage *>(&large) }) {
        const QString own = page->metaObject()->className();
        QVERIFY(page->label("glucoseUnitLabel")->text().startsWith(own + ":LOG_BOOK_GLUCOSE_UNIT ("));
        QCOMPARE(page->label("insuranceTitle")->text(), own + ":PET_SPEICES");
        QCoreApplication::installTranslator(&echo);
        page->setPetSex(QStringLiteral("F"));
        page->setPetSpecies(QStringLiteral("Dog"));
        QCoreApplication::removeTranslator(&echo);
        QCOMPARE(page->label("genderLabel")->text(), QStringLiteral("PDFPageRenderView:PET_SEX_FEMALE"));
        QCOMPARE(page->label("insuranceLabel")->text(), QStringLiteral("PDFPageRenderView:PET_SPEICES_DOG"));
    }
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
