// Owners, pets, health records and test schedules through the real agent.
#include "AgentProcess.h"
#include "AgentSeed.h"

#include <QtTest>

// Drives one running agent with JSON commands and checks the replies, covering adding, reading,
// changing, refusing and deleting records. Qt Test calls the private slots in declaration order,
// with initTestCase first to start the agent and store the owner and pet that later tests build
// on. Nothing is reset between tests, so records pile up: petRoundTripAndDefaults expects exactly
// two pets under the shared owner and must run before the tests that add more. deletionsCascade
// therefore removes an owner of its own and leaves the shared one in place.
class TestAgentRecords : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void ownerRoundTrip();
    void petRoundTripAndDefaults();
    void failureCodes_data();
    void failureCodes();
    void petTargetsInSettingsUnit_data();
    void petTargetsInSettingsUnit();
    void healthRoundTrip();
    void schedule();
    void deletionsCascade();
    void everyValueIsText();

private:
    // Sends a command with its parameters. A request that must go out without parameters uses the
    // one-argument m_agent.command directly, as schedule() does.
    QJsonObject cmd(const QString &name, const QJsonObject &params) { return m_agent.command(name, params); }

    // Started once and shared by the whole run, so what one test stores is still there for the
    // next.
    AgentProcess m_agent;
    // Ids are kept as text, the form in which replies carry them. failureCodes checks after each
    // row that these two records are still named Kim and Bori, so no earlier test may rename or
    // delete them.
    QString m_owner, m_pet;
};

// A failed check here makes Qt Test skip the remaining tests, so they can rely on a started agent
// and two usable ids.
void TestAgentRecords::initTestCase()
{
    QVERIFY(m_agent.start());
    m_owner = seed::addOwner(m_agent, QStringLiteral("Kim"));
    m_pet = seed::addPet(m_agent, m_owner, QStringLiteral("Bori"));
    // An empty id has to stop the run here: several commands accept an empty pet_idx as "no pet
    // yet" and answer defaults without a code, so later tests would fail far from the cause.
    QVERIFY(!m_owner.isEmpty());
    QVERIFY(!m_pet.isEmpty());
}

void TestAgentRecords::ownerRoundTrip()
{
    // The values are chosen to be easy to damage: a name padded with spaces, a negative number for
    // a birthday before 1970, and quotes inside the hospital name that must survive JSON and
    // storage.
    const QJsonObject sent { { "owner_idx", "" }, { "owner_name", "  Lee Min  " }, { "owner_birthday", "1960-01-02" },
        { "owner_birthdayNum", "-315651600000" }, { "owner_gender", "M" }, { "owner_email", "lee@example.org" },
        { "owner_dr_name", "Dr. Park" }, { "owner_dr_number", "park@example.org" },
        { "owner_hospital_name", "Seoul \"Animal\" Clinic" } };
    const QJsonObject added = cmd("addOwnerinfo", sent);
    // An empty code means success; refusals carry a short code such as uif80.
    QCOMPARE(AgentProcess::code(added), QString());
    const QString id = added.value("owner").toObject().value("owner_idx").toString();
    // Compared as numbers because text order would put "10" before "9". The new owner must get a
    // higher id than the one seeded in initTestCase.
    QVERIFY(id.toLongLong() > m_owner.toLongLong());

    const QJsonObject owner = cmd("getOwnerinfo", { { "owner_idx", id } }).value("owner").toObject();
    // The nine keys sent plus create_time, create_dt and base_owner_idx make twelve. A key added
    // to the reply fails here and the number has to be raised with it.
    QCOMPARE(owner.size(), 12);
    QCOMPARE(owner.value("owner_idx").toString(), id);
    // The outer spaces are trimmed, while the space inside the name stays.
    QCOMPARE(owner.value("owner_name").toString(), QStringLiteral("Lee Min"));
    QCOMPARE(owner.value("owner_birthdayNum").toString(), QStringLiteral("-315651600000")); // exactly as sent
    QCOMPARE(owner.value("owner_hospital_name").toString(), QStringLiteral("Seoul \"Animal\" Clinic"));
    QVERIFY(!owner.value("create_time").toString().isEmpty());
    QVERIFY(!owner.value("create_dt").toString().isEmpty());
    // For an owner added this way the base id is the owner's own id.
    QCOMPARE(owner.value("base_owner_idx").toString(), id);

    // Only the keys sent change; the id is echoed.
    const QJsonObject set = cmd("setOwnerinfo", { { "owner_idx", id }, { "owner_email", "new@example.org" } });
    QCOMPARE(AgentProcess::code(set), QString());
    QCOMPARE(set.value("owner").toObject().value("owner_idx").toString(), id);
    const QJsonObject again = cmd("getOwnerinfo", { { "owner_idx", id } }).value("owner").toObject();
    QCOMPARE(again.value("owner_email").toString(), QStringLiteral("new@example.org"));
    QCOMPARE(again.value("owner_dr_name").toString(), QStringLiteral("Dr. Park"));

    // The list comes in id order with the count as text.
    const QJsonObject list = cmd("getOwnerslist", {});
    // The "owner" object holds only the count here; the records follow as owner0, owner1 and so on
    // up to count - 1.
    const int n = list.value("owner").toObject().value("count").toString().toInt();
    // At least Kim and the owner added above. With fewer than two the loop below would compare
    // nothing and pass.
    QVERIFY(n >= 2);
    // Starts at 1 so that each record is compared with the one before it. The strict comparison
    // also rejects a repeated id, and a missing record reads as 0 and fails too.
    for (int i = 1; i < n; ++i)
        QVERIFY(list.value(QStringLiteral("owner%1").arg(i)).toObject().value("owner_idx").toString().toLongLong()
            > list.value(QStringLiteral("owner%1").arg(i - 1)).toObject().value("owner_idx").toString().toLongLong());
}

