// The owner and pet model against an agent stand-in that answers the two
// list commands from tables the test fills in.

#include "TempSettings.h"
#include "TinyHttpServer.h"
#include "app/AgentTrouble.h"
#include "app/NotificationCenter.h"
#include "app/Settings.h"
#include "app/VetData.h"

#include <QJsonArray>
#include <QtTest>

// Writes down every notification of the model in arrival order.
class Recorder : public QObject {
    Q_OBJECT

public:
    // One log shared by every test. waitFor empties it after a match; a test that compares it
    // directly has to clear it itself, or the old entries show up in the next comparison.
    QStringList events;

    Recorder()
    {
        // Notifications and slots are paired by text, with the argument types in the signature.
        // Renaming a slot below or changing its parameters means changing the string here too.
        NotificationCenter::addObserver(this, "NOTI_OWNERS_LIST_RELOADED", "ownersReloaded()");
        NotificationCenter::addObserver(this, "NOTI_OWNERS_LIST_RELOADED_LAST", "ownersReloadedLast()");
        NotificationCenter::addObserver(this, "NOTI_CURRENT_OWNER_INDEX_CHANGED", "ownerChanged(int,bool)");
        NotificationCenter::addObserver(this, "NOTI_NO_OWNER", "noOwner()");
        NotificationCenter::addObserver(this, "NOTI_PETS_LIST_RELOADED", "petsReloaded(int)");
        NotificationCenter::addObserver(this, "NOTI_CURRENT_PET_INDEX_CHANGED", "currentPetChanged(int)");
    }
    ~Recorder() override
    {
        // These are the same six names the constructor registers. A notification added there has
        // to be added here as well, so that no registration outlives the recorder.
        for (const char *name :
            { "NOTI_OWNERS_LIST_RELOADED", "NOTI_OWNERS_LIST_RELOADED_LAST", "NOTI_CURRENT_OWNER_INDEX_CHANGED",
                "NOTI_NO_OWNER", "NOTI_PETS_LIST_RELOADED", "NOTI_CURRENT_PET_INDEX_CHANGED" })
            NotificationCenter::removeObserver(this, name);
    }

public slots:
    void ownersReloaded() { events << "owners"; }
    void ownersReloadedLast() { events << "ownersLast"; }
    // The flag is written as 0 or 1, so "owner 1 1" is row 1 chosen through a setter and "owner 0
    // 0" is row 0 settled by a load.
    void ownerChanged(int row, bool byUser) { events << QString("owner %1 %2").arg(row).arg(byUser); }
    void noOwner() { events << "noOwner"; }
    void petsReloaded(int row) { events << QString("pets %1").arg(row); }
    void currentPetChanged(int row) { events << QString("pet %1").arg(row); }
};

// The tests run in the order of their declaration against the one VetData instance, and most start
// from the owner, pets and tables the test before left behind. Moving, removing or adding a test
// can therefore change what a later one sees.
class tst_VetData : public QObject {
    Q_OBJECT

    TempSettings m_temp { TempSettings::externalAgent("http://127.0.0.1:1/") };
    TinyHttpServer m_agent;
    Recorder m_recorder;
    QJsonObject m_owners; // the answer to "getOwnerslist"
    QHash<QString, QJsonObject> m_pets; // the answer to "getPetslist" by owner_idx

    // Builds an answer in the agent's shape, with the count as text and one numbered record per
    // idx. For "pet", "pet_idx" and p1, p2 it gives pet.count "2", pet0 with pet_idx p1 and name
    // "petp1", and pet1 likewise for p2. An empty code in "return" stands for success.
    static QJsonObject list(const QString &prefix, const QString &idxKey, const QStringList &idxs)
    {
        QJsonObject answer { { "return", QJsonObject { { "code", "" } } },
            { prefix, QJsonObject { { "count", QString::number(idxs.size()) } } } };
        for (int i = 0; i < idxs.size(); ++i)
            answer.insert(
                prefix + QString::number(i), QJsonObject { { idxKey, idxs[i] }, { "name", prefix + idxs[i] } });
        return answer;
    }
    void setOwners(const QStringList &idxs) { m_owners = list("owner", "owner_idx", idxs); }
    void setPets(const QString &owner, const QStringList &idxs) { m_pets[owner] = list("pet", "pet_idx", idxs); }

