// The plain rules of the owners-and-pets section: records, the targets of a
// new pet's health record, the owner search and the list texts.
#include "TempSettings.h"
#include "app/Settings.h"
#include "users/OwnerPetRecords.h"
#include "users/UserInformation.h"
#include "users/UserManageTableCells.h"
#include "users/UserManagement.h"

#include <QtTest>
#include <ctime>

// Checks functions of the users section that turn given values into records, request parameters,
// search results and display texts, without an agent or a window. Each _data() slot fills a table,
// and the slot of the same name runs once per row. The time zone is shared by the whole process:
// initTestCase() sets Berlin before the first table is built, the date tests switch to the zone of
// their row, and cleanup() switches back. Instants are therefore built with an explicit zone, so
// that only the function under test depends on the current one.
class TestUsersRules : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void recordsReadOnlyText();
    void newPetTargets_data();
    void newPetTargets();
    void searchByName_data();
    void searchByName();
    void searchByDate_data();
    void searchByDate();
    void birthdayIsTheEnteredDate_data();
    void birthdayIsTheEnteredDate();
    void listReply_data();
    void listReply();
    void rowTexts_data();
    void rowTexts();
    void speciesTexts_data();
    void speciesTexts();
    void shortenedNames_data();
    void shortenedNames();

private:
    // Changing the variable alone is not enough: tzset() makes the C library read it again. The
    // change lasts until the next call, beyond the running test.
    static void setZone(const QByteArray &zone)
    {
        qputenv("TZ", zone);
        tzset();
    }
    // The milliseconds are passed as text, which lets a row hold an empty or unreadable value.
    static QJsonObject owner(const QString &name, const QString &msecs)
    {
        return QJsonObject { { "owner_name", name }, { "owner_birthdayNum", msecs } };
    }
    // Keeps the order of the array, so comparing the result also checks the order of the owners
    // found. An owner without a name gives an empty string.
    static QStringList names(const QJsonArray &owners)
    {
        QStringList list;
        for (const QJsonValue &o : owners)
            list << o.toObject().value("owner_name").toString();
        return list;
    }
    // Milliseconds of a local date-time given in a zone.
    static QString msecsIn(const QByteArray &zone, const QDateTime &local)
    {
        // Only the date and the clock time are taken from the argument; its own zone is dropped.
        // Midnight on 10 March 2024 in Berlin becomes 23:00 UTC on 9 March, 1710025200000.
        return QString::number(QDateTime(local.date(), local.time(), QTimeZone(zone)).toMSecsSinceEpoch());
    }

    // Constructed with the test object, so the settings are in place before initTestCase() and for
    // every row.
    TempSettings m_settings;
};

void TestUsersRules::initTestCase()
{
    setZone("Europe/Berlin");
}

void TestUsersRules::cleanup()
{
    // Qt Test calls this after each row, also after a failed one, so no zone leaks into the next
    // row or table.
    setZone("Europe/Berlin");
}

void TestUsersRules::recordsReadOnlyText()
{
    const QJsonObject reply { { "owner",
                                  QJsonObject { { "owner_idx", "7" }, { "owner_name", "Ann" }, { "owner_gender", 1 },
                                      { "owner_email", QJsonValue() } } },
        { "pet", QJsonValue() } };
    OwnerRecord owner;
    // Filled beforehand to show that reading replaces old values: the null e-mail in the reply
    // must empty this field, not leave it alone.
    owner.owner_email = QStringLiteral("old");
    owner.readFrom(reply);
    QCOMPARE(owner.owner_idx, QStringLiteral("7"));
    QCOMPARE(owner.owner_name, QStringLiteral("Ann"));
    QCOMPARE(owner.owner_gender, QString()); // a number is no text
    QCOMPARE(owner.owner_email, QString());

    PetRecord pet;
    pet.pet_name = QStringLiteral("old");
    pet.readFrom(reply); // "pet" is null: every field empty
    QCOMPARE(pet.pet_name, QString());
    pet.pet_idx = QStringLiteral("3");
    pet.pet_color = QStringLiteral("brown");
    const QJsonObject sent = pet.saveParameters();
    // Only two fields are filled, yet ten keys are expected: empty fields are sent as well.
    QCOMPARE(sent.size(), 10);
    QCOMPARE(sent.value("pet_color").toString(), QStringLiteral("brown"));
    // The creation time is not among the values sent back on saving.
    QVERIFY(!sent.contains("create_time"));
    QCOMPARE(owner.saveParameters().size(), 9);
}