void TestAgentRecords::petRoundTripAndDefaults()
{
    // The species is sent in lower case and the name with spaces, to see both put into their
    // stored form.
    const QJsonObject added = cmd("addPetinfo",
        { { "pet_idx", "" }, { "owner_idx", m_owner }, { "pet_name", " Nabi " }, { "pet_birthday", "2019-04-05" },
            { "pet_birthdayNum", "1554390000000" }, { "pet_sex", "FS" }, { "pet_color", "grey" },
            { "pet_size", "small" }, { "pet_species", "cat" }, { "pet_breed", "Korean shorthair" } });
    QCOMPARE(AgentProcess::code(added), QString());
    const QJsonValue newId = added.value("pet").toObject().value("pet_idx");
    // toString() gives an empty string for a JSON number, so the type is checked first to make a
    // numeric id fail here and not in the lookups below.
    QVERIFY(newId.isString());
    const QString id = newId.toString();

    const QJsonObject pet = cmd("getPetinfo", { { "pet_idx", id } }).value("pet").toObject();
    // The exact size also guards the keys that are not compared one by one below.
    QCOMPARE(pet.size(), 13);
    QCOMPARE(pet.value("pet_name").toString(), QStringLiteral("Nabi"));
    // Sent as "cat", read back as "Cat": the species is normalised, not merely accepted.
    QCOMPARE(pet.value("pet_species").toString(), QStringLiteral("Cat"));
    QCOMPARE(pet.value("owner_idx").toString(), m_owner);
    QCOMPARE(pet.value("pet_birthdayNum").toString(), QStringLiteral("1554390000000"));
    QCOMPARE(pet.value("base_pet_idx").toString(), id);

    // An update answers a JSON null id, which the application reads as "updated".
    const QJsonObject set
        = cmd("setPetinfo", { { "pet_idx", id }, { "owner_idx", m_owner }, { "pet_color", "black" } });
    QCOMPARE(AgentProcess::code(set), QString());
    // A missing key reads as undefined, for which isNull() is false. Checking contains() first
    // tells a dropped key from one with a wrong value.
    QVERIFY(set.value("pet").toObject().contains("pet_idx"));
    QVERIFY(set.value("pet").toObject().value("pet_idx").isNull());
    QCOMPARE(cmd("getPetinfo", { { "pet_idx", id } }).value("pet").toObject().value("pet_color").toString(),
        QStringLiteral("black"));

    // A new pet comes with its default health record and test schedule.
    const QJsonObject health
        = cmd("getHealthinfo", { { "pet_idx", id }, { "glucose_unit", "mg/dL" } }).value("healthinfo").toObject();
    // Nothing was sent for these targets, so the four numbers are the agent's own defaults in
    // mg/dL. healthRoundTrip expects the same 240 when no pet is given.
    QCOMPARE(health.value("begin_propose").toString(), QStringLiteral("80"));
    QCOMPARE(health.value("end_propose").toString(), QStringLiteral("200"));
    QCOMPARE(health.value("hypoglycemia").toString(), QStringLiteral("70"));
    QCOMPARE(health.value("hyperglycemia").toString(), QStringLiteral("240"));
    const QJsonObject schedule = cmd("getTestschedule", { { "pet_idx", id } }).value("testschedule").toObject();
    QVERIFY(!schedule.value("idx").toString().isEmpty());
    QCOMPARE(schedule.value("before_breakfast_work").toString(), QStringLiteral("07:00"));
    QCOMPARE(schedule.value("sleep_work").toString(), QStringLiteral("23:00"));

    const QJsonObject pets = cmd("getPetslist", { { "owner_idx", m_owner }, { "glucose_unit", "mg/dL" } });
    // Bori from initTestCase and Nabi from this test. Any pet added to the shared owner by an
    // earlier test would break this count and the positions below.
    QCOMPARE(pets.value("pet").toObject().value("count").toString(), QStringLiteral("2"));
    QCOMPARE(pets.value("pet0").toObject().value("pet_idx").toString(), m_pet);
    QCOMPARE(pets.value("pet1").toObject().value("pet_idx").toString(), id);
}

