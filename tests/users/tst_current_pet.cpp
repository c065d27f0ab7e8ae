// The current pet always belongs to the current owner: owner switches on the
// list page against the real agent, with the two pet lists' answers (the
// page's and VetData's) held back and let through in either order.
#include "../agent/AgentSeed.h"
#include "AgentProcess.h"
#include "AgentProxy.h"
#include "TempSettings.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "uikit/UITableView.h"
#include "users/Ownermanagement.h"
#include "users/Petmanagement.h"
#include "users/UserMain.h"
#include "users/UserManageTableCells.h"
#include "users/UserManagement.h"

#include <QtTest>
#include <ctime>
#include <memory>

class TestCurrentPet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void heldAnswersInEitherOrder();
    void ownerSwitchesInALoop();

private:
    UserManagement *lists() const { return qobject_cast<UserManagement *>(m_section->currentPage()); }
    QList<TinyHttpServer::Request> heldPetRequests() const;
    void switchWithHeldAnswers(int owner, int first, bool *vetFirst);
    void clickOwner(int row);
    void settle();
    // Fails unless the current pet is none or one of the current owner's.
    bool currentPetIsTheOwners(QString *why) const;
    bool vetHoldsPetsOf(const QString &owner) const;
    bool pageHoldsPetsOf(const QString &owner) const;

    AgentProcess m_agent;
    AgentProxy m_proxy { m_agent };
    std::unique_ptr<TempSettings> m_settings;
    UserMain *m_section = nullptr;
    QStringList m_owners; // in the agent's order
    QHash<QString, QStringList> m_pets; // owner_idx -> pet_idx in order
    int m_answered = 0; // requests seen when the hold began
};

void TestCurrentPet::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QVERIFY(m_agent.start());
    for (const QString name : { "Ann", "Ben", "Cho" }) {
        const QString owner = seed::addOwner(m_agent, name);
        QVERIFY(!owner.isEmpty());
        m_owners << owner;
        for (int i = 0; i < (name == QLatin1String("Cho") ? 1 : 2); ++i)
            m_pets[owner] << seed::addPet(m_agent, owner, name + QString::number(i));
    }
    m_settings = std::make_unique<TempSettings>(TempSettings::externalAgent(m_proxy.url()));

    m_section = new UserMain(0, UserMain::ManagementTab, nullptr);
    m_section->resize(1200, 760);
    m_section->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_section));
    QVERIFY(lists());
    QTRY_COMPARE(VetData::instance()->currentPetIdx(), m_pets[m_owners[0]].first());
    QTRY_COMPARE(lists()->petList().size(), 2);
    settle();
}

void TestCurrentPet::cleanupTestCase()
{
    delete m_section;
}

QList<TinyHttpServer::Request> TestCurrentPet::heldPetRequests() const
{
    return m_proxy.requests.mid(m_answered);
}

void TestCurrentPet::clickOwner(int row)
{
    UITableView *table = lists()->ownerTable()->tableView();
    QTRY_VERIFY(table->cellAtRow(row));
    QTest::mouseClick(table->cellAtRow(row), Qt::LeftButton, Qt::NoModifier, QPoint(60, 10));
}

void TestCurrentPet::settle()
{
    // Every answer not held in, however late a loaded machine brings it.
    m_proxy.settle();
}

bool TestCurrentPet::currentPetIsTheOwners(QString *why) const
{
    VetData *vet = VetData::instance();
    const QString pet = vet->currentPetIdx();
    const QString owner = vet->currentOwnerIdx();
    *why = QStringLiteral("pet %1 under owner %2").arg(pet, owner);
    if (pet.isEmpty())
        return vet->currentPetIndex() == -1;
    if (!m_pets.value(owner).contains(pet))
        return false;
    // A row, when there is one, names the same pet in the list held.
    const int row = vet->currentPetIndex();
    return row == -1
        || vet->petsList().value(QStringLiteral("pet%1").arg(row)).toObject().value("pet_idx").toString() == pet;
}