void TestUsersRules::newPetTargets_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QVariantList>("settings"); // begin, end, hypo, hyper; invalid = missing
    QTest::addColumn<QStringList>("sent");

    // Values already in mg/dL must come through unchanged, as text without decimals.
    QTest::newRow("mg/dL as held") << "mg/dL" << QVariantList { 80.0, 200.0, 70.0, 240.0 }
                                   << QStringList { "80", "200", "70", "240" };
    // One mmol/L of glucose is about 18.016 mg/dL, rounded to the nearest whole number. The last
    // value needs the exact factor: 13.3 x 18.016 is 239.6 and gives 240, while 13.3 x 18 is 239.4
    // and would give 239. Cutting off decimals would fail too, as 11.1 gives 199.98.
    QTest::newRow("mmol/L to mg/dL") << "mmol/L" << QVariantList { 4.4, 11.1, 3.9, 13.3 }
                                     << QStringList { "79", "200", "70", "240" };
    // The second value is text, not a number, and must be converted all the same: 10 x 18.016 is
    // 180.2, so 180.
    QTest::newRow("mmol/L 5.5 is 99") << "mmol/L" << QVariantList { 5.5, "10", 3.0, 15.0 }
                                      << QStringList { "99", "180", "54", "270" };
    // A missing target must read as empty text; as 0 it would look like a real limit.
    QTest::newRow("missing key sent empty")
        << "mmol/L" << QVariantList { QVariant(), 11.1, QVariant(), 13.3 } << QStringList { "", "200", "", "240" };
}

void TestUsersRules::newPetTargets()
{
    QFETCH(QString, unit);
    QFETCH(QVariantList, settings);
    QFETCH(QStringList, sent);
    // Same order as the four values in each row's lists, since both loops go by index.
    const char *keys[] = { "begin_propose", "end_propose", "hypoglycemia", "hyperglycemia" };
    QHash<QString, QVariant> hash;
    for (int i = 0; i < 4; ++i) {
        // An invalid value stands for a key that is not in the settings at all, so it is left out
        // and not inserted empty.
        if (settings.at(i).isValid())
            hash.insert(QLatin1String(keys[i]), settings.at(i));
    }
    const QJsonObject parameters = newPetHealthParameters(QStringLiteral("12"), unit, hash);
    QCOMPARE(parameters.value("pet_idx").toString(), QStringLiteral("12"));
    // The agent always gets mg/dL.
    QCOMPARE(parameters.value("glucose_unit").toString(), QStringLiteral("mg/dL"));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(parameters.value(QLatin1String(keys[i])).toString(), sent.at(i));
}

void TestUsersRules::searchByName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    // Case is ignored and the text may stand anywhere: it starts "Ann", lies inside "Joanne" and
    // ends "Ivan".
    QTest::newRow("part in capitals") << "AN" << QStringList { "Ann", "Joanne", "Ivan" };
    QTest::newRow("start") << "jo" << QStringList { "Joanne" };
    QTest::newRow("end") << "NE" << QStringList { "Joanne" };
    // The leading blank counts as part of the text, and no name contains a blank, so nothing is
    // found. Trimming the input would find Ann and Joanne.
    QTest::newRow("blanks are searched") << " ann" << QStringList {};
    // Ignoring case must also work beyond ASCII: capital "ZT" has to match the small letters after
    // the "Ö".
    QTest::newRow("non-ASCII letters") << QStringLiteral("ÖZT") << QStringList { QStringLiteral("Öztürk") };
    QTest::newRow("nothing") << "zz" << QStringList {};
}

void TestUsersRules::searchByName()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    // The empty object at the end stands for an owner without a name, which must neither match nor
    // disturb the search.
    const QJsonArray owners { owner("Ann", "0"), owner("Joanne", "0"), owner("Bob", "0"), owner("Ivan", "0"),
        owner(QStringLiteral("Öztürk"), "0"), QJsonObject() };
    QCOMPARE(names(searchOwnersByName(owners, text)), found);
}

void TestUsersRules::searchByDate_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("found");

    // Registered at local midnight in Berlin: Ann on 10 March, Bob on 1 March.
    QTest::newRow("Berlin one day") << QByteArray("Europe/Berlin") << QDate(2024, 3, 10) << QDate(2024, 3, 10)
                                    << QStringList { "Ann" };
    // Both end days belong to the range. The result follows the order of the input, not the dates,
    // so Ann comes before Bob.
    QTest::newRow("Berlin both bounds") << QByteArray("Europe/Berlin") << QDate(2024, 3, 1) << QDate(2024, 3, 10)
                                        << QStringList { "Ann", "Bob" };
    QTest::newRow("Berlin day before") << QByteArray("Europe/Berlin") << QDate(2024, 3, 2) << QDate(2024, 3, 9)
                                       << QStringList {};
    // West of Berlin the same instants fall on the day before.
    QTest::newRow("New York shifted") << QByteArray("America/New_York") << QDate(2024, 3, 9) << QDate(2024, 3, 9)
                                      << QStringList { "Ann" };
    // Ann's midnight in Berlin is 23:00 UTC and 18:00 in New York, both on 9 March, so a search
    // for the 10th misses her.
    QTest::newRow("New York not on the 10th")
        << QByteArray("America/New_York") << QDate(2024, 3, 10) << QDate(2024, 3, 10) << QStringList {};
    // Empty and unreadable milliseconds both count as 0, the start of 1970 in UTC, which is 01:00
    // on 1 January in Berlin.
    QTest::newRow("no date is 1970 in Berlin")
        << QByteArray("Europe/Berlin") << QDate(1970, 1, 1) << QDate(1970, 1, 1) << QStringList { "Nodate", "Junk" };
    // The same zero is 19:00 on 31 December 1969 in New York.
    QTest::newRow("no date is 1969 in New York") << QByteArray("America/New_York") << QDate(1969, 12, 31)
                                                 << QDate(1969, 12, 31) << QStringList { "Nodate", "Junk" };
}