// Each row is one command that is refused or has nothing to return. Where the same code covers
// several causes, the reason separates them: setOwnerinfo answers uif70 both for an unknown owner
// and for a blank name, but only the first says "owner removed".
void TestAgentRecords::failureCodes_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QJsonObject>("params");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("absentKey"); // a result key the reply must not carry
    QTest::addColumn<bool>("nullPet"); // "pet"."pet_idx" must be JSON null
    // Beside the code: the record asked for is gone (another user removed it).
    QTest::addColumn<QString>("reason");

    // Placeholders that failureCodes replaces with the ids of the shared pet and owner before
    // sending.
    const QString P = QStringLiteral("$pet"), O = QStringLiteral("$owner");
    // In these rows a read of an unknown id gives a code but no reason; changes and deletions of
    // an unknown id give both.
    QTest::newRow("getOwnerinfo unknown") << "getOwnerinfo" << QJsonObject { { "owner_idx", "99999" } } << "uif60"
                                          << "owner" << false << "";
    QTest::newRow("getOwnerinfo empty") << "getOwnerinfo" << QJsonObject { { "owner_idx", "" } } << "uif60"
                                        << "owner" << false << "";
    QTest::newRow("setOwnerinfo unknown")
        << "setOwnerinfo" << QJsonObject { { "owner_idx", "99999" }, { "owner_name", "X" } } << "uif70"
        << "" << false << "owner removed";
    QTest::newRow("setOwnerinfo blank name")
        << "setOwnerinfo" << QJsonObject { { "owner_idx", O }, { "owner_name", "   " } } << "uif70"
        << "" << false << "";
    QTest::newRow("addOwnerinfo blank name")
        << "addOwnerinfo" << QJsonObject { { "owner_idx", "" }, { "owner_name", " " } } << "uif80"
        << "owner" << false << "";
    QTest::newRow("getPetinfo unknown") << "getPetinfo" << QJsonObject { { "pet_idx", "99999" } } << "uif60"
                                        << "pet" << false << "";
    // Unlike an empty owner_idx in getOwnerinfo, an empty pet_idx is not an error: the code is
    // empty and only the missing "pet" object shows that there is nothing to display.
    QTest::newRow("getPetinfo no pet yet") << "getPetinfo" << QJsonObject { { "pet_idx", "" } } << ""
                                           << "pet" << false << "";
    // A refused setPetinfo carries the same null pet_idx as a successful one, so a caller has to
    // look at the code to tell them apart.
    QTest::newRow("setPetinfo unknown") << "setPetinfo" << QJsonObject { { "pet_idx", "99999" }, { "pet_name", "X" } }
                                        << "uif70"
                                        << "" << true << "pet removed";
    QTest::newRow("setPetinfo blank name")
        << "setPetinfo" << QJsonObject { { "pet_idx", P }, { "pet_name", "" } } << "uif70"
        << "" << true << "";
    QTest::newRow("setPetinfo bad species")
        << "setPetinfo" << QJsonObject { { "pet_idx", P }, { "pet_species", "Horse" } } << "uif70"
        << "" << true << "";
    QTest::newRow("addPetinfo unknown owner")
        << "addPetinfo" << QJsonObject { { "owner_idx", "99999" }, { "pet_name", "X" }, { "pet_species", "Dog" } }
        << "uif80"
        << "" << true << "owner removed";
    QTest::newRow("addPetinfo no name") << "addPetinfo"
                                        << QJsonObject { { "owner_idx", O }, { "pet_name", "" },
                                               { "pet_species", "Dog" } }
                                        << "uif80"
                                        << "" << true << "";
    QTest::newRow("getPetslist no owner")
        << "getPetslist" << QJsonObject { { "owner_idx", "" }, { "glucose_unit", "mg/dL" } } << ""
        << "pet0" << false << "";
    QTest::newRow("delOwners unknown") << "delOwners" << QJsonObject { { "owner_idx", "99999" } } << "udl60"
                                       << "" << false << "owner removed";
    QTest::newRow("delPets unknown") << "delPets" << QJsonObject { { "pet_idx", "99999" } } << "udl60"
                                     << "" << false << "pet removed";
    // An empty id is refused with the code of an unknown pet but without the reason, since no
    // record was named that could have been removed.
    QTest::newRow("delPets empty") << "delPets" << QJsonObject { { "pet_idx", "" } } << "udl60"
                                   << "" << false << "";
    QTest::newRow("addPetHealthinfo unknown pet")
        << "addPetHealthinfo"
        << QJsonObject { { "pet_idx", "99999" }, { "glucose_unit", "mg/dL" }, { "begin_propose", "80" } } << "re003"
        << "" << false << "pet removed";
    QTest::newRow("addPetHealthinfo bad value")
        << "addPetHealthinfo"
        << QJsonObject { { "pet_idx", P }, { "glucose_unit", "mg/dL" }, { "begin_propose", "eighty" } } << "re003"
        << "" << false << "";
    QTest::newRow("getHealthinfo unknown")
        << "getHealthinfo" << QJsonObject { { "pet_idx", "99999" }, { "glucose_unit", "mg/dL" } } << "uhi60"
        << "healthinfo" << false << "";
    QTest::newRow("setHealthinfo unknown")
        << "setHealthinfo" << QJsonObject { { "pet_idx", "99999" }, { "height", "40" } } << "uhi70"
        << "" << false << "pet removed";
    // Uses the existing pet, so the unreadable target is the only thing wrong. It gets uhi71,
    // while the missing pet above gets uhi70.
    QTest::newRow("setHealthinfo bad target")
        << "setHealthinfo" << QJsonObject { { "pet_idx", P }, { "hypoglycemia", "low" } } << "uhi71"
        << "" << false << "";
    QTest::newRow("getTestschedule unknown") << "getTestschedule" << QJsonObject { { "pet_idx", "99999" } } << "uts60"
                                             << "" << false << "";
    // The other four times are valid, so the refusal can only come from the hour: 24:00 is out of
    // range and midnight has to be written 00:00.
    QTest::newRow("setTestschedule hour 24")
        << "setTestschedule"
        << QJsonObject { { "idx", "" }, { "pet_idx", P }, { "before_breakfast_work", "24:00" },
               { "before_lunch_work", "12:00" }, { "before_dinner_work", "18:00" }, { "night_work", "21:00" },
               { "sleep_work", "23:00" } }
        << "uts80"
        << "" << false << "";
    // The hour needs two digits; 7:00 is refused where 07:00 is accepted.
    QTest::newRow("setTestschedule one digit")
        << "setTestschedule"
        << QJsonObject { { "idx", "" }, { "pet_idx", P }, { "before_breakfast_work", "7:00" },
               { "before_lunch_work", "12:00" }, { "before_dinner_work", "18:00" }, { "night_work", "21:00" },
               { "sleep_work", "23:00" } }
        << "uts80"
        << "" << false << "";
    // One valid time is not enough. The schedule is saved as a whole, and missing times are not
    // filled in from the stored ones or the defaults.
    QTest::newRow("setTestschedule missing time")
        << "setTestschedule" << QJsonObject { { "idx", "" }, { "pet_idx", P }, { "before_breakfast_work", "07:00" } }
        << "uts80"
        << "" << false << "";
    // All five times are valid here, so the unknown pet is what is refused, and the reason says
    // so.
    QTest::newRow("setTestschedule unknown pet")
        << "setTestschedule"
        << QJsonObject { { "idx", "" }, { "pet_idx", "99999" }, { "before_breakfast_work", "07:00" },
               { "before_lunch_work", "12:00" }, { "before_dinner_work", "18:00" }, { "night_work", "21:00" },
               { "sleep_work", "23:00" } }
        << "uts80"
        << "" << false << "pet removed";
}