    // Picks the requests with this cmd from everything m_agent has recorded, in arrival order. A
    // test that counts them, or takes the first, clears m_agent.requests beforehand.
    QList<QJsonObject> commands(const QString &name)
    {
        QList<QJsonObject> found;
        for (const TinyHttpServer::Request &request : m_agent.requests)
            if (request.command().value("cmd").toString() == name)
                found << request.command();
        return found;
    }

    // Asks for the owners again; the answer brings no list and no notification.
    void reloadBringsNoList()
    {
        // Counting from here works only while no other request is on its way; one arriving late
        // would be taken for the reload.
        const int before = m_agent.requests.size();
        VetData::instance()->reloadOwnersList();
        QTRY_COMPARE(m_agent.requests.size(), before + 1);
        // There is no event to wait for when nothing is expected, so a fixed time is given in
        // which a wrong notification could still arrive.
        QTest::qWait(100);
        QVERIFY(m_recorder.events.isEmpty());
        QCOMPARE(VetData::instance()->ownerCount(), 0);
    }

    // Runs the event loop until the log equals the whole expected list, then clears it. An extra
    // or misplaced event makes the comparison time out, while one that arrives after the match
    // stays in the log and upsets the next check.
    void waitFor(const QStringList &expected)
    {
        QTRY_COMPARE(m_recorder.events, expected);
        m_recorder.events.clear();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_agent.isListening());
        // Kept in a member so that tests which replace the agent's handler can put it back, and so
        // that answerHeld can build the same answers. It reads the tables when it is called, so
        // setOwners and setPets take effect from the next answer on.
        m_handler = [this](const QJsonObject &command) {
            const QString cmd = command.value("cmd").toString();
            if (cmd == "getOwnerslist")
                return QJsonDocument(m_owners).toJson();
            const QString owner = command.value("data").toArray().first().toObject().value("owner_idx").toString();
            // An owner without an entry, such as o3 at first or the empty idx, gets a valid list
            // with count "0" and not an empty object.
            return QJsonDocument(m_pets.value(owner, list("pet", "pet_idx", {}))).toJson();
        };
        m_agent.handler = m_handler;
        // Set before a test first calls VetData::instance(), so that the very first load already
        // goes to m_agent.
        Settings::instance()->setValue("database_url_0", m_agent.url());
        Settings::instance()->setValue("glucose_unit", "mmol/L");
        setOwners({ "o1", "o2", "o3" });
        setPets("o1", { "p1", "p2" });
        setPets("o2", {});
    }

    void startLoadsOwnersThenPets()
    {
        // No reload is asked for here: the first load follows from creating the instance.
        VetData *data = VetData::instance();
        QVERIFY(data->isInitialLoad());
        // The first two events come with the owners' answer. The pets of the chosen owner are then
        // requested, and their answer is told as a second "owners" plus "ownersLast", not as "pets
        // 0". Every full owner load below shows this pattern.
        waitFor({ "owners", "owner 0 0", "owners", "ownersLast" });
        QCOMPARE(data->ownerCount(), 3);
        QCOMPARE(data->currentOwnerIndex(), 0);
        QCOMPARE(data->currentOwnerIdx(), QString("o1"));
        QCOMPARE(data->petCount(), 2);
        QCOMPARE(data->currentPetIndex(), 0);
        QCOMPARE(data->currentPetIdx(), QString("p1"));
        QCOMPARE(data->ownersList().value("owner2").toObject().value("owner_idx").toString(), QString("o3"));
        QCOMPARE(commands("getOwnerslist").first().value("data").toArray(), QJsonArray());
        const QJsonObject petsParameters = commands("getPetslist").first().value("data").toArray().first().toObject();
        // The whole object is compared, so a parameter added to the command fails here too.
        QCOMPARE(petsParameters, (QJsonObject { { "owner_idx", "o1" }, { "glucose_unit", "mmol/L" } }));
    }

    void userPicksOwnerWithoutPets()
    {
        VetData *data = VetData::instance();
        // Drops the requests of the first load, so that the count of one below covers this choice
        // alone.
        m_agent.requests.clear();
        data->setCurrentOwnerIndex(1);
        // The request is out before the owner notification runs.
        QCOMPARE(m_recorder.events, QStringList({ "owner 1 1" }));
        QVERIFY(!data->isInitialLoad());
        // The owner event is still in the log from the direct comparison above, so it is expected
        // again here.
        waitFor({ "owner 1 1", "pets -1" });
        QCOMPARE(commands("getPetslist").size(), 1);
        QCOMPARE(data->currentOwnerIdx(), QString("o2"));
        QCOMPARE(data->petCount(), 0);
        QCOMPARE(data->currentPetIndex(), -1);
        QCOMPARE(data->currentPetIdx(), QString());
    }

    void outOfRangeOwnerClearsSelection_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("-1") << -1;
        // The list holds three owners in rows 0 to 2, so 3 is the first row past the end. It has
        // to follow the number of owners set in initTestCase.
        QTest::newRow("count") << 3;
    }
    void outOfRangeOwnerClearsSelection()
    {
        QFETCH(int, row);
        VetData *data = VetData::instance();
        m_agent.requests.clear();
        data->setCurrentOwnerIndex(row);
        // In the second data row no owner is chosen to begin with, yet the event still comes:
        // choosing nothing again is announced like any other choice.
        waitFor({ "owner -1 1", "pets -1" });
        QCOMPARE(data->currentOwnerIdx(), QString());
        // The pets are requested even with no owner chosen. The empty owner_idx is answered with
        // an empty list, which leads to "pets -1".
        const QJsonObject parameters = commands("getPetslist").first().value("data").toArray().first().toObject();
        QCOMPARE(parameters.value("owner_idx").toString(), QString());
    }

    void petSelection()
    {
        VetData *data = VetData::instance();
        data->setCurrentOwnerIndex(0);
        waitFor({ "owner 0 1", "pets 0" });
        data->setCurrentPetIndex(1);
        // Compared without waiting, because setCurrentPetIndex notifies before it returns.
        QCOMPARE(m_recorder.events, QStringList({ "pet 1" }));
        QCOMPARE(data->currentPetIdx(), QString("p2"));
        m_recorder.events.clear();
        // Row 7 lies outside the two pets, which clears both the row and the idx and is announced
        // as -1.
        data->setCurrentPetIndex(7);
        QCOMPARE(m_recorder.events, QStringList({ "pet -1" }));
        QCOMPARE(data->currentPetIdx(), QString());
        m_recorder.events.clear();

        // The preset calls change the choice without a notification; the empty log at the end
        // covers all of them and clearCurrentPet.
        data->presetCurrentPetIdx("p2");
        QCOMPARE(data->currentPetIndex(), 1);
        data->presetCurrentPetIdx("gone");
        QCOMPARE(data->currentPetIndex(), -1);
        // An idx that is not in the list is kept although no row matches it, so that a later load
        // can still look for it.
        QCOMPARE(data->currentPetIdx(), QString("gone"));
        data->presetCurrentPetIndex(0);
        QCOMPARE(data->currentPetIdx(), QString("p1"));
        data->clearCurrentPet();
        QCOMPARE(data->currentPetIndex(), -1);
        QVERIFY(m_recorder.events.isEmpty());
    }

    void reloadKeepsCurrentPetByIdx()
    {
        VetData *data = VetData::instance();
        data->presetCurrentPetIndex(1);
        // p0 in front moves p2 from row 1 to row 2. Keeping the row number instead of the idx
        // would give p1.
        setPets("o1", { "p0", "p1", "p2" });
        data->reloadPetsList();
        waitFor({ "pets 2" });
        QCOMPARE(data->currentPetIdx(), QString("p2"));
        // A pet that is no longer there gives way to the owner's first pet.
        setPets("o1", { "p1" });
        data->reloadPetsList();
        waitFor({ "pets 0" });
        QCOMPARE(data->currentPetIdx(), QString("p1"));
        // Puts the agent's table back for later tests; VetData itself holds only p1 until its next
        // load.
        setPets("o1", { "p1", "p2" });
    }

    void shrunkOwnerListFallsBackToFirstRow()
    {
        VetData *data = VetData::instance();
        setOwners({ "o1", "o2", "o3", "o4", "o5", "o6" });
        data->reloadOwnersList();
        waitFor({ "owners", "owner 0 0", "owners", "ownersLast" });
        // Row 5 is o6, which has no pets in the table, hence "pets -1".
        data->setCurrentOwnerIndex(5);
        waitFor({ "owner 5 1", "pets -1" });
        setOwners({ "o1", "o2", "o3" });
        data->reloadOwnersList();
        // o6 has gone and row 5 no longer exists, so the first owner is chosen, with the flag 0
        // because no user picked it.
        waitFor({ "owners", "owner 0 0", "owners", "ownersLast" });
        QCOMPARE(data->currentOwnerIdx(), QString("o1"));
    }

    void presetOwnerThenReload()
    {
        VetData *data = VetData::instance();
        // Sets the owner without an event or a request; the reload then finds o3 again in row 2
        // and announces it.
        data->presetCurrentOwnerIdx("o3");
        QCOMPARE(data->currentOwnerIndex(), 2);
        QVERIFY(m_recorder.events.isEmpty());
        data->reloadOwnersList();
        waitFor({ "owners", "owner 2 0", "owners", "ownersLast" });
        data->setCurrentOwnerIdx("nobody");
        waitFor({ "owner -1 1", "pets -1" });
    }

    void countThatIsNotTextMeansNoOwners()
    {
        VetData *data = VetData::instance();
        // The count is a JSON number here, whereas list() sends text. It is not accepted, and the
        // owner0 record beside it does not count as an owner either.
        m_owners = QJsonObject { { "return", QJsonObject { { "code", "" } } },
            { "owner", QJsonObject { { "count", 3 } } }, { "owner0", QJsonObject { { "owner_idx", "o1" } } } };
        data->reloadOwnersList();
        waitFor({ "noOwner" });
        QCOMPARE(data->ownerCount(), 0);
        QCOMPARE(data->currentOwnerIndex(), -1);
        // After the flag was cleared, an empty list is told as a pets reload.
        data->setCurrentOwnerIndex(0);
        waitFor({ "owner -1 1", "pets -1" });
        setOwners({});
        data->getPetsList();
        waitFor({ "pets -1" });
    }

    void missingRecordsAreKeptAsNull()
    {
        VetData *data = VetData::instance();
        m_owners = list("owner", "owner_idx", { "o1" });
        // Replaces the count "1" made by list() with "2", so that the record owner1 is announced
        // but absent.
        m_owners.insert("owner", QJsonObject { { "count", "2" } });
        data->reloadOwnersList();
        waitFor({ "owners", "owner 0 0", "owners", "ownersLast" });
        QCOMPARE(data->ownerCount(), 2);
        // QJsonObject::value gives Undefined for a key that is not there, and isNull() is false
        // for that. The check therefore proves that owner1 was stored as an explicit null.
        QVERIFY(data->ownersList().value("owner1").isNull());
    }

    // Another program on the agent's port answers, but not as the agent: no
    // owner list, and above all no "no owner yet" (a first run's new-owner form).
    void answerOfAnotherProgramIsNoList()
    {
        VetData *data = VetData::instance();
        m_agent.handler = [](const QJsonObject &) { return QByteArray("<html>busy</html>"); };
        reloadBringsNoList();
        // The handler goes back before the next load, which shows that one bad answer does not
        // stop later ones from being read.
        m_agent.handler = m_handler;
        data->reloadOwnersList();
        waitFor({ "owners", "owner 0 0", "owners", "ownersLast" });
    }

    void failureCodeIsNoList_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("database cannot be opened") << "db001";
        QTest::newRow("request refused") << "re003";
    }

    // The agent's own failure holds no list either: no "no owner yet".
    void failureCodeIsNoList()
    {
        QFETCH(QString, code);
        VetData *data = VetData::instance();
        // A copy of the table, since the failure answer below takes its place in m_owners.
        const QJsonObject owners = m_owners;
        m_owners = QJsonObject { { "return", QJsonObject { { "code", code } } } };
        reloadBringsNoList();
        // This is what tells a failed load from an agent that really has no owners: the count is 0
        // in both cases.
        QVERIFY(data->listsMissing());
        m_owners = owners;
        data->reloadOwnersList();
        waitFor({ "owners", "owner 0 0", "owners", "ownersLast" });
        QVERIFY(!data->listsMissing());
    }

    // The agent's database file was removed or replaced: every name came
    // from it, so both lists go and no row is current (the idx stay, for the
    // pages to ask for), and later loads that meet it bring no "no owner yet".
    void lostDatabaseEmptiesTheLists()
    {
        VetData *data = VetData::instance();
        setOwners({ "o1", "o2" });
        data->reloadOwnersList();
        waitFor({ "owners", "owner 0 0", "owners", "ownersLast" });
        QCOMPARE(data->petCount(), 2);
        m_agent.handler = [](const QJsonObject &) { return QByteArray(R"({"return":{"code":"db004"}})"); };
        // Only the pets are asked for, yet the code in the answer empties the owners too, and a
        // single "owners" event tells of both.
        data->reloadPetsList();
        waitFor({ "owners" });
        QCOMPARE(AgentTrouble::instance()->state(), AgentStartupCheck::DatabaseReplaced);
        QCOMPARE(data->ownerCount(), 0);
        QCOMPARE(data->petCount(), 0);
        QCOMPARE(data->currentOwnerIndex(), -1);
        QCOMPARE(data->currentOwnerIdx(), QString("o1"));
        QCOMPARE(data->currentPetIndex(), -1);
        QCOMPARE(data->currentPetIdx(), QString("p1"));
        QVERIFY(data->listsMissing());
        // No row of the lists gone can be chosen.
        data->setCurrentPetIndex(1);
        QCOMPARE(data->currentPetIdx(), QString("p1"));
        reloadBringsNoList();
        QVERIFY(data->listsMissing());

        // AgentTrouble is shared by the whole run, so its state is set back by hand before the
        // agent answers normally again.
        AgentTrouble::instance()->set(AgentStartupCheck::Running);
        m_agent.handler = m_handler;
        data->reloadOwnersList();
        waitFor({ "owners", "owner 0 0", "owners", "ownersLast" });
        // p1 is found again because its idx outlived the lists.
        QCOMPARE(data->currentPetIdx(), QString("p1"));
    }

    void transferFailureEmptiesTheListQuietly()
    {
        VetData *data = VetData::instance();
        setOwners({ "o1", "o2" });
        data->reloadOwnersList();
        waitFor({ "owners", "owner 0 0", "owners", "ownersLast" });
        m_agent.handler = nullptr;
        m_agent.status = 500;
        data->reloadPetsList();
        // The list empties without an event, so the count itself is polled. Unlike the lost
        // database above, a failed transfer leaves the owner list unannounced and both idx in
        // place.
        QTRY_COMPARE(data->petCount(), 0);
        QTest::qWait(50);
        QVERIFY(m_recorder.events.isEmpty());
        QCOMPARE(data->currentOwnerIdx(), QString("o1"));
        QCOMPARE(data->currentPetIdx(), QString("p1"));
        // Status and handler both go back, as the tests that follow use the same server.
        m_agent.status = 200;
        m_agent.handler = m_handler;
    }

    // While the new owner's pets are on their way, VetData still holds the
    // old owner's: a row into them is refused, a pet named by idx waits.
    void petOfAnotherOwnerIsNeverCurrent()
    {
        VetData *data = VetData::instance();
        setOwners({ "o1", "o2", "o3" });
        setPets("o3", { "p5", "p6" });
        data->reloadOwnersList();
        waitFor({ "owners", "owner 0 0", "owners", "ownersLast" });
        QCOMPARE(data->currentPetIdx(), QString("p1"));

        // While holding is set, requests are recorded but wait for an answer from the test.
        // Clearing the list makes the first one index 0 for answerHeld.
        m_agent.holding = true;
        m_agent.requests.clear();
        data->setCurrentOwnerIndex(2);
        waitFor({ "owner 2 1" });
        // Row 1 of the list still held is p2 of o1, which must not become the pet of o3.
        data->presetCurrentPetIndex(1);
        QCOMPARE(data->currentPetIdx(), QString());
        data->setCurrentPetIndex(0);
        QCOMPARE(data->currentPetIdx(), QString());
        QVERIFY(m_recorder.events.isEmpty());
        data->setCurrentPetIdx("p6");
        QCOMPARE(data->currentPetIdx(), QString("p6"));
        // p6 is accepted by name but has no row until the pets of o3 are there; the answer below
        // then finds it in row 1.
        QCOMPARE(data->currentPetIndex(), -1);
        QTRY_COMPARE(m_agent.requests.size(), 1);
        answerHeld(0);
        waitFor({ "pets 1" });
        QCOMPARE(data->currentPetIdx(), QString("p6"));

        // A preset naming another owner's pet gives way at the next answer.
        data->presetCurrentPetIdx("p1");
        data->reloadPetsList();
        QTRY_COMPARE(m_agent.requests.size(), 2);
        answerHeld(1);
        waitFor({ "pets 0" });
        QCOMPARE(data->currentPetIdx(), QString("p5"));
        // Once the list is the owner's, a pet of another owner is refused.
        data->setCurrentPetIdx("p2");
        QCOMPARE(data->currentPetIdx(), QString("p5"));
        QVERIFY(m_recorder.events.isEmpty());
        m_agent.holding = false;
    }

    void lateAnswerForEarlierOwnerIsDropped_data()
    {
        // Both orders matter: the answer for o1 must be dropped whether it comes before the one
        // for o3 or after it.
        QTest::addColumn<bool>("earlierFirst");
        QTest::newRow("earlier answer first") << true;
        QTest::newRow("earlier answer last") << false;
    }
    void lateAnswerForEarlierOwnerIsDropped()
    {
        QFETCH(bool, earlierFirst);
        VetData *data = VetData::instance();
        m_agent.holding = true;
        m_agent.requests.clear();
        data->setCurrentOwnerIndex(0);
        // The second choice is made before the first is answered, so request 0 asks for the pets
        // of o1 and request 1 for those of o3.
        data->setCurrentOwnerIndex(2);
        waitFor({ "owner 0 1", "owner 2 1" });
        QTRY_COMPARE(m_agent.requests.size(), 2);
        answerHeld(earlierFirst ? 0 : 1);
        answerHeld(earlierFirst ? 1 : 0);
        waitFor({ "pets 0" });
        // Gives the dropped answer time to cause a second "pets" event, which would be wrong.
        QTest::qWait(50);
        QVERIFY(m_recorder.events.isEmpty());
        QCOMPARE(data->currentOwnerIdx(), QString("o3"));
        QCOMPARE(data->petCount(), 2);
        // o1 and o3 both have two pets, so the count alone would not show whose list was kept; p5
        // does.
        QCOMPARE(data->currentPetIdx(), QString("p5"));
        m_agent.holding = false;
    }

    // Another user removed an owner or pet: both lists load again and the
    // choice is found again by idx. A pet gone gives way to its owner's
    // first, an owner gone leaves none chosen for the pages to ask for.
    void reloadAfterRemovalFindsChoiceByIdx_data()
    {
        QTest::addColumn<QStringList>("owners");
        QTest::addColumn<QStringList>("pets"); // o1's
        QTest::addColumn<QString>("ownerEvent");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("pet");
        QTest::newRow("both there") << QStringList { "o1", "o2" } << QStringList { "p1", "p2" } << "owner 0 0"
                                    << "o1"
                                    << "p2";
        QTest::newRow("pet gone") << QStringList { "o1", "o2" } << QStringList { "p1" } << "owner 0 0"
                                  << "o1"
                                  << "p1";
        // Row 0 still exists but now holds o2, so keeping the row would quietly move to another
        // owner. This entry has to stay last: it leaves VetData with o2 and o3 only, and a further
        // entry would begin by choosing row 0 in the belief that it is o1.
        QTest::newRow("owner gone") << QStringList { "o2", "o3" } << QStringList { "p1", "p2" } << "owner -1 0"
                                    << ""
                                    << "";
    }
    void reloadAfterRemovalFindsChoiceByIdx()
    {
        QFETCH(QStringList, owners);
        QFETCH(QStringList, pets);
        QFETCH(QString, ownerEvent);
        QFETCH(QString, owner);
        QFETCH(QString, pet);
        VetData *data = VetData::instance();
        setPets("o1", { "p1", "p2" });
        data->setCurrentOwnerIndex(0);
        // Choosing an owner starts at the first pet, even if the same owner was current with p2.
        // That is why p2 is chosen again for each entry.
        waitFor({ "owner 0 1", "pets 0" });
        data->setCurrentPetIndex(1);
        waitFor({ "pet 1" });

        setOwners(owners);
        setPets("o1", pets);
        data->reloadLists();
        waitFor({ "owners", ownerEvent, "owners", "ownersLast" });
        QCOMPARE(data->currentOwnerIdx(), owner);
        QCOMPARE(data->currentPetIdx(), pet);
        // Restores only the agent's tables; VetData keeps the list of the last reload.
        setOwners({ "o1", "o2", "o3" });
        setPets("o1", { "p1", "p2" });
    }

    // Only the newest answer tells that the current owner has gone: one sent
    // before an owner was added and chosen does not drop it.
    void earlierListKeepsOwnerJustAdded()
    {
        VetData *data = VetData::instance();
        m_agent.holding = true;
        m_agent.requests.clear();
        data->reloadOwnersList();
        QTRY_COMPARE(m_agent.requests.size(), 1);
        // o9 is in no list yet, like an owner added a moment ago. The request sent before this
        // line knows nothing of it, the one sent after it does.
        data->presetCurrentOwnerIdx("o9");
        data->reloadOwnersList();
        QTRY_COMPARE(m_agent.requests.size(), 2);
        // Answered directly and not through answerHeld, because the two owner requests need
        // different lists and m_owners has no o9.
        m_agent.respond(
            m_agent.requests.at(0), 200, QJsonDocument(list("owner", "owner_idx", { "o1", "o2" })).toJson());
        // The older list has no row for o9, so the row is -1, but the idx stays for the newer
        // answer to find.
        waitFor({ "owners", "owner -1 0" });
        QCOMPARE(data->currentOwnerIdx(), QString("o9"));
        QTRY_COMPARE(m_agent.requests.size(), 3);
        m_agent.respond(
            m_agent.requests.at(1), 200, QJsonDocument(list("owner", "owner_idx", { "o1", "o2", "o9" })).toJson());
        waitFor({ "owners", "owner 2 0" });
        QCOMPARE(data->currentOwnerIdx(), QString("o9"));
        QTRY_COMPARE(m_agent.requests.size(), 4);
        // Request 2 followed the first owner answer and is left unanswered; request 3 followed the
        // second, and its answer is the one that completes the load.
        answerHeld(3);
        waitFor({ "owners", "ownersLast" });
        m_agent.holding = false;
    }

private:
    std::function<QByteArray(const QJsonObject &)> m_handler;

    // Answers a held request; requests arrive in the order they were sent.
    void answerHeld(int i)
    {
        const TinyHttpServer::Request request = m_agent.requests.at(i);
        // The answer is built from the tables as they are now, not as they were when the request
        // came in.
        m_agent.respond(request, 200, m_handler(request.command()));
    }
};

// The classes with Q_OBJECT are defined in this source file, so the moc output has to be included
// after them.
QTEST_MAIN(tst_VetData)
#include "tst_vetdata.moc"