void TestUsersRules::searchByDate()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, found);
    const QJsonArray owners { owner("Ann", msecsIn("Europe/Berlin", QDateTime(QDate(2024, 3, 10), QTime(0, 0)))),
        owner("Bob", msecsIn("Europe/Berlin", QDateTime(QDate(2024, 3, 1), QTime(0, 0)))), owner("Nodate", ""),
        owner("Junk", "12ab") };
    // Set just before the search, which has to sort the instants into days of this zone; the
    // instants themselves are already fixed.
    setZone(zone);
    QCOMPARE(names(searchOwnersByDate(owners, from, to)), found);
}

void TestUsersRules::birthdayIsTheEnteredDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("msecs");
    QTest::addColumn<QByteArray>("zone"); // where it is read
    QTest::addColumn<QDate>("date");
    // This is 15:00 UTC on 29 February, or noon of that day in Santiago. Going by the instant
    // there would give 29 February, so the row below passes only if the entered text wins.
    const QString seoulFirst = msecsIn("Asia/Seoul", QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    QTest::newRow("written in Seoul, read in Santiago")
        << "2024-03-01" << seoulFirst << QByteArray("America/Santiago") << QDate(2024, 3, 1);
    QTest::newRow("written in Seoul, read in Seoul")
        << "2024-03-01" << seoulFirst << QByteArray("Asia/Seoul") << QDate(2024, 3, 1);
    // Once stored as the evening before a day without midnight.
    QTest::newRow("older record, day without midnight")
        << "2024-09-08" << msecsIn("America/Santiago", QDateTime(QDate(2024, 9, 7), QTime(23, 0)))
        << QByteArray("America/Santiago") << QDate(2024, 9, 8);
    // Without a text the instant decides, read in the current zone: midnight in Berlin gives 10
    // March, though in UTC it is still the 9th.
    QTest::newRow("no text: the local day of the instant")
        << "" << msecsIn("Europe/Berlin", QDateTime(QDate(2024, 3, 10), QTime(0, 0))) << QByteArray("Europe/Berlin")
        << QDate(2024, 3, 10);
    QTest::newRow("text no date") << "10.03.2024"
                                  << msecsIn("Europe/Berlin", QDateTime(QDate(2024, 3, 10), QTime(0, 0)))
                                  << QByteArray("Europe/Berlin") << QDate(2024, 3, 10);
    // With neither value readable the milliseconds count as 0, so the result is a valid date in
    // 1970 and not an invalid one.
    QTest::newRow("nothing readable") << ""
                                      << "12ab" << QByteArray("Europe/Berlin") << QDate(1970, 1, 1);
}

void TestUsersRules::birthdayIsTheEnteredDate()
{
    QFETCH(QString, text);
    QFETCH(QString, msecs);
    QFETCH(QByteArray, zone);
    QFETCH(QDate, date);
    // Must come before both calls below, as the fallback to the instant uses the current zone.
    setZone(zone);
    QCOMPARE(birthdayDate(text, msecs), date);
    const QJsonObject pet { { "pet_birthday", text }, { "pet_birthdayNum", msecs } };
    // The shown text has to agree with birthdayDate() for the same record, written in the date
    // format of the settings.
    QCOMPARE(birthdayDisplayText(pet, QStringLiteral("pet")), date.toString(Settings::instance()->getDateFormat()));
}