void TestAgentRecords::failureCodes()
{
    QFETCH(QString, command);
    QFETCH(QJsonObject, params);
    QFETCH(QString, code);
    QFETCH(QString, absentKey);
    QFETCH(bool, nullPet);
    QFETCH(QString, reason);
    // params is this row's own copy, and writing through the iterator changes it in place. Only
    // top-level values are looked at, which is where the rows put their placeholders.
    for (auto it = params.begin(); it != params.end(); ++it) {
        if (it.value() == QLatin1String("$pet"))
            it.value() = m_pet;
        else if (it.value() == QLatin1String("$owner"))
            it.value() = m_owner;
    }
    const QJsonObject reply = cmd(command, params);
    QCOMPARE(AgentProcess::code(reply), code);
    // A reply without a reason reads as an empty string, so rows with an empty reason accept both
    // a missing and an empty one.
    QCOMPARE(reply.value("return").toObject().value("reason").toString(), reason);
    // An empty absentKey means the row makes no claim about which keys are present.
    if (!absentKey.isEmpty())
        QVERIFY(!reply.contains(absentKey));
    if (nullPet) {
        QVERIFY(reply.value("pet").toObject().contains("pet_idx"));
        QVERIFY(reply.value("pet").toObject().value("pet_idx").isNull());
    }
    // Nothing a refused command touched changed.
    QCOMPARE(cmd("getPetinfo", { { "pet_idx", m_pet } }).value("pet").toObject().value("pet_name").toString(),
        QStringLiteral("Bori"));
    QCOMPARE(cmd("getOwnerinfo", { { "owner_idx", m_owner } }).value("owner").toObject().value("owner_name").toString(),
        QStringLiteral("Kim"));
}