bool TestCurrentPet::vetHoldsPetsOf(const QString &owner) const
{
    const QJsonObject pets = VetData::instance()->petsList();
    return !pets.isEmpty() && m_pets.value(owner).contains(pets.value("pet0").toObject().value("pet_idx").toString());
}

bool TestCurrentPet::pageHoldsPetsOf(const QString &owner) const
{
    const QJsonArray pets = lists()->petList();
    return !pets.isEmpty() && m_pets.value(owner).contains(pets.at(0).toObject().value("pet_idx").toString());
}

// One owner switch with both pet lists held back; the held answer that
// arrived `first` in line goes out first. Tells whether VetData's went first.
void TestCurrentPet::switchWithHeldAnswers(int owner, int first, bool *vetFirst)
{
    const QString chosen = m_owners[owner];
    m_answered = m_proxy.requests.size();
    m_proxy.holdIf = [](const QJsonObject &command) { return command.value("cmd").toString() == "getPetslist"; };
    clickOwner(owner);
    QCOMPARE(VetData::instance()->currentOwnerIdx(), chosen);
    // The page asks for its list and VetData for its own: both are held.
    QTRY_COMPARE(heldPetRequests().size(), 2);
    m_proxy.holdIf = nullptr;
    const QList<TinyHttpServer::Request> held = heldPetRequests();
    QString why;
    QVERIFY2(currentPetIsTheOwners(&why), qPrintable(why));

    m_proxy.forward(held.at(first));
    QTRY_VERIFY(vetHoldsPetsOf(chosen) || pageHoldsPetsOf(chosen));
    *vetFirst = vetHoldsPetsOf(chosen);
    settle();
    QVERIFY2(currentPetIsTheOwners(&why), qPrintable(why));

    m_proxy.forward(held.at(1 - first));
    QTRY_VERIFY(vetHoldsPetsOf(chosen) && pageHoldsPetsOf(chosen));
    settle();
    QVERIFY2(currentPetIsTheOwners(&why), qPrintable(why));
    QCOMPARE(VetData::instance()->currentPetIdx(), m_pets[chosen].first());
    QCOMPARE(VetData::instance()->currentPetIndex(), 0);
    QCOMPARE(lists()->petTable()->selectedRow(), 0);
}

void TestCurrentPet::heldAnswersInEitherOrder()
{
    // Which held request is the page's shows only once it is answered, and
    // the two may reach the proxy in either order: switch until both orders
    // have been run, alternating which arrival goes out first.
    bool sawVetFirst = false;
    bool sawPageFirst = false;
    for (int i = 0; i < 24 && !(sawVetFirst && sawPageFirst && i >= 4); ++i) {
        bool vetFirst = false;
        switchWithHeldAnswers((i + 1) % 3, i % 2, &vetFirst);
        if (QTest::currentTestFailed())
            return;
        (vetFirst ? sawVetFirst : sawPageFirst) = true;
    }
    QVERIFY(sawPageFirst);
    QVERIFY(sawVetFirst);
}

void TestCurrentPet::ownerSwitchesInALoop()
{
    // No holding: the two answers race as they will; the waits between
    // clicks vary so that switches land before, between and after them.
    QString why;
    for (int i = 0; i < 40; ++i) {
        clickOwner((i * 7 + i / 3) % 3);
        for (int spin = 0; spin < i % 4; ++spin) {
            QCoreApplication::processEvents();
            QVERIFY2(currentPetIsTheOwners(&why), qPrintable(QString::number(i) + ": " + why));
        }
        if (i % 5 == 4)
            settle();
        QVERIFY2(currentPetIsTheOwners(&why), qPrintable(QString::number(i) + ": " + why));
    }
    const QString owner = VetData::instance()->currentOwnerIdx();
    QTRY_VERIFY(vetHoldsPetsOf(owner));
    settle();
    QVERIFY2(currentPetIsTheOwners(&why), qPrintable(why));
    QCOMPARE(VetData::instance()->currentPetIdx(), m_pets[owner].first());
    QCOMPARE(lists()->petList().size(), m_pets[owner].size());
}

QTEST_MAIN(TestCurrentPet)
#include "tst_current_pet.moc"
