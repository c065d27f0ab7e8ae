// The downloaded readings' list shows each reading's time whole, hour
// included, under every time format and under the system locale the test
// runs in (fa_IR writes a word of nine letters beside the hour, in Persian
// digits, right to left).
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/Settings.h"
#include "download/DownloadRules.h"
#include "download/GlucosedownloadList.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCellCommon5Column.h"
#include "uikit/UITableViewHeaderCommon5Column.h"

#include <QLabel>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

class tst_DownloadTimes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void columnWidth_data();
    void columnWidth();
    void listShowsWholeTimes_data();
    void listShowsWholeTimes();

private:
    // Shared by all tests of the class; listShowsWholeTimes writes the time format into these
    // settings.
    std::unique_ptr<TempSettings> m_settings;
    QTranslator m_translator;
};

void tst_DownloadTimes::initTestCase()
{
    m_settings = std::make_unique<TempSettings>(TempSettings::externalAgent("http://127.0.0.1:9/"));
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    QCoreApplication::installTranslator(&m_translator);
    // The run under LANG=fa_IR must meet the Persian times it is for.
    if (qgetenv("LANG").startsWith("fa_IR"))
        QCOMPARE(QLocale::system().language(), QLocale::Persian);
}

void tst_DownloadTimes::columnWidth_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("format");
    for (const char *locale : { "C", "en_US", "ko_KR", "fa_IR", "ar_EG" }) {
        // Formats with and without an AM/PM text, whose length differs much between the locales;
        // that text is what makes a column wide.
        for (const char *format : { "hh:mm", "AP h:mm", "h:mm ap" })
            QTest::addRow("%s, %s", locale, format) << locale << format;
    }
}

// Wide enough for every time of day, never narrower than the form.
void tst_DownloadTimes::columnWidth()
{
    QFETCH(QString, locale);
    QFETCH(QString, format);
    QFont font(QStringLiteral("NanumGothic"));
    font.setPixelSize(17);
    const QFontMetrics metrics(font);
    const QLocale l(locale);
    // Passes 100 as the least width and 2 as the margin on either side. That is why a time must
    // fit into width - 4 below.
    const int width = DownloadRules::timeColumnWidth(metrics, format, l, 100, 2);
    QVERIFY(width >= 100);
    for (int hour = 0; hour < 24; ++hour) {
        // Runs through all 24 hours, because the longest text depends on the hour: 12-hour clocks
        // have hours of one and of two digits, and two half-day words.
        const QString text = l.toString(QTime(hour, 37), format);
        QVERIFY2(metrics.horizontalAdvance(text) <= width - 4, qPrintable(text));
    }
    // A time that is clearly narrower than the form's column must leave that column at its 100
    // pixels.
    if (metrics.horizontalAdvance(l.toString(QTime(22, 58), format)) < 90)
        QCOMPARE(width, 100);
}

void tst_DownloadTimes::listShowsWholeTimes_data()
{
    QTest::addColumn<QString>("format");
    for (const char *format : { "hh:mm", "AP h:mm", "h:mm AP", "ap h:mm", "h:mm ap" })
        QTest::newRow(format) << format;
}

// In the dialog's style: every row's time lies whole inside its column, and
// the column lies under its heading.
void tst_DownloadTimes::listShowsWholeTimes()
{
    QFETCH(QString, format);
    // Set before the list is made, so that its rows and its column width are worked out with this
    // format.
    Settings::instance()->setValue(QStringLiteral("time_format"), format);
    QWidget page;
    page.setStyleSheet(Settings::instance()->styleSheet());
    auto *layout = new QVBoxLayout(&page);
    auto *list = new GlucosedownloadList;
    list->setMinimumHeight(200);
    list->setMaximumHeight(200);
    // Covers midnight, the last minute before one o'clock, and hours of one and of two digits on
    // both halves of the day.
    const QList<QTime> times { QTime(0, 5), QTime(9, 30), QTime(12, 59), QTime(21, 45), QTime(23, 58) };
    QJsonArray readings;
    // QLocale::c() writes the hour in plain digits even under fa_IR, as ISO text needs. The offset
    // of +03:30 must not move the hour: the list is expected to show the time as written.
    for (const QTime &t : times) {
        readings.append(QJsonObject { { "breed", "11" },
            { "time", QStringLiteral("2024-05-02T%1:00+03:30").arg(QLocale::c().toString(t, "hh:mm")) },
            { "glucose_data", "120" } });
    }
    list->setData(11, QJsonArray { QJsonObject { { "pet_idx", "1" }, { "pet_name", "Rex" } } }, readings);
    layout->addWidget(list);
    page.resize(600, 260);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTRY_VERIFY(list->table()->cellAtRow(2));
    const QLabel *heading = list->header()->columnLabel(2);
    for (int r = 0; r < times.size(); ++r) {
        auto *cell = qobject_cast<UITableViewCellCommon5Column *>(list->table()->cellAtRow(r));
        if (!cell)
            continue; // below the visible rows
        const QLabel *time = cell->columnLabel(2);
        QCOMPARE(time->text(), QLocale::system().toString(times.at(r), format));
        // What is left for the text once the label's frame and its margin on both sides are taken
        // off. A text wider than this would be cut.
        const int room = time->contentsRect().width() - 2 * time->margin();
        QVERIFY2(time->fontMetrics().horizontalAdvance(time->text()) <= room,
            qPrintable(QStringLiteral("%1: %2 px in %3 px")
                           .arg(time->text())
                           .arg(time->fontMetrics().horizontalAdvance(time->text()))
                           .arg(room)));
        QCOMPARE(time->mapTo(&page, QPoint()).x(), heading->mapTo(&page, QPoint()).x());
        // Same left edge and same width: widening the time column has to widen its heading with
        // it.
        QCOMPARE(time->width(), heading->width());
    }
    if (format == QLatin1String("AP h:mm")) {
        page.grab().save(
            TestPaths::artifactDir() + QStringLiteral("/download_times_%1.png").arg(QLocale::system().name()));
    }
}

QTEST_MAIN(tst_DownloadTimes)
#include "tst_download_times.moc"