void TestAgentRecords::petTargetsInSettingsUnit_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QStringList>("sent"); // begin, end, hypo, hyper
    QTest::addColumn<QStringList>("mgdl"); // read back in mg/dL
    QTest::addColumn<QStringList>("mmol"); // read back in mmol/L

    // Glucose converts at about 18 mg/dL per mmol/L, shown with one decimal: 90 / 18 is 5.0, and
    // 60 / 18 is 3.33, shown as 3.3.
    QTest::newRow("mg/dL") << "mg/dL" << QStringList { "90", "180", "60", "250" }
                           << QStringList { "90", "180", "60", "250" } << QStringList { "5.0", "10.0", "3.3", "13.9" };
    // The other direction rounds to a whole number: 3.9 x 18 is 70.2, stored as 70, which shows as
    // 3.9 again.
    QTest::newRow("mmol/L") << "mmol/L" << QStringList { "5.0", "10.0", "3.9", "13.9" }
                            << QStringList { "90", "180", "70", "250" } << QStringList { "5.0", "10.0", "3.9", "13.9" };
    // The settings page's defaults are mg/dL numbers; labelled mmol/L they cannot be meant so.
    QTest::newRow("mg/dL values labelled mmol/L")
        << "mmol/L" << QStringList { "80", "200", "70", "240" } << QStringList { "80", "200", "70", "240" }
        << QStringList { "4.4", "11.1", "3.9", "13.3" };
}

