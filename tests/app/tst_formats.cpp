// Glucose texts, range checks, date conversions and the language table.

#include "TempSettings.h"
#include "app/DayBounds.h"
#include "app/ReadingTime.h"
#include "app/Settings.h"

#include <QtTest>
#include <ctime>

namespace {
// Changes the zone for the whole process. The environment variable alone is not enough: the C
// library holds the zone it read before, and tzset() makes it read TZ again, so both calls are
// needed, in this order.
void setZone(const char *tz)
{
    qputenv("TZ", tz);
    tzset();
}
} // namespace

// Most checks here come as a _data function with named rows and a function of the same name that
// runs once for each row. Two things outlive a single row: the process's time zone, which
// cleanup() resets, and stored settings, so a function that depends on a setting writes it itself
// before it looks at the result. Functions that depend on the zone call setZone() first for the
// same reason.
class tst_Formats : public QObject {
    Q_OBJECT

    TempSettings m_temp { { { "language_type", "en_US" }, { "glucose_unit", "mg/dL" } } };

private slots:
    // Qt Test calls this after each test function and after each data row, also when one failed,
    // so no zone set by a row reaches the next one. What starts without a setZone() of its own
    // after that runs in UTC.
    void cleanup() { setZone("UTC"); }

    // The rows fix the order in which the rules apply: a ketone mark first, then the Hi or Lo
    // flag, then the limits of 10 and 600 mg/dL, and the unit last. The value is given in mg/dL
    // whatever the unit to show; mmol/L divides it by about 18, so 125.6 becomes 6.97 and shows as
    // 7.0.
    void formatGlucose_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("hilo");
        QTest::addColumn<QString>("ketone");
        QTest::addColumn<QString>("expected");
        QTest::newRow("mg/dL rounds") << "mg/dL"
                                      << "125.6"
                                      << ""
                                      << ""
                                      << "126";
        QTest::newRow("mmol/L one decimal") << "mmol/L"
                                            << "125.6"
                                            << ""
                                            << ""
                                            << "7.0";
        QTest::newRow("601 is Hi") << "mg/dL"
                                   << "601"
                                   << ""
                                   << ""
                                   << "Hi";
        QTest::newRow("600 shows") << "mg/dL"
                                   << "600"
                                   << ""
                                   << ""
                                   << "600";
        // 9.5 would round to 10, which is shown as a number, yet Lo is expected: the limit is held
        // against the value as it came, before rounding.
        QTest::newRow("9.5 is Lo") << "mg/dL"
                                   << "9.5"
                                   << ""
                                   << ""
                                   << "Lo";
        QTest::newRow("10 shows") << "mg/dL"
                                  << "10"
                                  << ""
                                  << ""
                                  << "10";
        QTest::newRow("10 in mmol/L") << "mmol/L"
                                      << "10"
                                      << ""
                                      << ""
                                      << "0.6";
        QTest::newRow("600 in mmol/L") << "mmol/L"
                                       << "600"
                                       << ""
                                       << ""
                                       << "33.3";
        // Text that cannot be read as a number is expected to show as Lo, like a value below 10,
        // and not as an empty text.
        QTest::newRow("not a number") << "mg/dL"
                                      << "abc"
                                      << ""
                                      << ""
                                      << "Lo";
        // The flag decides even against the number: 55 lies well inside the limits and still shows
        // as Hi, and in the next row 700 shows as Lo.
        QTest::newRow("Hi flag wins") << "mg/dL"
                                      << "55"
                                      << "Hi"
                                      << ""
                                      << "Hi";
        QTest::newRow("Lo flag wins") << "mg/dL"
                                      << "700"
                                      << "Lo"
                                      << ""
                                      << "Lo";
        QTest::newRow("flags are case-exact") << "mg/dL"
                                              << "55"
                                              << "hi"
                                              << ""
                                              << "55";
        // The ketone mark outranks the Hi flag given with it, and the value's text is passed on as
        // it is behind "[k]". The next row shows that neither unit nor rounding touches it: 120.50
        // keeps its last zero in mmol/L.
        QTest::newRow("ketone keeps text") << "mg/dL"
                                           << "120"
                                           << "Hi"
                                           << "kt"
                                           << "[k]120";
        QTest::newRow("ketone in mmol/L") << "mmol/L"
                                          << "120.50"
                                          << ""
                                          << "kt"
                                          << "[k]120.50";
        // The unit is compared with its exact case here: a small l at the end is not mmol/L, so
        // 125.6 is rounded to 126 instead of divided. The range check below is looser and takes
        // "MMOL/L" for mmol/L.
        QTest::newRow("unknown unit is mg/dL") << "mmol/l"
                                               << "125.6"
                                               << ""
                                               << ""
                                               << "126";
    }
    void formatGlucose()
    {
        QFETCH(QString, unit);
        QFETCH(QString, value);
        QFETCH(QString, hilo);
        QFETCH(QString, ketone);
        QFETCH(QString, expected);
        Settings settings;
        settings.setValue("glucose_unit", unit);
        // The unit is stored before either call, and the snapshot is taken after it, so both
        // format with the row's unit. A rule added to only one of the two ways of formatting fails
        // here.
        QCOMPARE(settings.formatGlucose(value, hilo, ketone), expected);
        // Worker threads format through a snapshot taken here; it must agree.
        QCOMPARE(settings.snapshot().formatGlucose(value, hilo, ketone), expected);
    }

    // Formats in a worker thread with nothing but the snapshot. 180.16 mg/dL divided by about 18
    // gives 10.0, which also shows that the unit stored before the snapshot went along with it.
    void snapshotWorksOffTheGuiThread()
    {
        Settings settings;
        settings.setValue("glucose_unit", "mmol/L");
        const SettingsSnapshot snapshot = settings.snapshot();
        QString fromThread;
        // create() only prepares the thread; the function runs after start(). It writes to
        // fromThread by reference and leaves the comparison to the test's own thread, because a
        // QCOMPARE that fails inside the lambda would only return from the lambda.
        QThread *thread = QThread::create([&] { fromThread = snapshot.formatGlucose("180.16", "", ""); });
        thread->start();
        // The result may be read only after this wait: it ensures that the worker has finished
        // writing fromThread. The thread object may also be deleted only once its thread has
        // ended.
        QVERIFY(thread->wait(5000));
        delete thread;
        QCOMPARE(fromThread, QString("10.0"));
        QVERIFY(snapshot.isMmolUnit());
    }

    // Both ends of a range belong to it: 10 to 600 in mg/dL and 0.6 to 33.3 in mmol/L, which are
    // the same limits as formatGlucose shows them in the two units. In mg/dL the value must also
    // be whole, so 120.5 is refused although it lies between the limits.
    void glucoseInRange_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("expected");
        QTest::newRow("fraction in mg/dL") << 120.5 << "mg/dL" << false;
        QTest::newRow("lower mg/dL bound") << 10.0 << "mg/dL" << true;
        QTest::newRow("upper mg/dL bound") << 600.0 << "mg/dL" << true;
        QTest::newRow("below mg/dL") << 9.0 << "mg/dL" << false;
        QTest::newRow("above mg/dL") << 601.0 << "mg/dL" << false;
        QTest::newRow("upper mmol/L bound") << 33.3 << "mmol/L" << true;
        QTest::newRow("above mmol/L") << 33.4 << "mmol/L" << false;
        QTest::newRow("lower mmol/L bound") << 0.6 << "mmol/L" << true;
        // 5.5 tells the two sets of limits apart: as mg/dL it would fail twice, being below 10 and
        // not whole, so only the mmol/L limits can accept it.
        QTest::newRow("capital unit uses mmol/L limits") << 5.5 << "MMOL/L" << true;
    }
    void glucoseInRange()
    {
        QFETCH(double, value);
        QFETCH(QString, unit);
        QFETCH(bool, expected);
        Settings settings;
        QCOMPARE(settings.isGlucoseInRange(value, unit), expected);
    }

    // The text carries the offset that the zone has at that instant, not a fixed one for the zone:
    // both New York rows read 09:30, with -05:00 in March and -04:00 in July. UTC is written as Z
    // rather than +00:00.
    void isoText_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<qint64>("msecs");
        QTest::addColumn<QString>("iso");
        QTest::newRow("epoch in Seoul") << QByteArray("Asia/Seoul") << qint64(0) << "1970-01-01T09:00:00+09:00";
        QTest::newRow("UTC writes Z") << QByteArray("UTC") << qint64(0) << "1970-01-01T00:00:00Z";
        QTest::newRow("New York winter") << QByteArray("America/New_York") << qint64(1551796200000)
                                         << "2019-03-05T09:30:00-05:00";
        QTest::newRow("New York summer") << QByteArray("America/New_York") << qint64(1562333400000)
                                         << "2019-07-05T09:30:00-04:00";
        QTest::newRow("milliseconds dropped")
            << QByteArray("Asia/Seoul") << qint64(1551745800123) << "2019-03-05T09:30:00+09:00";
    }
    void isoText()
    {
        QFETCH(QByteArray, zone);
        QFETCH(qint64, msecs);
        QFETCH(QString, iso);
        setZone(zone.constData());
        QCOMPARE(Settings::msecsToIsoDateTimeString(QString::number(msecs)), iso);
        // The date-time keeps the milliseconds and only the text drops them. For 1551745800123 the
        // whole number is expected here, while the text parsed back below gives 1551745800000,
        // which is what msecs / 1000 * 1000 yields.
        const QDateTime local = Settings::msecsToDateTime(QString::number(msecs));
        QCOMPARE(local.toMSecsSinceEpoch(), msecs);
        QCOMPARE(Settings::toIsoDateTimeString(local), iso);
        // The agent's text parses back to the same instant.
        QCOMPARE(QDateTime::fromString(iso, Qt::ISODate).toMSecsSinceEpoch(), msecs / 1000 * 1000);
    }

    void dateConversions()
    {
        setZone("Asia/Seoul");
        QCOMPARE(Settings::dateToIsoDateTimeString(QDate(2019, 3, 5)), QString("2019-03-05T00:00:00+09:00"));
        QCOMPARE(Settings::dateToIsoDateString(QDate(2019, 3, 5)), QString("2019-03-05"));
        // An invalid date gives an empty text and no made-up day. QString compares null and empty
        // as equal, so the checks against QString() accept either.
        QCOMPARE(Settings::dateToIsoDateString(QDate()), QString());
        QCOMPARE(Settings::textToIsoDateTimeString("2019-03-05", "yyyy-MM-dd"), QString("2019-03-05T00:00:00+09:00"));
        QCOMPARE(Settings::textToIsoDateTimeString("05/03/2019", "yyyy-MM-dd"), QString());
        // Text that is not a number counts as 0 milliseconds, so the result is the epoch in the
        // zone set above, 09:00 in Seoul, and not an empty text as for an invalid date.
        QCOMPARE(Settings::msecsToIsoDateTimeString("garbage"), QString("1970-01-01T09:00:00+09:00"));
        QCOMPARE(Settings::toIsoDateTimeString(QDateTime()), QString());
        QVERIFY(!Settings::isValidDateTime(QDateTime()));
        setZone("America/New_York");
        QCOMPARE(Settings::dateToIsoDateTimeString(QDate(2019, 7, 5)), QString("2019-07-05T00:00:00-04:00"));
        QCOMPARE(Settings::dateToIsoDateTimeString(QDate(2019, 1, 5)), QString("2019-01-05T00:00:00-05:00"));
    }

    // A day starts at its first instant, also where summer time starts at
    // midnight and that midnight does not exist.
    void dayStart_data()
    {
        // The rows give the start of the day and of the day after, because a day need not last 24
        // hours. On 2024-09-08 Santiago goes from 04:00 UTC to 03:00 UTC of the next day, 23
        // hours; Berlin's day with the repeated hour lasts 25. Adding a fixed 24 hours to the
        // start would fail in both.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("nextStart");
        QTest::newRow("Santiago, no midnight") << QByteArray("America/Santiago") << QDate(2024, 9, 8)
                                               << "2024-09-08T01:00:00-03:00"
                                               << "2024-09-09T00:00:00-03:00";
        QTest::newRow("Santiago, day before") << QByteArray("America/Santiago") << QDate(2024, 9, 7)
                                              << "2024-09-07T00:00:00-04:00"
                                              << "2024-09-08T01:00:00-03:00";
        QTest::newRow("Asuncion") << QByteArray("America/Asuncion") << QDate(2023, 10, 1)
                                  << "2023-10-01T01:00:00-03:00"
                                  << "2023-10-02T00:00:00-03:00";
        QTest::newRow("Havana") << QByteArray("America/Havana") << QDate(2024, 3, 10) << "2024-03-10T01:00:00-04:00"
                                << "2024-03-11T00:00:00-04:00";
        QTest::newRow("Beirut") << QByteArray("Asia/Beirut") << QDate(2024, 3, 31) << "2024-03-31T01:00:00+03:00"
                                << "2024-04-01T00:00:00+03:00";
        QTest::newRow("Cairo") << QByteArray("Africa/Cairo") << QDate(2024, 4, 26) << "2024-04-26T01:00:00+03:00"
                               << "2024-04-27T00:00:00+03:00";
        // The Azores move from -01:00 to an offset of zero on this day, and a zero offset is
        // written as Z in a zone other than UTC too.
        QTest::newRow("Azores") << QByteArray("Atlantic/Azores") << QDate(2024, 3, 31) << "2024-03-31T01:00:00Z"
                                << "2024-04-01T00:00:00Z";
        QTest::newRow("Berlin, repeated hour") << QByteArray("Europe/Berlin") << QDate(2024, 10, 27)
                                               << "2024-10-27T00:00:00+02:00"
                                               << "2024-10-28T00:00:00+01:00";
        QTest::newRow("Seoul") << QByteArray("Asia/Seoul") << QDate(2024, 9, 8) << "2024-09-08T00:00:00+09:00"
                               << "2024-09-09T00:00:00+09:00";
    }
    void dayStart()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        QFETCH(QString, start);
        QFETCH(QString, nextStart);
        setZone(zone.constData());
        QCOMPARE(DayBounds::dayStartText(day), start);
        QCOMPARE(DayBounds::dayStartMsecs(day), QDateTime::fromString(start, Qt::ISODate).toMSecsSinceEpoch());
        // The end of a day is its last millisecond, one before the next day starts. Insert the
        // period below and its to_date is the next day's start itself: for Seoul the end is
        // 23:59:59.999 on the 8th, but to_date reads 2024-09-09T00:00:00+09:00.
        QCOMPARE(DayBounds::dayEndMsecs(day), QDateTime::fromString(nextStart, Qt::ISODate).toMSecsSinceEpoch() - 1);
        // Settings and DayBounds must name the same first instant, from a date as well as from
        // text without a time.
        QCOMPARE(Settings::dateToIsoDateTimeString(day), start);
        QCOMPARE(Settings::textToIsoDateTimeString(day.toString("yyyy-MM-dd"), "yyyy-MM-dd"), start);

        QJsonObject params;
        // The last day is included, so the same day given twice covers that one whole day and not
        // an empty period.
        DayBounds::insertPeriod(params, day, day);
        QCOMPARE(params.value("from_date").toString(), start);
        QCOMPARE(params.value("to_date").toString(), nextStart);
    }

    void unknownDay()
    {
        setZone("America/Santiago");
        QJsonObject params;
        DayBounds::insertPeriod(params, QDate(), QDate(2024, 9, 8));
        // An unknown day gives no text; the agent refuses such a period.
        QVERIFY(params.value("from_date").toString().isEmpty());
        // The known end is still filled in when the start is unknown: the last day is the 8th, so
        // the text is the start of the 9th.
        QCOMPARE(params.value("to_date").toString(), QString("2024-09-09T00:00:00-03:00"));
        QCOMPARE(DayBounds::dayStartText(QDate()), QString());
        // A time that does not exist stays unanswered rather than moved.
        QCOMPARE(Settings::textToIsoDateTimeString("2024-09-08 00:30", "yyyy-MM-dd HH:mm"), QString());
    }

    // A reading shows the clock time it was recorded with, in any zone; on a
    // local time axis it sits at that clock time.
    void recordedTime_data()
    {
        // The test shows these rows in Berlin. 07:15 in Seoul is 00:15 there, but 07:15 is
        // expected both in the text and on the axis, so the offset in the reading's own text
        // decides the clock time.
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("dDate");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("placed"); // local clock time on the axis, Berlin
        QTest::newRow("recorded in Seoul") << "2024-05-01T07:15:00+09:00"
                                           << ""
                                           << "2024-05-01 07:15"
                                           << "2024-05-01 07:15";
        QTest::newRow("recorded in Santiago, late") << "2024-05-01T23:30:00-04:00"
                                                    << ""
                                                    << "2024-05-01 23:30"
                                                    << "2024-05-01 23:30";
        // Berlin's clocks jump from 02:00 to 03:00 on this day. The text still says 02:30, but the
        // local axis has no such time, so the reading sits at 03:00, the first instant after the
        // gap, and not at 03:30.
        QTest::newRow("skipped here") << "2024-03-31T02:30:00+09:00"
                                      << ""
                                      << "2024-03-31 02:30"
                                      << "2024-03-31 03:00";
        // Without a time text the instant comes from dDate, in milliseconds since the epoch, and
        // is shown in the local zone. The row builds it from a text with an offset, so it does not
        // depend on the zone in force while the rows are made.
        QTest::newRow("no time text")
            << ""
            << QString::number(QDateTime::fromString("2024-05-01T09:00:00+02:00", Qt::ISODate).toMSecsSinceEpoch())
            << "2024-05-01 09:00"
            << "2024-05-01 09:00";
    }
    void recordedTime()
    {
        QFETCH(QString, time);
        QFETCH(QString, dDate);
        QFETCH(QString, shown);
        QFETCH(QString, placed);
        setZone("Europe/Berlin");
        const QDateTime recorded = ReadingTime::recorded(time, dDate);
        QCOMPARE(recorded.toString("yyyy-MM-dd hh:mm"), shown);
        // axisMsecs() gives an instant whose local clock time is the recorded one, not the instant
        // of the recording, so it is turned back into text in the local zone for this comparison.
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(ReadingTime::axisMsecs(recorded)).toString("yyyy-MM-dd hh:mm"), placed);
    }

    void displayTexts()
    {
        setZone("Asia/Seoul");
        Settings settings;
        settings.setValue("date_format", "dd/MMM/yyyy");
        QCOMPARE(settings.isoDateToDisplayText("2019-03-05T09:30:00+09:00"), QString("05/Mar/2019"));
        QCOMPARE(settings.isoDateToDisplayText("2019-03-05"), QString("05/Mar/2019"));
        QCOMPARE(settings.isoDateToDisplayText("no date"), QString());
        // A date whose local midnight does not exist is still that date.
        setZone("America/Santiago");
        QCOMPARE(settings.isoDateToDisplayText("2024-09-08"), QString("08/Sep/2024"));
        QCOMPARE(settings.dateToDisplayText(QDate(2024, 9, 8)), QString("08/Sep/2024"));
        QCOMPARE(settings.dateToDisplayText(QDate()), QString());
        // Must come before msecs is made: that date-time is built from a local clock time, and the
        // texts below are read back in the same zone.
        setZone("Asia/Seoul");
        settings.setValue("date_format", "yyyy-MM-dd");
        settings.setValue("time_format", "AP h:mm");
        // 2019-03-05 14:05 in Seoul.
        const QString msecs = QString::number(QDateTime(QDate(2019, 3, 5), QTime(14, 5)).toMSecsSinceEpoch());
        // The format puts AP before the hour, which makes the clock a 12-hour one: 14:05 becomes
        // PM 2:05. The second argument says whether the time follows the date.
        QCOMPARE(settings.msecsToDisplayText(msecs, true), QString("2019-03-05 PM 2:05"));
        QCOMPARE(settings.msecsToDisplayText(msecs, false), QString("2019-03-05"));
        QCOMPARE(settings.msecsToDisplayText(Settings::msecsToDateTime(msecs), true), QString("2019-03-05 PM 2:05"));
        QCOMPARE(settings.snapshot().msecsToDisplayText(msecs, true), QString("2019-03-05 PM 2:05"));
        // With no stored date format the text is empty; no other format steps in.
        settings.remove("date_format");
        QCOMPARE(settings.msecsToDisplayText(msecs, false), QString());
    }

    // Index 0 stands for the system language, and a code that is not in the table, or is written
    // in another case, falls back to it. The rows for 1 to 7 need a system locale other than these
    // codes, since systemLanguageComesFirst() expects 0 for the system's own.
    void languageTable_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("font");
        const QString system = QLocale::system().name();
        QTest::newRow("pt_BR") << "pt_BR" << 1 << "pt_BR"
                               << "Arial Unicode MS";
        QTest::newRow("zh_CN") << "zh_CN" << 2 << "zh_CN"
                               << "Arial Unicode MS";
        QTest::newRow("en_US") << "en_US" << 3 << "en_US"
                               << "Arial Unicode MS";
        QTest::newRow("en_NZ") << "en_NZ" << 4 << "en_NZ"
                               << "Arial Unicode MS";
        QTest::newRow("ko_KR") << "ko_KR" << 5 << "ko_KR"
                               << "NanumGothic";
        QTest::newRow("po_PL") << "po_PL" << 6 << "po_PL"
                               << "Arial Unicode MS";
        QTest::newRow("es_ES") << "es_ES" << 7 << "es_ES"
                               << "Arial Unicode MS";
        QTest::newRow("es_CL is the system language") << "es_CL" << 0 << system << "Arial Unicode MS";
        QTest::newRow("French is the system language") << "fr_FR" << 0 << system << "Arial Unicode MS";
        QTest::newRow("case counts") << "KO_kr" << 0 << system << "Arial Unicode MS";
    }
    void languageTable()
    {
        QFETCH(QString, stored);
        QFETCH(int, index);
        QFETCH(QString, code);
        QFETCH(QString, font);
        // The shared instance is written here, not a local object as in other tests, because
        // languageCode() and currentLocale() are static and cannot be handed one.
        Settings *settings = Settings::instance();
        settings->setValue("language_type", stored);
        QCOMPARE(Settings::languageIndexOfCode(stored), index);
        QCOMPARE(settings->languageIndex(), index);
        QCOMPARE(Settings::languageCode(), code);
        // Both sides go through QLocale, which may give a name of its own for a code it does not
        // know, so the stored code is not compared directly.
        QCOMPARE(Settings::currentLocale().name(), QLocale(code).name());
        QCOMPARE(settings->fontFamily(), font);
        QVERIFY(settings->styleSheet().startsWith(
            QString("QLabel{color: #501c3b;font: 17px;font-family: %1;}QLabel::disabled{").arg(font)));
    }

    void systemLanguageComesFirst() { QCOMPARE(Settings::languageIndexOfCode(QLocale::system().name()), 0); }

    void styleSheetParses()
    {
        const QString sheet = Settings::instance()->styleSheet();
        // One opening brace for each rule, so a rule added to or taken from the sheet changes this
        // number. The comparison after it finds a rule left open or closed twice.
        QCOMPARE(sheet.count('{'), 19);
        QCOMPARE(sheet.count('{'), sheet.count('}'));
        QVERIFY(sheet.contains("QSpinBox::down-button{subcontrol-origin: border;subcontrol-position: bottom right;"
                               "width: 17px;border-width: 1px;}"));
        QVERIFY(sheet.endsWith('}'));
    }
};

// Runs with a QCoreApplication and needs no display. Tests added here must therefore do without
// widgets and fonts; the font checks above compare family names as plain text.
QTEST_GUILESS_MAIN(tst_Formats)
#include "tst_formats.moc"