void TestUsersRules::listReply_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<int>("count");
    // The object "owner" holds the count as text, and the records follow under numbered keys, from
    // "owner0" on.
    QTest::newRow("two") << QJsonObject { { "owner", QJsonObject { { "count", "2" } } },
        { "owner0", QJsonObject { { "owner_name", "A" } } }, { "owner1", QJsonObject { { "owner_name", "B" } } } }
                         << 2;
    // A count that is a number is not read as text and gives 0, so the list stays empty although a
    // record is there.
    QTest::newRow("count as number") << QJsonObject { { "owner", QJsonObject { { "count", 2 } } },
        { "owner0", QJsonObject { { "owner_name", "A" } } } }
                                     << 0;
    QTest::newRow("no count") << QJsonObject { { "owner0", QJsonObject { { "owner_name", "A" } } } } << 0;
    // The count alone decides the length: a record that is missing still takes its place in the
    // list.
    QTest::newRow("missing record is empty") << QJsonObject { { "owner", QJsonObject { { "count", "1" } } } } << 1;
}

void TestUsersRules::listReply()
{
    QFETCH(QJsonObject, reply);
    QFETCH(int, count);
    QCOMPARE(readListReply(reply, QStringLiteral("owner")).size(), count);
}

void TestUsersRules::rowTexts_data()
{
    // Picks the function under test: true for ownerGenderText(), false for petSexText().
    QTest::addColumn<bool>("ownerRow");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("key");
    QTest::newRow("owner M") << true << "M"
                             << "USER_INFO_MALE";
    // Only a capital "M" is male for an owner; a small one takes the other branch, just as an
    // empty code does.
    QTest::newRow("owner m") << true << "m"
                             << "USER_INFO_FEMALE";
    QTest::newRow("owner empty") << true << ""
                                 << "USER_INFO_FEMALE";
    QTest::newRow("pet M") << false << "M"
                           << "PET_SEX_MALE";
    QTest::newRow("pet MN") << false << "MN"
                            << "PET_SEX_MALE_M";
    QTest::newRow("pet F") << false << "F"
                           << "PET_SEX_FEMALE";
    QTest::newRow("pet FS") << false << "FS"
                            << "PET_SEX_FEMALE_M";
    // An unknown code ends in the same text as "FS", so petSexText() never returns an empty string
    // for it.
    QTest::newRow("pet other") << false << "x"
                               << "PET_SEX_FEMALE_M";
}

void TestUsersRules::rowTexts()
{
    QFETCH(bool, ownerRow);
    QFETCH(QString, code);
    QFETCH(QString, key);
    // Without a translator the keys themselves show.
    QCOMPARE(ownerRow ? ownerGenderText(code) : petSexText(code), key);
}

void TestUsersRules::speciesTexts_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("key");
    QTest::newRow("Dog") << "Dog"
                         << "PET_SPEICES_DOG";
    QTest::newRow("Cat") << "Cat"
                         << "PET_SPEICES_CAT";
    // What the record editor would not have stored stands as it is.
    QTest::newRow("dog") << "dog"
                         << "dog";
    // Nothing stored shows as nothing, not as some default species.
    QTest::newRow("empty") << ""
                           << "";
}

void TestUsersRules::speciesTexts()
{
    QFETCH(QString, stored);
    QFETCH(QString, key);
    QCOMPARE(petSpeciesText(stored), key);
}

void TestUsersRules::shortenedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("maxChars");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("shown");
    // The limit itself still fits: 11 characters with a limit of 11 stay whole.
    QTest::newRow("owner 11 kept") << "ABCDEFGHIJK" << 11 << 698 << "ABCDEFGHIJK";
    // The dots come on top of the limit: 11 characters are kept and three dots added, 14 in all.
    QTest::newRow("owner 12 cut") << "ABCDEFGHIJKL" << 11 << 698 << "ABCDEFGHIJK...";
    QTest::newRow("pet 12 kept") << "ABCDEFGHIJKL" << 12 << 698 << "ABCDEFGHIJKL";
    // A wider row shows more than maxChars: at a width of 1200, 19 of the 20 characters are kept
    // instead of 12.
    QTest::newRow("pet 20 wide row") << "ABCDEFGHIJKLMNOPQRST" << 12 << 1200 << "ABCDEFGHIJKLMNOPQRST...";
}

void TestUsersRules::shortenedNames()
{
    QFETCH(QString, name);
    QFETCH(int, maxChars);
    QFETCH(int, width);
    QFETCH(QString, shown);
    QCOMPARE(shortenedRowName(name, maxChars, width), shown);
    // The profile page has a fixed limit of its own, whatever the row: 30 characters become 25 and
    // three dots, while exactly 25 stay as they are.
    QCOMPARE(UserInformation::shortenedOwnerName(QString(30, QLatin1Char('x'))),
        QString(25, QLatin1Char('x')) + QStringLiteral("..."));
    QCOMPARE(UserInformation::shortenedOwnerName(QString(25, QLatin1Char('x'))), QString(25, QLatin1Char('x')));
}

// The macro creates the application object before the test object, so it already exists when
// m_settings is constructed.
QTEST_MAIN(TestUsersRules)
#include "tst_users_rules.moc"