void TestAgentRecords::petTargetsInSettingsUnit()
{
    QFETCH(QString, unit);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, mgdl);
    QFETCH(QStringList, mmol);
    // A fresh pet for each row, so no row can pass on targets left by the one before, and the
    // shared pet's targets stay as they were.
    const QString pet = seed::addPet(m_agent, m_owner, QStringLiteral("Targets"));
    const QJsonObject reply = cmd("addPetHealthinfo",
        { { "pet_idx", pet }, { "glucose_unit", unit }, { "begin_propose", sent[0] }, { "end_propose", sent[1] },
            { "hypoglycemia", sent[2] }, { "hyperglycemia", sent[3] } });
    QCOMPARE(AgentProcess::code(reply), QString());
    // In the same order as the sent, mgdl and mmol lists; the loop below pairs them by index.
    const char *keys[] = { "begin_propose", "end_propose", "hypoglycemia", "hyperglycemia" };
    // The same stored record is read in both units, so a conversion that is wrong in only one
    // direction still shows up.
    const QJsonObject inMgdl
        = cmd("getHealthinfo", { { "pet_idx", pet }, { "glucose_unit", "mg/dL" } }).value("healthinfo").toObject();
    const QJsonObject inMmol
        = cmd("getHealthinfo", { { "pet_idx", pet }, { "glucose_unit", "mmol/L" } }).value("healthinfo").toObject();
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(inMgdl.value(keys[i]).toString(), mgdl[i]);
        QCOMPARE(inMmol.value(keys[i]).toString(), mmol[i]);
    }
}

void TestAgentRecords::healthRoundTrip()
{
    // The targets are mg/dL numbers although glucose_unit says mmol/L. Values such as 99 and 72
    // are sent so that a conversion on the way in would be noticed.
    const QJsonObject sent { { "pet_idx", m_pet }, { "height_upper", "" }, { "height__upper_unit", "" },
        { "height", "45.25" }, { "height_unit", "cm" }, { "weight", "12.5" }, { "weight_unit", "kg" },
        { "body_mess", "61.7" }, { "time_of_diagnosis", "2023-02-01" }, { "is_insulin", "Y" },
        { "insulin_starting_period", "2023-02-03" }, { "insulins", "Caninsulin|Lantus" }, { "begin_propose", "99" },
        { "end_propose", "180" }, { "hypoglycemia", "72" }, { "hyperglycemia", "250" }, { "glucose_unit", "mmol/L" } };
    QCOMPARE(AgentProcess::code(cmd("setHealthinfo", sent)), QString());
    const QJsonObject h
        = cmd("getHealthinfo", { { "pet_idx", m_pet }, { "glucose_unit", "mmol/L" } }).value("healthinfo").toObject();
    // Compared as text, so 45.25 must keep both decimals and the two insulins must come back as
    // one string with the bar between them.
    for (const char *key : { "height", "height_unit", "weight", "weight_unit", "body_mess", "time_of_diagnosis",
             "is_insulin", "insulin_starting_period", "insulins" })
        QCOMPARE(h.value(key).toString(), sent.value(key).toString());
    QCOMPARE(h.value("pet_idx").toString(), m_pet);
    // Targets always arrive in mg/dL from the health page and go out in the asked unit.
    QCOMPARE(h.value("begin_propose").toString(), QStringLiteral("5.5"));
    // 250 / 18 is 13.89, shown as 13.9.
    QCOMPARE(h.value("hyperglycemia").toString(), QStringLiteral("13.9"));
    // Beside them the mg/dL values, which a shown 5.5 cannot tell apart (99 or 100).
    QCOMPARE(h.value("begin_propose_mgdl").toString(), QStringLiteral("99"));
    QCOMPARE(h.value("end_propose_mgdl").toString(), QStringLiteral("180"));
    QCOMPARE(h.value("hypoglycemia_mgdl").toString(), QStringLiteral("72"));
    QCOMPARE(h.value("hyperglycemia_mgdl").toString(), QStringLiteral("250"));
    // The manual entry page asks with the pet only: mg/dL.
    const QJsonObject plain = cmd("getHealthinfo", { { "pet_idx", m_pet } }).value("healthinfo").toObject();
    // With no unit in the request the plain key carries the same 99 as begin_propose_mgdl.
    QCOMPARE(plain.value("begin_propose").toString(), QStringLiteral("99"));
    QCOMPARE(plain.value("insulins").toString(), QStringLiteral("Caninsulin|Lantus"));
    // No pet yet: the defaults, no code.
    const QJsonObject none = cmd("getHealthinfo", { { "pet_idx", "" }, { "glucose_unit", "mg/dL" } });
    QCOMPARE(AgentProcess::code(none), QString());
    QCOMPARE(none.value("healthinfo").toObject().value("hyperglycemia").toString(), QStringLiteral("240"));
}

