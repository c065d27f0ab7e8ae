// The manual-entry record and rules, without widgets or agent.
#include "TempSettings.h"
#include "app/LocaleNumbers.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "manualentry/GlucoseDataModel.h"
#include "manualentry/ManualEntryRules.h"
#include "shell/SettingRules.h"

#include <QtTest>
#include <ctime>
#include <memory>

using namespace ManualEntryRules;

// Feeds fixed inputs to the reading record, the rule functions and the number helpers, and
// compares each result exactly. A slot whose name ends in _data declares columns and rows, and Qt
// Test runs the slot of the same name once per row. initTestCase comes first and sets up the time
// zone and the temporary settings, which later slots depend on. Settings and VetData are single
// shared instances, so a value one slot writes there is still in place for the next.
class TestManualEntryRules : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The zone must be fixed before dates are converted: the expected texts carry Berlin
        // offsets, and the skipped and the repeated hour exist only in a zone that changes its
        // clock. tzset() makes the C library read TZ again.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        // Held in a member so that the temporary settings outlive this slot; later slots write to
        // them through Settings::instance().
        m_settings = std::make_unique<TempSettings>();
    }

    // setJson replaces the record's values instead of merging: a key set earlier is gone
    // afterwards. insulinsInDB is a separate member and keeps its text.
    void recordReadsOnlyReadingKeys()
    {
        GlucoseDataModel record;
        record.insulinsInDB = QStringLiteral("A|B");
        record.setValue(QStringLiteral("stale"), QStringLiteral("x"));
        // Each key here is a case: "meal" wins over "mealAmount", so the result is "normal" and
        // not "bad"; the number 120 is no string and reads as empty; a null memo reads as empty
        // too.
        record.setJson({ { "idx", "7" }, { "meal", "normal" }, { "mealAmount", "bad" }, { "glucose_data", 120 },
            { "time_slot", "bb" }, { "memo", QJsonValue::Null } });
        // Six keys went in and 15 are held, so the record has its full set of keys whatever the
        // input lists.
        QCOMPARE(record.size(), 15);
        QVERIFY(!record.contains(QStringLiteral("stale")));
        QCOMPARE(record.value(QStringLiteral("mealAmount")), QStringLiteral("normal"));
        QCOMPARE(record.value(QStringLiteral("glucose_data")), QString());
        QCOMPARE(record.value(QStringLiteral("memo")), QString());
        QCOMPARE(record.insulinsInDB, QStringLiteral("A|B"));
        // Called without arguments, toJson() writes the meal amount under "meal" and has no
        // pet_idx; the request form checked in requestKeys does carry one.
        QCOMPARE(record.toJson().value("meal").toString(), QStringLiteral("normal"));
        QVERIFY(!record.toJson().contains("pet_idx"));
    }

    // The request has 12 keys at least, and each flag adds a pair: glucose_data and glucose_unit,
    // or time and dDate. Both flags give 12 + 2 + 2 = 16. The dialog tests rely on the same
    // counts.
    void requestKeys_data()
    {
        QTest::addColumn<bool>("withGlucose");
        QTest::addColumn<bool>("withDateTime");
        QTest::addColumn<int>("count");
        QTest::newRow("neither") << false << false << 12;
        QTest::newRow("glucose") << true << false << 14;
        QTest::newRow("time") << false << true << 14;
        QTest::newRow("both") << true << true << 16;
    }

    void requestKeys()
    {
        QFETCH(bool, withGlucose);
        QFETCH(bool, withDateTime);
        QFETCH(int, count);
        // The record is never given a pet; the request takes pet_idx from the current pet in
        // VetData, so that must be set first.
        VetData::instance()->presetCurrentPetIdx(QStringLiteral("42"));
        GlucoseDataModel record;
        // "meal" is only the name used in the request. Its value comes from mealAmount, so "good"
        // goes out and the text stored here does not.
        record.setValue(QStringLiteral("meal"), QStringLiteral("never sent"));
        record.setValue(QStringLiteral("mealAmount"), QStringLiteral("good"));
        const QJsonObject json = record.toJson(withGlucose, withDateTime);
        QCOMPARE(json.size(), count);
        QCOMPARE(json.value("pet_idx").toString(), QStringLiteral("42"));
        QCOMPARE(json.value("meal").toString(), QStringLiteral("good"));
        QCOMPARE(json.contains("glucose_unit"), withGlucose);
        QCOMPARE(json.contains("dDate"), withDateTime);
        // Unset fields must go out as strings too, not as null or as numbers.
        for (auto it = json.begin(); it != json.end(); ++it)
            QVERIFY(it.value().isString());
    }

    // The list ends at the first empty part or the first repeat; it does not skip over it.
    // "A|B||C" and "A|B|A|C" therefore both lose C. Names are compared with case, so "a" and "A"
    // are two names.
    void offeredNames_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("plain") << "A|B|C" << QStringList { "A", "B", "C" };
        QTest::newRow("empty part stops") << "A|B||C" << QStringList { "A", "B" };
        QTest::newRow("repeat stops") << "A|B|A|C" << QStringList { "A", "B" };
        QTest::newRow("case counts") << "a|A" << QStringList { "a", "A" };
    }

    void offeredNames()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, offered);
        QCOMPARE(offeredInsulinNames(stored), offered);
    }

    // Both ends of the range are allowed: 10 and 600 pass, 9 and 601 do not. Only a field without
    // text counts as Empty; letters are OutOfRange.
    void glucoseChecks_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("check");
        // The column holds plain ints, which Qt Test can compare and print without knowing the
        // enum.
        const int ok = int(GlucoseCheck::Ok), empty = int(GlucoseCheck::Empty), out = int(GlucoseCheck::OutOfRange);
        QTest::newRow("mg empty") << "mg/dL"
                                  << "" << empty;
        QTest::newRow("mg 10") << "mg/dL"
                               << "10" << ok;
        QTest::newRow("mg 9") << "mg/dL"
                              << "9" << out;
        QTest::newRow("mg 600") << "mg/dL"
                                << "600" << ok;
        QTest::newRow("mg 601") << "mg/dL"
                                << "601" << out;
        QTest::newRow("mg letters") << "mg/dL"
                                    << "abc" << out;
        QTest::newRow("mmol comma") << "mmol/L"
                                    << "5,5" << ok;
        QTest::newRow("mmol 33.3") << "mmol/L"
                                   << "33.3" << ok;
        // With about 18 mg/dL to one mmol/L, 33.3 is 599.4 and stays within 600, while 33.4 is
        // 601.2 and passes it. At the low end 0.5 is 9, below 10.
        QTest::newRow("mmol 33.4") << "mmol/L"
                                   << "33.4" << out;
        QTest::newRow("mmol 0.5") << "mmol/L"
                                  << "0.5" << out;
    }

    void glucoseChecks()
    {
        QFETCH(QString, unit);
        QFETCH(QString, text);
        QFETCH(int, check);
        // checkGlucose gets only the text and reads the unit from the settings, so the row's unit
        // has to be stored before the call.
        Settings::instance()->setValue(QStringLiteral("glucose_unit"), unit);
        QCOMPARE(int(checkGlucose(text)), check);
        // Back to mg/dL, so that the slots after this one do not run with the last row's unit.
        Settings::instance()->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL"));
    }

    // The result is the index of the first row without a usable amount, or -1 if there is none:
    // "2" and "" give 1. Zero counts as missing, written with a comma as well.
    void amounts_data()
    {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<int>("missing");
        QTest::newRow("none") << QStringList() << -1;
        QTest::newRow("fine") << QStringList { "2", "1,5" } << -1;
        QTest::newRow("empty") << QStringList { "2", "" } << 1;
        QTest::newRow("zero") << QStringList { "0", "1" } << 0;
        QTest::newRow("comma zero") << QStringList { "1", "0,0" } << 1;
    }

    void amounts()
    {
        QFETCH(QStringList, amounts);
        QFETCH(int, missing);
        QCOMPARE(firstMissingAmount(amounts), missing);
    }

    void shownTimes_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("dDate");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        // 2024-03-05T07:05:00+01:00
        const QString ms = QString::number(QDateTime(QDate(2024, 3, 5), QTime(7, 5)).toMSecsSinceEpoch());
        QTest::newRow("written") << "2024-03-05T07:05:00+01:00" << ms << QDate(2024, 3, 5) << 7 << 5;
        // 01:30 at +09:00 is 17:30 on 5 March in Berlin, yet 6 March 01:30 is expected: the date
        // and clock time are taken as written, not converted, and dDate is ignored when the text
        // can be read.
        QTest::newRow("written elsewhere") << "2024-03-06T01:30:00+09:00" << ms << QDate(2024, 3, 6) << 1 << 30;
        // This text is no ISO time, so dDate steps in and is shown in the local zone, 07:05 in
        // Berlin.
        QTest::newRow("no time text") << "05.03.2024" << ms << QDate(2024, 3, 5) << 7 << 5;
    }

    void shownTimes()
    {
        QFETCH(QString, time);
        QFETCH(QString, dDate);
        QFETCH(QDate, date);
        QFETCH(int, hour);
        QFETCH(int, minute);
        const QDateTime shown = shownDateTime(time, dDate);
        QCOMPARE(shown.date(), date);
        QCOMPARE(shown.time().hour(), hour);
        QCOMPARE(shown.time().minute(), minute);
        QVERIFY(sameShownTime(shown, date, hour, minute));
        // One minute off must already count as another time. The remainder keeps the minute within
        // 0 to 59.
        QVERIFY(!sameShownTime(shown, date, hour, (minute + 1) % 60));
    }

    void newTimeAndInstant()
    {
        // The offset follows the date and not today's clock: +01:00 in March before the change,
        // +02:00 in July.
        QCOMPARE(timeText(QDate(2024, 3, 5), 7, 5), QStringLiteral("2024-03-05T07:05:00+01:00"));
        QCOMPARE(timeText(QDate(2024, 7, 5), 23, 59), QStringLiteral("2024-07-05T23:59:00+02:00"));
        QCOMPARE(dDateText(QDate(2024, 3, 5), 7, 5),
            QString::number(QDateTime::fromString("2024-03-05T07:05:00+01:00", Qt::ISODate).toMSecsSinceEpoch()));
        // A null key means that the time can be used and there is nothing to tell the user.
        QCOMPARE(timeMessageKey(QDate(2024, 3, 5), 7, 5), nullptr);
        // The hour the clock skips has no time; the repeated hour has one.
        QCOMPARE(timeText(QDate(2024, 3, 31), 2, 30), QString());
        // On this day Berlin goes from 02:00 straight to 03:00, so 02:30 is refused, while 03:00,
        // the first minute after the gap, is fine.
        QCOMPARE(timeMessageKey(QDate(2024, 3, 31), 2, 30), "MANUALINPUT_TIME_NOT_EXIST_POPUP");
        QCOMPARE(timeMessageKey(QDate(2024, 3, 31), 3, 0), nullptr);
        QCOMPARE(timeMessageKey(QDate(2024, 10, 27), 2, 30), nullptr);
    }

    // Only a reply with an empty code counts as stored. A code meant for another command is still
    // a failure, and so is a reply without "return", which must not pass for an empty code.
    void storedReplies_data()
    {
        QTest::addColumn<QByteArray>("reply"); // empty: no reply
        QTest::addColumn<bool>("stored");
        QTest::newRow("null") << QByteArray() << false;
        QTest::newRow("empty code") << QByteArray(R"({"return":{"code":""}})") << true;
        QTest::newRow("duplicate") << QByteArray(R"({"return":{"code":"agl70"}})") << false;
        QTest::newRow("other command's code") << QByteArray(R"({"return":{"code":"dgl60"}})") << false;
        QTest::newRow("no return") << QByteArray(R"({})") << false;
    }

    void storedReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, stored);
        // No reply is a null pointer. It has to be handled before parsing, since empty bytes would
        // parse to an empty object, which is the "no return" case.
        if (reply.isEmpty()) {
            QCOMPARE(isStored(nullptr), stored);
            return;
        }
        const QJsonObject object = QJsonDocument::fromJson(reply).object();
        QCOMPARE(isStored(&object), stored);
    }

    // What an edit sends of the reading as shown: the keys the agent listed,
    // never a default for one it did not give; after a stored save, what was
    // sent, but for the keys the agent keeps as they are.
    void shownReadings()
    {
        const QJsonObject listed { { "idx", "7" }, { "glucose_data", "12.2" }, { "glucose_mgdl", "219" },
            { "time", "2024-05-06T08:30:00+02:00" }, { "dDate", "1714977000000" }, { "manual", "" },
            { "memo", "fasted" }, { "meal", "good" }, { "time_slot", "bb" }, { "flag_ketone", "" } };
        // The unit comes from the argument, since the listing does not give it. idx and time_slot
        // are dropped, and keys listed with an empty text stay in as empty.
        const QJsonObject shown = shownReading(listed, QStringLiteral("mmol/L"));
        QCOMPARE(shown,
            (QJsonObject { { "glucose_unit", "mmol/L" }, { "glucose_data", "12.2" }, { "glucose_mgdl", "219" },
                { "time", "2024-05-06T08:30:00+02:00" }, { "dDate", "1714977000000" }, { "manual", "" },
                { "memo", "fasted" }, { "meal", "good" }, { "flag_ketone", "" } }));

        // Only the memo may change in the result. The sent "manual" does not replace the listed
        // one, and idx and exercise, which were not shown, are not added.
        const QJsonObject memoOnly { { "idx", "7" }, { "glucose_data", "12.2" }, { "manual", "N" },
            { "memo", "after walk" }, { "meal", "good" }, { "exercise", "bad" } };
        QJsonObject expected = shown;
        expected.insert("memo", "after walk");
        QCOMPARE(shownAfterSave(shown, memoOnly), expected);

        // The move is 15 minutes, 900000 ms in dDate. The new time is taken over, but dDate is
        // removed although the save sent one.
        QJsonObject moved = memoOnly;
        moved.insert("time", "2024-05-06T08:45:00+02:00");
        moved.insert("dDate", "1714977900000");
        expected.insert("time", "2024-05-06T08:45:00+02:00");
        expected.remove("dDate");
        QCOMPARE(shownAfterSave(shown, moved), expected);

        // A new value: the agent's mg/dL of it is not known here.
        QJsonObject corrected = memoOnly;
        corrected.insert("glucose_data", "12.7");
        // Starts again from the shown reading, as expected still carries the move from the step
        // before.
        expected = shown;
        expected.insert("memo", "after walk");
        expected.insert("glucose_data", "12.7");
        expected.remove("glucose_mgdl");
        QCOMPARE(shownAfterSave(shown, corrected), expected);
    }

    void numberTexts()
    {
        QCOMPARE(LocaleNumbers::toStored(QStringLiteral("1,5")), QStringLiteral("1.5"));
        QCOMPARE(LocaleNumbers::toNumber(QStringLiteral("x")), 0.0);
        // Only the exponent letters and the sign go, the digits stay: the result is 13, not 1000.
        QCOMPARE(SettingRules::withoutExponentChars(QStringLiteral("1e+3E")), QStringLiteral("13"));
        // The limit counts the characters kept: 15 of them and three dots make 18. A name within
        // the limit gets no dots.
        QCOMPARE(shortenedName(QStringLiteral("12345678901234567890"), 15), QStringLiteral("123456789012345..."));
        QCOMPARE(shortenedName(QStringLiteral("Lantus"), 15), QStringLiteral("Lantus"));
        QCOMPARE(radioForChoice(choiceForRadio(2)), 2);
        // The choice is matched with its case, so "Good" finds no button and gives 0, while
        // choices that are known map back to the button they came from.
        QCOMPARE(radioForChoice(QStringLiteral("Good")), 0);
    }

private:
    std::unique_ptr<TempSettings> m_settings;
};

// Writes main() for this test class. The .moc include after it is needed because a class with
// Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestManualEntryRules)
#include "tst_manualentry_rules.moc"