// Works on a pet of its own, so the edits leave the shared pet's schedule alone; that one serves
// below as the foreign schedule.
void TestAgentRecords::schedule()
{
    const QString pet = seed::addPet(m_agent, m_owner, QStringLiteral("Clock"));
    const QJsonObject first = cmd("getTestschedule", { { "pet_idx", pet } }).value("testschedule").toObject();
    const QString idx = first.value("idx").toString();
    QCOMPARE(first.value("pet_idx").toString(), pet);

    // Copying the whole reply keeps idx and pet_idx, so the record can be sent back as it is and
    // later compared as a whole.
    QJsonObject edited = first;
    edited.insert("before_breakfast_work", "06:30");
    // Ten past midnight is earlier on the clock than the other times and is still accepted: the
    // times need not be in ascending order.
    edited.insert("sleep_work", "00:10");
    QCOMPARE(AgentProcess::code(cmd("setTestschedule", edited)), QString());
    QCOMPARE(cmd("getTestschedule", { { "pet_idx", pet } }).value("testschedule").toObject(), edited);

    // "Initialise" only offers the defaults; the stored times stay until saved.
    const QJsonObject init = m_agent.command(QJsonObject { { "ver", "1.0" }, { "cmd", "initTestschedule" } });
    QCOMPARE(AgentProcess::code(init), QString());
    QCOMPARE(init.value("testschedule").toObject().value("night_work").toString(), QStringLiteral("21:00"));
    QCOMPARE(cmd("getTestschedule", { { "pet_idx", pet } }).value("testschedule").toObject(), edited);

    // An empty idx saves by pet; another pet's idx is refused.
    edited.insert("idx", "");
    edited.insert("night_work", "20:00");
    QCOMPARE(AgentProcess::code(cmd("setTestschedule", edited)), QString());
    const QString otherIdx
        = cmd("getTestschedule", { { "pet_idx", m_pet } }).value("testschedule").toObject().value("idx").toString();
    // If both pets shared an idx, the refusal below would prove nothing.
    QVERIFY(otherIdx != idx);
    edited.insert("idx", otherIdx);
    QCOMPARE(AgentProcess::code(cmd("setTestschedule", edited)), QStringLiteral("uts80"));
    // night_work shows that the save with an empty idx did reach this pet, and the unchanged idx
    // shows that it updated the existing schedule and did not create a second one.
    const QJsonObject stored = cmd("getTestschedule", { { "pet_idx", pet } }).value("testschedule").toObject();
    QCOMPARE(stored.value("night_work").toString(), QStringLiteral("20:00"));
    QCOMPARE(stored.value("idx").toString(), idx);

    // No pet yet: the defaults, no code.
    const QJsonObject none = cmd("getTestschedule", { { "pet_idx", "" } });
    QCOMPARE(AgentProcess::code(none), QString());
    QCOMPARE(none.value("testschedule").toObject().value("before_lunch_work").toString(), QStringLiteral("12:00"));
}

// Deletes in two steps: first one of two pets, to see that its sibling keeps its data, then the
// owner, to see that the remaining pet goes too.
void TestAgentRecords::deletionsCascade()
{
    const QString owner = seed::addOwner(m_agent, QStringLiteral("Leaving"));
    const QString dog = seed::addPet(m_agent, owner, QStringLiteral("Dog1"));
    const QString cat = seed::addPet(m_agent, owner, QStringLiteral("Cat1"), QStringLiteral("Cat"));
    // Each pet gets two readings on different days, and the agent must report both as added.
    // Otherwise the zero counts below could pass without anything having been deleted.
    for (const QString &pet : { dog, cat })
        QCOMPARE(seed::upload(m_agent,
                     { seed::reading(pet, "120", "2024-01-01T08:00:00+09:00"),
                         seed::reading(pet, "130", "2024-01-02T08:00:00+09:00") })
                     .value("upload")
                     .toObject()
                     .value("added")
                     .toString(),
            QStringLiteral("2"));

    QCOMPARE(AgentProcess::code(cmd("delPets", { { "pet_idx", dog } })), QString());
    QCOMPARE(AgentProcess::code(cmd("getPetinfo", { { "pet_idx", dog } })), QStringLiteral("uif60"));
    QCOMPARE(AgentProcess::code(cmd("getHealthinfo", { { "pet_idx", dog }, { "glucose_unit", "mg/dL" } })),
        QStringLiteral("uhi60"));
    QCOMPARE(AgentProcess::code(cmd("getTestschedule", { { "pet_idx", dog } })), QStringLiteral("uts60"));
    QCOMPARE(seed::readings(cmd("getGlucosedata", seed::allData(dog))).size(), 0);
    // The sibling's readings must survive, which shows that the deletion is limited to the one
    // pet.
    QCOMPARE(seed::readings(cmd("getGlucosedata", seed::allData(cat))).size(), 2);

    QCOMPARE(AgentProcess::code(cmd("delOwners", { { "owner_idx", owner } })), QString());
    QCOMPARE(AgentProcess::code(cmd("getOwnerinfo", { { "owner_idx", owner } })), QStringLiteral("uif60"));
    QCOMPARE(AgentProcess::code(cmd("getPetinfo", { { "pet_idx", cat } })), QStringLiteral("uif60"));
    QCOMPARE(seed::readings(cmd("getGlucosedata", seed::allData(cat))).size(), 0);
    // An owner that no longer exists has an empty list with a count of "0", not a missing count.
    QCOMPARE(cmd("getPetslist", { { "owner_idx", owner } }).value("pet").toObject().value("count").toString(),
        QStringLiteral("0"));

    // Identifiers are never handed out twice.
    const QString next = seed::addPet(m_agent, m_owner, QStringLiteral("Next"));
    // cat was the last pet added and is gone by now. Taking the highest remaining id plus one
    // would fall back to a used number and fail here.
    QVERIFY(next.toLongLong() > cat.toLongLong());
}

void TestAgentRecords::everyValueIsText()
{
    // Only replies to reads are listed. A setPetinfo reply would not fit, because its pet_idx is a
    // JSON null by design.
    const QList<QJsonObject> replies { cmd("getOwnerslist", {}), cmd("getPetslist", { { "owner_idx", m_owner } }),
        cmd("getOwnerinfo", { { "owner_idx", m_owner } }), cmd("getPetinfo", { { "pet_idx", m_pet } }),
        cmd("getHealthinfo", { { "pet_idx", m_pet }, { "glucose_unit", "mmol/L" } }),
        cmd("getTestschedule", { { "pet_idx", m_pet } }) };
    for (const QJsonObject &r : replies) {
        // Passed to allStrings and printed when the check fails, so the message can point at the
        // offending value.
        QString where;
        QVERIFY2(seed::allStrings(r, &where), qPrintable(where));
    }
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAgentRecords)
#include "tst_agent_records.moc"
