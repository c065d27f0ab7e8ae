// Owners and pets as a user meets them: the section against the real agent
// (temporary database, reached through a proxy that records every command),
// offscreen.
#include "AgentProcess.h"
#include "AgentProxy.h"
#include "BalloonLog.h"
#include "NotificationRecorder.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/NotificationCenter.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "shell/ExitConfirmDialog.h"
#include "shell/TopBarView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UIButton.h"
#include "uikit/UICalendarFromToView.h"
#include "uikit/UITableView.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiRadio2Group.h"
#include "uikit/UiRecordNotice.h"
#include "users/Ownermanagement.h"
#include "users/Petmanagement.h"
#include "users/UserInformation.h"
#include "users/UserMain.h"
#include "users/UserManageTableCells.h"
#include "users/UserManagement.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTranslator>
#include <QtTest>
#include <ctime>
#include <memory>

// Qt Test runs the private slots in the order they are declared, and these tests rely on it: they
// share one agent database, one section and one top bar, and each starts from what the ones before
// it left. Ann, stored early on, is the owner of the pets in the middle tests, and the last test
// stops the agent for good. A slot that is moved, skipped or run alone finds other data than it
// expects.
class TestUsersFlows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstRunOpensNewOwnerForm();
    void removedPageStopsObserving();
    void blankNameStoresNothing_data();
    void blankNameStoresNothing();
    void newOwnerIsTrimmedAndReachesTopBar();
    void firstPetGetsDefaultsAndBecomesCurrent();
    void newPetTargetsInEitherUnit_data();
    void newPetTargetsInEitherUnit();
    void colourOnlyEditSendsOneSetPetinfo();
    void recordThatDidNotLoadIsClosed_data();
    void recordThatDidNotLoadIsClosed();
    void futureDatesAreRefused_data();
    void futureDatesAreRefused();
    void dateWithoutMidnightStaysThatDay_data();
    void dateWithoutMidnightStaysThatDay();
    void failedPetSaveKeepsEdits_data();
    void failedPetSaveKeepsEdits();
    void searchByName();
    void petTableKeepsCurrentPet();
    void searchByDate_data();
    void searchByDate();
    void deletionTakesCapturedPet();
    void deletePetThenLastOwner();
    void failedOwnerSaveStopsTheSave();
    void stoppedAgentKeepsTypedValues();

private:
    // Goes straight to the agent, past the proxy, so what a test does here does not show up in
    // m_proxy.commands. That keeps the test's own reads and deletions apart from those of the
    // application.
    QJsonObject agent(const QString &cmd, const QJsonObject &params = QJsonObject())
    {
        return m_agent.command(cmd, params);
    }
    QStringList agentOwnerNames();
    QJsonArray agentPets(const QString &ownerIdx);
    QStringList sentNames() const;
    QList<QJsonObject> sent(const QString &cmd) const;
    // Null when the section shows another page, so QVERIFY(profile()) is also the check that the
    // profile page is the one in front. The same holds for lists().
    UserInformation *profile() const { return qobject_cast<UserInformation *>(m_section->currentPage()); }
    UserManagement *lists() const { return qobject_cast<UserManagement *>(m_section->currentPage()); }
    // Finds a widget by its object name; a renamed widget gives null here, and most callers use
    // the result without a check.
    template <typename T> T *child(QWidget *page, const char *name) const
    {
        return page->findChild<T *>(QLatin1String(name));
    }
    // Called before the action whose message is checked, so that a balloon from an earlier step is
    // not taken for the answer.
    static void clearBalloons() { qDeleteAll(UIBalloonAlertView::balloons()); }
    void click(QWidget *button);
    void settle();
    int countRows(const QString &sql);
    void confirmOpenQuestion();
    // A picture of the section for people to look at.
    void snapshot(const QString &name);
    PetManageTableViewCell *petCell(int row);
    UserManageTableviewCell *ownerCell(int row);

    // Must stay declared before m_proxy, which is initialised with a reference to it: members are
    // built in this order and destroyed in the reverse one.
    AgentProcess m_agent;
    AgentProxy m_proxy { m_agent };
    // A pointer because the settings need the proxy's address, which initTestCase() passes in once
    // the proxy is listening.
    std::unique_ptr<TempSettings> m_settings;
    QTranslator m_translator;
    // Has no parent, so cleanupTestCase() deletes it.
    UserMain *m_section = nullptr;
    std::unique_ptr<TopBarView> m_topBar;
    // The owner_idx the agent gave Ann. Set by newOwnerIsTrimmedAndReachesTopBar() and empty until
    // then.
    QString m_ann;
};

void TestUsersFlows::initTestCase()
{
    // Dates go to the agent as milliseconds, so the day they stand for depends on the zone. A
    // fixed zone gives the same results on every computer; tests that change it put it back.
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library read TZ again; setting the variable alone need not change a zone that is
    // already in use.
    tzset();
    QVERIFY(m_agent.start());
    QVERIFY(m_proxy.isListening());
    // The application is given the proxy's address, not the agent's. The proxy must be listening
    // by now.
    m_settings = std::make_unique<TempSettings>(TempSettings::externalAgent(m_proxy.url()));
    // The tests compare whole messages in English, so the translation has to be installed before
    // any page is built.
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    QCoreApplication::installTranslator(&m_translator);
    // If the application spoke to any other address, its commands would not be recorded and the
    // checks that nothing was sent would pass for the wrong reason.
    QCOMPARE(Settings::instance()->getAgentUrl(), m_proxy.url());
}

// The widgets go here, while the settings, the proxy and the agent they work with still exist as
// members.
void TestUsersFlows::cleanupTestCase()
{
    delete m_section;
    m_section = nullptr;
    m_topBar.reset();
}

// The reply holds the count as a string under "owner" and the records beside it as "owner0",
// "owner1" and so on: a count of "2" means owner0 and owner1 are read. A reply without a count
// reads as 0 and gives an empty list.
QStringList TestUsersFlows::agentOwnerNames()
{
    QStringList names;
    const QJsonObject reply = agent(QStringLiteral("getOwnerslist"));
    const int n = reply.value("owner").toObject().value("count").toString().toInt();
    for (int i = 0; i < n; ++i)
        names << reply.value(QStringLiteral("owner%1").arg(i)).toObject().value("owner_name").toString();
    return names;
}

// Asks the agent, not the page, so it tells what is stored even when the page has not loaded again
// yet.
QJsonArray TestUsersFlows::agentPets(const QString &ownerIdx)
{
    return readListReply(
        agent(QStringLiteral("getPetslist"), { { "owner_idx", ownerIdx }, { "glucose_unit", "mg/dL" } }),
        QStringLiteral("pet"));
}

// Names in the order they were sent, repeats included, so a test can compare a whole sequence as
// well as count one command.
QStringList TestUsersFlows::sentNames() const
{
    QStringList names;
    for (const QJsonObject &c : m_proxy.commands)
        names << c.value("cmd").toString();
    return names;
}

QList<QJsonObject> TestUsersFlows::sent(const QString &cmd) const
{
    return m_proxy.sent(cmd);
}

// A failing QVERIFY in here marks the test as failed but returns from this helper alone; the
// calling test goes on without the click. The check for an enabled button matters because a click
// on a disabled one would simply do nothing.
void TestUsersFlows::click(QWidget *button)
{
    QVERIFY(button);
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

// Called before checks that nothing more was sent, and at the end of tests, so that late traffic
// of one test does not land in the record of the next.
void TestUsersFlows::settle()
{
    m_proxy.settle();
}

// Reads the agent's database file over a connection of its own, opened read-only. Gives -1 when
// the file cannot be opened or the query fails, so a check for 0 rows cannot pass by accident.
int TestUsersFlows::countRows(const QString &sql)
{
    int count = -1;
    {
        // The inner block ends the life of the database and query objects before removeDatabase()
        // is called; Qt warns that the connection is still in use if one of them is left.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(m_agent.dbPath());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                count = query.value(0).toInt();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return count;
}

void TestUsersFlows::snapshot(const QString &name)
{
    // Named after the step, for example users_new_owner.png. The result of save() is not looked
    // at, so a picture that cannot be written does not fail a test.
    m_section->grab().save(TestPaths::artifactDir() + QStringLiteral("/users_") + name + QStringLiteral(".png"));
}

// The click on a delete button returns with its question still open and hands nothing back, so the
// dialog is looked for among the visible top-level windows until one turns up. If none does, the
// macro returns before the click.
void TestUsersFlows::confirmOpenQuestion()
{
    ExitConfirmDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<ExitConfirmDialog *>(w); d && d->isVisible())
                return d;
        }
        return static_cast<ExitConfirmDialog *>(nullptr);
    }()));
    click(dialog->okButton());
}

// Null while the table has no cell for that row, which is why callers wait with QTRY_VERIFY before
// they click. The list page must be the one shown, since lists() is used without a check.
PetManageTableViewCell *TestUsersFlows::petCell(int row)
{
    return qobject_cast<PetManageTableViewCell *>(lists()->petTable()->tableView()->cellAtRow(row));
}

UserManageTableviewCell *TestUsersFlows::ownerCell(int row)
{
    return qobject_cast<UserManageTableviewCell *>(lists()->ownerTable()->tableView()->cellAtRow(row));
}

void TestUsersFlows::firstRunOpensNewOwnerForm()
{
    // Has to exist before VetData is first used, or the notification could be missed.
    PostCounter noOwner(QStringLiteral("NOTI_NO_OWNER"));
    // Called for its effect: the first use starts the load of the owners, and the empty database
    // answers with no owner.
    VetData::instance();
    QTRY_COMPARE(noOwner.count, 1);

    m_topBar = std::make_unique<TopBarView>(nullptr);
    m_section = new UserMain(0, 0, nullptr);
    m_section->resize(1200, 760);
    m_section->show();
    // The window must be on screen before later tests send it clicks and ask whether its widgets
    // are visible.
    QVERIFY(QTest::qWaitForWindowExposed(m_section));

    UserInformation *page = profile();
    QVERIFY(page);
    QCOMPARE(page->invokeReason(), UserInformation::NewOwner);
    QVERIFY(child<QLineEdit>(page, "userNameEdit")->isEnabled());
    // A first owner's form offers its defaults: registered today, male.
    const auto *registered = child<QDateEdit>(page, "birthdayEdit_owner");
    QCOMPARE(registered->date(), QDate::currentDate());
    // Compares the shown text as well, since a date edit can hold a date and display something
    // else.
    QCOMPARE(registered->text(), registered->date().toString(registered->displayFormat()));
    QVERIFY(page->ownerGenderRadios()->isChecked(true));
    // A pet needs an owner to belong to, so the pet half stays closed until the owner is stored.
    // Save is off too, as nothing has been typed.
    QVERIFY(!child<QLineEdit>(page, "lineEdit_pet_name")->isEnabled());
    QVERIFY(!child<QLineEdit>(page, "lineEdit_pet_color")->isEnabled());
    QVERIFY(!page->addPetButton()->isEnabled());
    QVERIFY(!page->saveButton()->isEnabled());
    // A form for a new owner has no record to ask the agent for.
    QVERIFY(sent(QStringLiteral("getOwnerinfo")).isEmpty());
    snapshot(QStringLiteral("new_owner"));
}

void TestUsersFlows::removedPageStopsObserving()
{
    // The list page asks for a new owner from inside its own button handler:
    // the section swaps pages there, and the old page must neither be deleted
    // under the running handler nor react to anything afterwards.
    m_section->valueChanged(UserMain::ManagementTab);
    // A QPointer turns null when its object is deleted, which is how the test can tell "out of
    // sight" from "gone".
    QPointer<UserManagement> listPage = lists();
    QVERIFY(listPage);
    // Lets the list page finish its own load first; a late getOwnerslist would otherwise look like
    // a reaction to the notification below.
    settle();
    click(listPage->addOwnerButton());
    QVERIFY(profile());
    QCOMPARE(profile()->invokeReason(), UserInformation::NewOwner);
    QVERIFY(listPage); // still there, out of sight
    QVERIFY(!listPage->isVisible());

    m_proxy.commands.clear();
    const int row = -1;
    const bool byUser = true;
    // Posted with a direct connection, so an observer that was still registered would run before
    // the next line.
    NotificationCenter::postNotification(this, QStringLiteral("NOTI_CURRENT_OWNER_INDEX_CHANGED"), Qt::DirectConnection,
        Q_ARG(int, row), Q_ARG(bool, byUser));
    QVERIFY(!sentNames().contains(QStringLiteral("getOwnerslist")));
    // deleteLater() waits for the event loop; sending the deferred deletions by hand makes the old
    // page go now, so the check below needs no wait.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!listPage);
}

void TestUsersFlows::blankNameStoresNothing_data()
{
    // Runs once per row. Each row ends with Cancel, so the next one finds the form empty again.
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << QString();
    QTest::newRow("blank") << QStringLiteral("   ");
}

void TestUsersFlows::blankNameStoresNothing()
{
    QFETCH(QString, typed);
    UserInformation *page = profile();
    QVERIFY(page);
    m_proxy.commands.clear();
    QTest::keyClicks(child<QLineEdit>(page, "userNameEdit"), typed);
    // The e-mail address makes the form modified and so turns Save on. In the "empty" row nothing
    // is typed as a name, and without this line there would be no button to press.
    QTest::keyClicks(child<QLineEdit>(page, "userEmailEdit"), QStringLiteral("ann@example.org"));
    clearBalloons();
    click(page->saveButton());
    QCOMPARE(lastBalloonText(), QStringLiteral("Enter name."));
    // The three blanks are taken out of the field as well, not just refused.
    QCOMPARE(child<QLineEdit>(page, "userNameEdit")->text(), QString());
    settle();
    // Refused on the page itself: not one command left the application, and the agent still has no
    // owner.
    QVERIFY(m_proxy.commands.isEmpty());
    QCOMPARE(agentOwnerNames(), QStringList());

    // Empties the form. keyClicks() adds to what is in a field, so text left here would end up in
    // the next row or in Ann's record.
    click(page->cancelButton());
    QCOMPARE(child<QLineEdit>(page, "userEmailEdit")->text(), QString());
    QVERIFY(!page->saveButton()->isEnabled());
}

void TestUsersFlows::newOwnerIsTrimmedAndReachesTopBar()
{
    UserInformation *page = profile();
    // Counts from before the save, so the reload that the save sets off cannot be missed.
    PostCounter reloaded(QStringLiteral("NOTI_OWNERS_LIST_RELOADED"));
    m_proxy.commands.clear();
    QTest::keyClicks(child<QLineEdit>(page, "userNameEdit"), QStringLiteral(" Ann "));
    click(page->saveButton());
    // Waits on the agent's own list, which shows that the name was stored without its blanks and
    // not merely displayed that way.
    QTRY_COMPARE(agentOwnerNames(), QStringList { QStringLiteral("Ann") });
    QCOMPARE(child<QLineEdit>(page, "userNameEdit")->text(), QStringLiteral("Ann"));
    QCOMPARE(sent(QStringLiteral("addOwnerinfo")).size(), 1);
    QCOMPARE(sent(QStringLiteral("addOwnerinfo")).at(0).value("owner_name").toString(), QStringLiteral("Ann"));

    // The new owner reaches the top bar through VetData's reload.
    QTRY_VERIFY(reloaded.count >= 1);
    VetData *vet = VetData::instance();
    QCOMPARE(vet->ownerCount(), 1);
    // Taken from the page after the save, which shows that the page picked up the index the agent
    // gave. Later tests use it to add and count Ann's pets.
    m_ann = page->ownerRecord().owner_idx;
    QVERIFY(!m_ann.isEmpty());
    QCOMPARE(vet->currentOwnerIdx(), m_ann);
    QCOMPARE(vet->ownersList().value("owner0").toObject().value("owner_name").toString(), QStringLiteral("Ann"));
    QTRY_COMPARE(m_topBar->ownerComboBox()->currentText(), QStringLiteral("Ann"));

    // Still the same page object: it went from a form for a new owner to the page of the current
    // one, and the pet half opened with it.
    QCOMPARE(page->invokeReason(), UserInformation::ShowCurrent);
    QVERIFY(child<QLineEdit>(page, "lineEdit_pet_name")->isEnabled());
    QVERIFY(!page->saveButton()->isEnabled());
    // A second save of the same owner is an update.
    QTest::keyClicks(child<QLineEdit>(page, "hospitalEdit"), QStringLiteral("Clinic"));
    click(page->saveButton());
    QTRY_COMPARE(sent(QStringLiteral("setOwnerinfo")).size(), 1);
    // The record was not cleared after the first save, so a count that is still 1 shows the second
    // save did not add Ann again.
    QCOMPARE(sent(QStringLiteral("addOwnerinfo")).size(), 1);
    settle();
}

void TestUsersFlows::firstPetGetsDefaultsAndBecomesCurrent()
{
    UserInformation *page = profile();
    m_proxy.commands.clear();
    QTest::keyClicks(child<QLineEdit>(page, "lineEdit_pet_name"), QStringLiteral(" Bori "));
    click(page->saveButton());

    VetData *vet = VetData::instance();
    // The pet becomes current only after the agent has answered with its index, so this waits for
    // the whole round trip.
    QTRY_VERIFY(!vet->currentPetIdx().isEmpty());
    QTRY_COMPARE(child<QLineEdit>(page, "lineEdit_pet_name")->text(), QStringLiteral("Bori"));
    const QString pet = vet->currentPetIdx();
    QCOMPARE(page->petRecord().pet_idx, pet);
    QTRY_COMPARE(m_topBar->petComboBox()->currentText(), QStringLiteral("Bori"));

    QCOMPARE(sent(QStringLiteral("addPetinfo")).size(), 1);
    QCOMPARE(sent(QStringLiteral("addPetinfo")).at(0).value("owner_idx").toString(), m_ann);
    // A new pet takes two commands: the pet first, then its glucose targets under the index the
    // first one returned. The targets come from the settings, here the defaults 80, 200, 70 and
    // 240 mg/dL.
    QCOMPARE(sent(QStringLiteral("addPetHealthinfo")).size(), 1);
    const QJsonObject health = sent(QStringLiteral("addPetHealthinfo")).at(0);
    QCOMPARE(health.value("pet_idx").toString(), pet);
    QCOMPARE(health.value("glucose_unit").toString(), QStringLiteral("mg/dL"));
    QCOMPARE(health.value("begin_propose").toString(), QStringLiteral("80"));
    QCOMPARE(health.value("hyperglycemia").toString(), QStringLiteral("240"));

    // Read back from the agent, to show that the targets were stored and not just sent.
    const QJsonObject stored
        = agent(QStringLiteral("getHealthinfo"), { { "pet_idx", pet }, { "glucose_unit", "mg/dL" } })
              .value("healthinfo")
              .toObject();
    QCOMPARE(stored.value("begin_propose").toString(), QStringLiteral("80"));
    QCOMPARE(stored.value("end_propose").toString(), QStringLiteral("200"));
    QCOMPARE(stored.value("hypoglycemia").toString(), QStringLiteral("70"));
    QCOMPARE(stored.value("hyperglycemia").toString(), QStringLiteral("240"));
    // The new pet also has a test schedule of its own at the agent, with its times filled in.
    const QJsonObject schedule
        = agent(QStringLiteral("getTestschedule"), { { "pet_idx", pet } }).value("testschedule").toObject();
    QCOMPARE(schedule.value("pet_idx").toString(), pet);
    QVERIFY(!schedule.value("before_breakfast_work").toString().isEmpty());
    QCOMPARE(agentPets(m_ann).size(), 1);
    settle();
    snapshot(QStringLiteral("profile"));
}

void TestUsersFlows::newPetTargetsInEitherUnit_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QVariantList>("targets");
    QTest::addColumn<QVariantList>("kept"); // the mg/dL values the settings page keeps beside them
    QTest::addColumn<QStringList>("stored");
    // With mg/dL as the unit, the settings are stored as they are: 90 goes out as "90".
    QTest::newRow("mg/dL") << "mg/dL" << QVariantList { 90, 180, 65, 250 } << QVariantList()
                           << QStringList { "90", "180", "65", "250" };
    // A file from before the mg/dL values were kept.
    QTest::newRow("mmol/L") << "mmol/L" << QVariantList { 4.4, 11.1, 3.9, 13.3 } << QVariantList()
                            << QStringList { "79", "200", "70", "240" };
    // 80 and 79 both show as 4.4: the kept value decides.
    QTest::newRow("mmol/L with mg/dL") << "mmol/L" << QVariantList { 4.4, 11.1, 3.9, 13.3 }
                                       << QVariantList { 80, 200, 70, 240 } << QStringList { "80", "200", "70", "240" };
    // One typed in the file since: its mg/dL value no longer matches.
    QTest::newRow("mmol/L, one changed") << "mmol/L" << QVariantList { 5.0, 11.1, 3.9, 13.3 }
                                         << QVariantList { 80, 200, 70, 240 }
                                         << QStringList { "90", "200", "70", "240" };
}

void TestUsersFlows::newPetTargetsInEitherUnit()
{
    QFETCH(QString, unit);
    QFETCH(QVariantList, targets);
    QFETCH(QVariantList, kept);
    QFETCH(QStringList, stored);
    const char *keys[] = { "begin_propose", "end_propose", "hypoglycemia", "hyperglycemia" };
    Settings *settings = Settings::instance();
    // Puts the settings in the state the row describes before the pet is added; the targets are
    // read from them when it is saved.
    settings->setValue(QStringLiteral("glucose_unit"), unit);
    for (int i = 0; i < 4; ++i) {
        settings->setValue(QLatin1String(keys[i]), targets.at(i));
        if (!kept.isEmpty())
            settings->setValue(QLatin1String(keys[i]) + QStringLiteral("_mgdl"), kept.at(i));
    }

    UserInformation *page = profile();
    m_proxy.commands.clear();
    // Empties the pet half for a new pet and turns Save on, while the owner stays as it is.
    click(page->addPetButton());
    QVERIFY(page->saveButton()->isEnabled());
    QCOMPARE(child<QLineEdit>(page, "lineEdit_pet_name")->text(), QString());
    QTest::keyClicks(child<QLineEdit>(page, "lineEdit_pet_name"), QStringLiteral("Nabi ") + unit);
    click(page->saveButton());
    QTRY_COMPARE(sent(QStringLiteral("addPetHealthinfo")).size(), 1);
    const QJsonObject health = sent(QStringLiteral("addPetHealthinfo")).at(0);
    // Sent in mg/dL whatever unit the settings use, so the numbers stored for different pets can
    // be compared.
    QCOMPARE(health.value("glucose_unit").toString(), QStringLiteral("mg/dL"));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(health.value(QLatin1String(keys[i])).toString(), stored.at(i));
    // The pet just added becomes the current one, so the last row's pet is the one the next test
    // edits.
    QTRY_COMPARE(VetData::instance()->currentPetIdx(), health.value("pet_idx").toString());
    settle();
    const QJsonObject record = agent(QStringLiteral("getHealthinfo"),
        { { "pet_idx", health.value("pet_idx").toString() }, { "glucose_unit", "mg/dL" } })
                                   .value("healthinfo")
                                   .toObject();
    for (int i = 0; i < 4; ++i)
        QCOMPARE(record.value(QLatin1String(keys[i])).toString(), stored.at(i));

    // Back to the defaults. The "_mgdl" keys are removed because a row without kept values must
    // not find those of the row before.
    settings->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL"));
    const int defaults[] = { 80, 200, 70, 240 };
    for (int i = 0; i < 4; ++i) {
        settings->setValue(QLatin1String(keys[i]), defaults[i]);
        settings->remove(QLatin1String(keys[i]) + QStringLiteral("_mgdl"));
    }
}

void TestUsersFlows::colourOnlyEditSendsOneSetPetinfo()
{
    UserInformation *page = profile();
    const QString pet = VetData::instance()->currentPetIdx();
    // The page loads the current pet on its own time; typing before it is there could be
    // overwritten by the answer.
    QTRY_COMPARE(page->petRecord().pet_idx, pet);
    // Taken before the edit, to show afterwards that a change of colour leaves the glucose targets
    // alone.
    const QJsonObject before
        = agent(QStringLiteral("getHealthinfo"), { { "pet_idx", pet }, { "glucose_unit", "mg/dL" } })
              .value("healthinfo")
              .toObject();

    m_proxy.commands.clear();
    QTest::keyClicks(child<QLineEdit>(page, "lineEdit_pet_color"), QStringLiteral("brown"));
    click(page->saveButton());
    // After the update the page reads the pet back. Waiting for that means the save has run its
    // full course before the commands are counted.
    QTRY_VERIFY(sentNames().contains(QStringLiteral("getPetinfo")));
    settle();
    QCOMPARE(sentNames().count(QStringLiteral("setPetinfo")), 1);
    QVERIFY(!sentNames().contains(QStringLiteral("addPetinfo")));
    QVERIFY(!sentNames().contains(QStringLiteral("addPetHealthinfo")));
    // The two halves are saved separately, and an unchanged owner is not sent again.
    QVERIFY(!sentNames().contains(QStringLiteral("setOwnerinfo")));
    const QJsonObject update = sent(QStringLiteral("setPetinfo")).at(0);
    // The size pins the set of keys: a field added to or dropped from the update shows up here
    // even if its value is not checked.
    QCOMPARE(update.size(), 10);
    QCOMPARE(update.value("pet_idx").toString(), pet);
    QCOMPARE(update.value("pet_color").toString(), QStringLiteral("brown"));

    const QJsonObject petInfo = agent(QStringLiteral("getPetinfo"), { { "pet_idx", pet } }).value("pet").toObject();
    QCOMPARE(petInfo.value("pet_color").toString(), QStringLiteral("brown"));
    const QJsonObject after
        = agent(QStringLiteral("getHealthinfo"), { { "pet_idx", pet }, { "glucose_unit", "mg/dL" } })
              .value("healthinfo")
              .toObject();
    QCOMPARE(after, before);
    QCOMPARE(VetData::instance()->currentPetIdx(), pet);
    QVERIFY(!page->saveButton()->isEnabled());
}

void TestUsersFlows::recordThatDidNotLoadIsClosed_data()
{
    QTest::addColumn<QString>("load");
    QTest::addColumn<QByteArray>("answer");
    // An empty code means success. Two of the rows give an error code; the other two report
    // success and yet do not contain the record that was asked for, so the page has to look at the
    // content too.
    QTest::newRow("owner, database error") << "getOwnerinfo" << QByteArray(R"({"return":{"code":"db001"}})");
    QTest::newRow("owner, another owner")
        << "getOwnerinfo" << QByteArray(R"({"return":{"code":""},"owner":{"owner_idx":"999"}})");
    QTest::newRow("pet, database error") << "getPetinfo" << QByteArray(R"({"return":{"code":"db001"}})");
    QTest::newRow("pet, no pet in the answer") << "getPetinfo" << QByteArray(R"({"return":{"code":""}})");
}

// An owner or pet that did not come is not shown as an empty one that could
// be saved over the real one (or stored as a new one): that half is closed
// and the page says so.
void TestUsersFlows::recordThatDidNotLoadIsClosed()
{
    QFETCH(QString, load);
    QFETCH(QByteArray, answer);
    const bool owner = load == QLatin1String("getOwnerinfo");
    const QString ownerIdx = VetData::instance()->currentOwnerIdx();
    const QString petIdx = VetData::instance()->currentPetIdx();
    QVERIFY(!ownerIdx.isEmpty() && !petIdx.isEmpty());
    // What the agent holds before the bad answer, read past the proxy, to compare with at the end.
    const QJsonObject storedOwner = agent(QStringLiteral("getOwnerinfo"), { { "owner_idx", ownerIdx } });
    const QJsonObject storedPet = agent(QStringLiteral("getPetinfo"), { { "pet_idx", petIdx } });
    // Gives the prepared answer to the one command under test. The empty result for the others
    // lets them go on to the real agent, so in the pet rows the owner loads as usual.
    m_proxy.replyOverride = [load, answer](const QJsonObject &command) {
        return command.value("cmd").toString() == load ? answer : QByteArray();
    };
    m_proxy.commands.clear();
    clearBalloons();
    // A page of its own, made and destroyed inside this test, so the section's page keeps the
    // records it has loaded.
    UserInformation page(UserInformation::ShowCurrent);
    page.show();
    QTRY_VERIFY(page.recordNotice()->isVisible());
    settle();
    m_proxy.replyOverride = nullptr;
    if (answer.contains("db001"))
        QCOMPARE(lastBalloonText(),
            QStringLiteral("Kanoro cannot open its database %1 and left it as it is. Check the disk and the file (the "
                           "log kanoro_agent.log beside it says why), then start Kanoro again.")
                .arg(QDir::toNativeSeparators(Settings::instance()->databaseFilePath)));
    // The pet half is closed in each row: without a loaded owner there is nobody the pet could be
    // shown for.
    QVERIFY(!page.petLoaded());
    QVERIFY(!child<QLineEdit>(&page, "lineEdit_pet_name")->isEnabled());
    // The owner half is closed only if the owner is what failed; after a failed pet it stays open.
    QCOMPARE(page.ownerLoaded(), !owner);
    QCOMPARE(
        child<QLineEdit>(&page, "userNameEdit")->isEnabled() || child<QLineEdit>(&page, "userEmailEdit")->isEnabled(),
        !owner);
    QVERIFY(!page.saveButton()->isEnabled());
    if (!owner) {
        // The owner, which did load, may still be changed; a pet may be added.
        QVERIFY(page.addPetButton()->isEnabled());
        // Adding a pet replaces the record that did not come with an empty form meant for a new
        // one, so the half opens and the notice goes.
        click(page.addPetButton());
        QVERIFY(child<QLineEdit>(&page, "lineEdit_pet_name")->isEnabled());
        QVERIFY(!page.recordNotice()->isVisible());
    }
    // Every command the page sent must be a read. One that stores something would mean an empty
    // form had been written over a real record.
    for (const QJsonObject &c : m_proxy.commands) {
        const QString cmd = c.value("cmd").toString();
        QVERIFY2(cmd.startsWith(QLatin1String("get")), qPrintable(cmd));
    }
    QCOMPARE(agent(QStringLiteral("getOwnerinfo"), { { "owner_idx", ownerIdx } }), storedOwner);
    QCOMPARE(agent(QStringLiteral("getPetinfo"), { { "pet_idx", petIdx } }), storedPet);
}

void TestUsersFlows::futureDatesAreRefused_data()
{
    QTest::addColumn<QByteArray>("edit");
    QTest::addColumn<QString>("balloon");
    QTest::newRow("registration") << QByteArray("birthdayEdit_owner")
                                  << QStringLiteral("The date of registration cannot be later than today.");
    QTest::newRow("birth") << QByteArray("birthdayEdit_pet")
                           << QStringLiteral("The date of birth cannot be later than today.");
}

void TestUsersFlows::futureDatesAreRefused()
{
    QFETCH(QByteArray, edit);
    QFETCH(QString, balloon);
    UserInformation *page = profile();
    auto *date = child<QDateEdit>(page, edit.constData());
    QVERIFY(date);
    const QDate before = date->date();
    date->setDate(QDate::currentDate().addDays(1));
    // The field itself takes tomorrow's date, so the refusal has to come from Save.
    QCOMPARE(date->date(), QDate::currentDate().addDays(1));
    m_proxy.commands.clear();
    clearBalloons();
    click(page->saveButton());
    QCOMPARE(lastBalloonText(), balloon);
    settle();
    // Neither half is sent, not even the one without a wrong date.
    QVERIFY(m_proxy.commands.isEmpty());
    // Today is fine.
    date->setDate(QDate::currentDate());
    clearBalloons();
    // Drops the change, so that no edited date is left on the page for the next row or test.
    click(page->cancelButton());
    settle();
    QVERIFY(date->date() <= QDate::currentDate());
    Q_UNUSED(before)
}

void TestUsersFlows::dateWithoutMidnightStaysThatDay_data()
{
    QTest::addColumn<QByteArray>("edit");
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<QString>("key");
    // Each row names the field, the command that stores it and the key that carries its
    // milliseconds.
    QTest::newRow("registration") << QByteArray("birthdayEdit_owner") << "setOwnerinfo"
                                  << "owner_birthdayNum";
    QTest::newRow("birth") << QByteArray("birthdayEdit_pet") << "setPetinfo"
                           << "pet_birthdayNum";
}

// 8 September 2024 has no midnight in Santiago: the day is kept as its first
// instant, not as the evening before.
void TestUsersFlows::dateWithoutMidnightStaysThatDay()
{
    QFETCH(QByteArray, edit);
    QFETCH(QString, cmd);
    QFETCH(QString, key);
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "America/Santiago");
    tzset();
    UserInformation *page = profile();
    auto *date = child<QDateEdit>(page, edit.constData());
    QVERIFY(date);
    // Clocks there go from midnight straight to 01:00, so the first instant of the day is 01:00,
    // which is 04:00 UTC.
    date->setDate(QDate(2024, 9, 8));
    m_proxy.commands.clear();
    click(page->saveButton());
    QTRY_COMPARE(sent(cmd).size(), 1);
    settle();
    const QString ms = sent(cmd).first().value(key).toString();
    // Has to be decoded while Santiago is still set. The evening before, 23:00 on the 7th, is
    // 03:00 UTC and already 05:00 on the 8th in Berlin, so read there a wrong value would pass as
    // right.
    const QDate stored = QDateTime::fromMSecsSinceEpoch(ms.toLongLong(), Qt::LocalTime).date();
    // Restored before the comparison, since a failing one returns at once and would leave the zone
    // to the tests that follow.
    qputenv("TZ", zone);
    tzset();
    QCOMPARE(stored, QDate(2024, 9, 8));
}

// A pet update the database did not take keeps what was typed for another
// Save. One refused because the pet went behind the page's back says it is
// gone, and the lists load again: nothing typed for it stays to be saved.
void TestUsersFlows::failedPetSaveKeepsEdits_data()
{
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QString>("told");
    QTest::newRow("database busy") << false
                                   << "Another program has the Kanoro database open, so nothing was saved. Close that "
                                      "program (a database viewer, say) or wait a moment, and save again.";
    QTest::newRow("pet removed") << true << "Failed to save user info.\nAnother user has deleted this pet.";
}

void TestUsersFlows::failedPetSaveKeepsEdits()
{
    QFETCH(bool, removed);
    QFETCH(QString, told);
    UserInformation *page = profile();
    const QString pet = page->petRecord().pet_idx;
    QVERIFY(!pet.isEmpty());
    // Deletes the pet at the agent itself; neither the page nor the lists hear of it until the
    // save is refused.
    if (removed)
        QCOMPARE(AgentProcess::code(agent(QStringLiteral("delPets"), { { "pet_idx", pet } })), QString());
    else
        m_proxy.replyOverride = [](const QJsonObject &command) {
            // Answers for the agent that the database is busy. The update never gets there, so the
            // stored pet stays as it was.
            return command.value("cmd").toString() == QLatin1String("setPetinfo")
                ? QByteArray(R"({"return":{"code":"db002"},"pet":{"pet_idx":null}})")
                : QByteArray();
        };

    m_proxy.commands.clear();
    QTest::keyClicks(child<QLineEdit>(page, "lineEdit_pet_breed"), QStringLiteral("Jindo"));
    clearBalloons();
    click(page->saveButton());
    QTRY_COMPARE(lastBalloonText(), told);
    settle();
    m_proxy.replyOverride = nullptr;
    // Nothing else is stored.
    QCOMPARE(sentNames().first(), QStringLiteral("setPetinfo"));
    // One attempt: the update is not repeated by itself.
    QCOMPARE(sentNames().count(QStringLiteral("setPetinfo")), 1);
    if (removed) {
        // The lists load again without the pet, and so does the page.
        QCOMPARE(
            sentNames().mid(1, 2), (QStringList { QStringLiteral("getOwnerslist"), QStringLiteral("getPetslist") }));
        // Another of Ann's pets has taken the place of the deleted one, and what was typed has not
        // been carried over to it.
        QVERIFY(page->petRecord().pet_idx != pet);
        QVERIFY(!page->isPetModified());
        QVERIFY(!page->saveButton()->isEnabled());
        QVERIFY(child<QLineEdit>(page, "lineEdit_pet_breed")->text() != QLatin1String("Jindo"));
    } else {
        // Without a deleted pet there is no reason to load the lists again, and doing so would put
        // the typed breed at risk.
        QCOMPARE(sentNames().size(), 1);
        QVERIFY(page->isPetModified());
        QVERIFY(page->saveButton()->isEnabled());
        QCOMPARE(child<QLineEdit>(page, "lineEdit_pet_breed")->text(), QStringLiteral("Jindo"));
        click(page->cancelButton());
    }

    // Brings the application back in line with the agent, so the next test starts from what is
    // stored.
    VetData::instance()->reloadOwnersList();
    settle();
}

void TestUsersFlows::searchByName()
{
    // Stored behind the application's back; they show up when the list page loads the owners. An
    // empty owner_idx asks the agent for a new record.
    agent(QStringLiteral("addOwnerinfo"), { { "owner_idx", "" }, { "owner_name", "Joanne" } });
    agent(QStringLiteral("addOwnerinfo"), { { "owner_idx", "" }, { "owner_name", "BOB" } });
    m_section->valueChanged(UserMain::ManagementTab);
    UserManagement *page = lists();
    QVERIFY(page);
    QTRY_COMPARE(page->allOwners().size(), 3);
    settle();

    auto *line = child<QLineEdit>(page, "lineEdit");
    // Capitals and small letters count as the same and the text may stand anywhere in the name:
    // "AN" finds Ann and Joanne, but not BOB.
    QTest::keyClicks(line, QStringLiteral("AN"));
    QTest::keyClick(line, Qt::Key_Return);
    QStringList found;
    for (const QJsonValue &o : page->ownerList())
        found << o.toObject().value("owner_name").toString();
    QCOMPARE(found, (QStringList { "Ann", "Joanne" }));
    // After a search the pet side is empty, so there is no owner a new pet could be added to.
    QVERIFY(!page->addPetButton()->isEnabled());
    QCOMPARE(page->petList().size(), 0);

    m_proxy.commands.clear();
    line->clear();
    // With the line empty, Search loads everything anew. The exact sequence shows that the pets
    // are asked for once, after the owners.
    click(page->searchButton());
    QTRY_COMPARE(
        sentNames(), QStringList { QStringLiteral("getOwnerslist") } + QStringList { QStringLiteral("getPetslist") });
    QCOMPARE(page->ownerList().size(), 3);
    QVERIFY(page->addPetButton()->isEnabled());
    settle();
    snapshot(QStringLiteral("lists"));

    // Two owner lists in flight: the later answer replaces the earlier one.
    auto *kind = child<QComboBox>(page, "comboBox");
    kind->setCurrentIndex(1);
    kind->setCurrentIndex(0);
    settle();
    QCOMPARE(page->allOwners().size(), 3);
    // Still 3, not 6: an answer that were added to the list instead of replacing it would show
    // here.
    QCOMPARE(page->ownerList().size(), 3);
}

void TestUsersFlows::petTableKeepsCurrentPet()
{
    UserManagement *page = lists();
    QTRY_VERIFY(page->petList().size() >= 2);
    Petmanagement *table = page->petTable();
    QTRY_VERIFY(table->tableView()->cellAtRow(1));
    QTest::mouseClick(table->tableView()->cellAtRow(1), Qt::LeftButton, Qt::NoModifier, QPoint(200, 10));
    const QString chosen = page->petList().at(1).toObject().value("pet_idx").toString();
    // Checked without a wait: the click itself makes the pet current.
    QCOMPARE(VetData::instance()->currentPetIdx(), chosen);
    QCOMPARE(table->selectedRow(), 1);
    settle();

    // Neither a resize nor a refill makes the first pet current again.
    PostCounter topBar(QStringLiteral("NOTI_UPDATE_CURRENT_PET_INDEX_CHANGED"));
    // Shrinking and growing the window makes the table lay out its rows again, and the short waits
    // give it time to do so.
    m_section->resize(900, 300);
    QTest::qWait(50);
    m_section->resize(1200, 760);
    QTest::qWait(50);
    // The fill passes -1 instead of a row. The selection must then follow the pet that is current,
    // which is in row 1, and not fall back to row 0.
    table->setPetList(page->petList(), -1);
    QTRY_VERIFY(table->tableView()->cellAtRow(1));
    QCOMPARE(topBar.count, 0);
    QCOMPARE(VetData::instance()->currentPetIdx(), chosen);
    QVERIFY(table->tableView()->cellAtRow(1)->selected);
    QVERIFY(!table->tableView()->cellAtRow(0)->selected);
    QCOMPARE(table->selectedRow(), 1);

    // With no pet current, a fill makes the first one current, once.
    VetData::instance()->clearCurrentPet();
    table->setPetList(page->petList(), -1);
    QTRY_COMPARE(topBar.count, 1);
    QCOMPARE(VetData::instance()->currentPetIdx(), page->petList().at(0).toObject().value("pet_idx").toString());
    m_section->resize(900, 300);
    QTest::qWait(50);
    m_section->resize(1200, 760);
    QTest::qWait(50);
    // Still 1: laying out the rows again is not taken for a new fill.
    QCOMPARE(topBar.count, 1);
    settle();
}

void TestUsersFlows::searchByDate_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("found");
    // Kim registered at Berlin midnight of 10 March 2024, Lee of 1 March.
    QTest::newRow("Berlin day") << QByteArray("Europe/Berlin") << QDate(2024, 3, 10) << QDate(2024, 3, 10)
                                << QStringList { "Kim" };
    // Both ends count: Lee's day is the first of the range and Kim's the last.
    QTest::newRow("Berlin inclusive") << QByteArray("Europe/Berlin") << QDate(2024, 3, 1) << QDate(2024, 3, 10)
                                      << QStringList { "Kim", "Lee" };
    // A date is the date that was entered, wherever the computer is now.
    QTest::newRow("New York same day") << QByteArray("America/New_York") << QDate(2024, 3, 10) << QDate(2024, 3, 10)
                                       << QStringList { "Kim" };
    // Berlin midnight of 10 March is 23:00 UTC on the 9th, and 18:00 on the 9th in New York.
    // Milliseconds read in the local zone would put Kim on the 9th; she must be found on the 10th
    // alone.
    QTest::newRow("New York not the day before")
        << QByteArray("America/New_York") << QDate(2024, 3, 9) << QDate(2024, 3, 9) << QStringList {};
}

void TestUsersFlows::searchByDate()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, found);
    const QTimeZone berlin("Europe/Berlin");
    // The function runs once per row, but the two owners may be stored only once, or the count of
    // 5 below would not hold.
    static bool seeded = false;
    if (!seeded) {
        seeded = true;
        for (const auto &entry : { qMakePair(QStringLiteral("Kim"), QDate(2024, 3, 10)),
                 qMakePair(QStringLiteral("Lee"), QDate(2024, 3, 1)) }) {
            // Built in an explicit Berlin zone, so the value does not depend on the zone a row
            // sets.
            const QString ms = QString::number(QDateTime(entry.second, QTime(0, 0), berlin).toMSecsSinceEpoch());
            agent(QStringLiteral("addOwnerinfo"),
                { { "owner_idx", "" }, { "owner_name", entry.first },
                    { "owner_birthday", entry.second.toString(Qt::ISODate) }, { "owner_birthdayNum", ms } });
        }
    }
    qputenv("TZ", zone);
    tzset();
    UserManagement *page = lists();
    auto *kind = child<QComboBox>(page, "comboBox");
    // A combo box reports only a change of index. Going to 0 first makes the step to 1 a change in
    // each row, and the range starts at today again.
    kind->setCurrentIndex(0);
    kind->setCurrentIndex(1);
    QVERIFY(page->calendarView()->isVisible());
    QVERIFY(!child<QLineEdit>(page, "lineEdit")->isVisible());
    QCOMPARE(page->calendarView()->fromDate(), QDate::currentDate());
    // Ann, Joanne, BOB, Kim and Lee. Ann's registration date was set to September 2024 earlier, so
    // the March ranges do not find her.
    QTRY_COMPARE(page->allOwners().size(), 5);
    page->calendarView()->setRange(from, to);
    click(page->searchButton());
    QStringList names;
    for (const QJsonValue &o : page->ownerList())
        names << o.toObject().value("owner_name").toString();
    // The names are collected first and the zone is put back before they are compared, so a
    // failing row does not pass its zone on.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QCOMPARE(names, found);
    settle();
}

void TestUsersFlows::deletionTakesCapturedPet()
{
    // Two pets for Ann; the question is answered after the list changed under
    // it, and the pet whose button was pressed is the one deleted.
    m_section->valueChanged(UserMain::ProfileTab);
    m_section->valueChanged(UserMain::ManagementTab);
    UserManagement *page = lists();
    QTRY_COMPARE(page->allOwners().size(), 5);
    QTRY_VERIFY(page->petList().size() >= 1);
    QCOMPARE(VetData::instance()->currentOwnerIdx(), m_ann);
    // The agent's answer gives the new pet's index, which is how the test recognises it in the
    // list later.
    const QString extra = agent(QStringLiteral("addPetinfo"),
        { { "pet_idx", "" }, { "owner_idx", m_ann }, { "pet_name", "Extra" }, { "pet_species", "Cat" } })
                              .value("pet")
                              .toObject()
                              .value("pet_idx")
                              .toString();
    VetData::instance()->reloadOwnersList();
    QTRY_COMPARE(page->petList().size(), agentPets(m_ann).size());
    settle();
    const int pets = page->petList().size();
    QVERIFY(pets >= 2);
    const int row = pets - 1;
    const QString target = page->petList().at(row).toObject().value("pet_idx").toString();
    QCOMPARE(target, extra);
    QTRY_VERIFY(petCell(row));
    // Only opens the question. It stays open while the list changes below.
    click(petCell(row)->deleteButton());

    // Another pet goes first, behind the page's back, and the list reloads.
    const QString other = page->petList().at(0).toObject().value("pet_idx").toString();
    // Taking out row 0 moves every other pet up by one. With 5 pets the target goes from row 4 to
    // row 3, so a deletion that went by the remembered row would miss it.
    agent(QStringLiteral("delPets"), { { "pet_idx", other } });
    VetData::instance()->reloadOwnersList();
    QTRY_COMPARE(page->petList().size(), pets - 1);
    settle();
    confirmOpenQuestion();
    // Two fewer than at the start: the one taken out behind the page's back and the one confirmed
    // here.
    QTRY_COMPARE(agentPets(m_ann).size(), pets - 2);
    // The first delPets on record is the application's, because the test's own went straight to
    // the agent.
    QCOMPARE(sent(QStringLiteral("delPets")).at(0).value("pet_idx").toString(), target);

    // A deletion the agent refuses is shown.
    QTRY_VERIFY(petCell(0));
    const QString gone = page->petList().at(0).toObject().value("pet_idx").toString();
    // The row is still on screen while its pet is already gone, so the application's own deletion
    // is bound to be refused.
    agent(QStringLiteral("delPets"), { { "pet_idx", gone } });
    clearBalloons();
    click(petCell(0)->deleteButton());
    confirmOpenQuestion();
    QTRY_COMPARE(lastBalloonText(), QStringLiteral("Failed to delete user.\nAnother user has deleted this pet."));
    // The refused pet is still listed; this takes it out before the next test counts rows.
    VetData::instance()->reloadOwnersList();
    settle();
}

void TestUsersFlows::deletePetThenLastOwner()
{
    UserManagement *page = lists();
    QVERIFY(page);
    // Ann keeps one pet with readings; every other owner goes.
    const QString pet = agent(QStringLiteral("addPetinfo"),
        { { "pet_idx", "" }, { "owner_idx", m_ann }, { "pet_name", "Last" }, { "pet_species", "Dog" } })
                            .value("pet")
                            .toObject()
                            .value("pet_idx")
                            .toString();
    // Three readings on three days, so that there is something in the database that has to go with
    // the pet.
    QJsonArray readings;
    for (int i = 0; i < 3; ++i) {
        readings.append(
            QJsonObject { { "pet_idx", pet }, { "glucose_data", QString::number(100 + i) }, { "glucose_unit", "mg/dL" },
                { "time", QDateTime(QDate(2024, 5, 1 + i), QTime(8, 0)).toString(Qt::ISODate) }, { "dDate", "" },
                { "manual", "Y" } });
    }
    // The readings stand in "data" as an array at the top level of the command, so the whole
    // object is built here instead of through agent().
    QCOMPARE(AgentProcess::code(
                 m_agent.command(QJsonObject { { "ver", "1.0" }, { "cmd", "uploadData" }, { "data", readings } })),
        QString());
    // Shows that the readings did arrive; otherwise the 0 expected after the deletion would prove
    // nothing.
    QCOMPARE(countRows(QStringLiteral("SELECT count(*) FROM readings WHERE pet_idx=%1").arg(pet)), 3);
    const QJsonObject owners = agent(QStringLiteral("getOwnerslist"));
    // Goes by the list fetched beforehand, so deleting owners does not shift the numbers during
    // the loop.
    for (int i = 0; i < owners.value("owner").toObject().value("count").toString().toInt(); ++i) {
        const QString idx = owners.value(QStringLiteral("owner%1").arg(i)).toObject().value("owner_idx").toString();
        if (idx != m_ann)
            agent(QStringLiteral("delOwners"), { { "owner_idx", idx } });
    }
    VetData::instance()->reloadOwnersList();
    QTRY_COMPARE(page->allOwners().size(), 1);
    QTRY_COMPARE(page->petList().size(), agentPets(m_ann).size());
    settle();

    // The pet with readings, through its row.
    int row = -1;
    // The row is found by index of the pet, without relying on the order in which the agent lists
    // them.
    for (int i = 0; i < page->petList().size(); ++i) {
        if (page->petList().at(i).toObject().value("pet_idx").toString() == pet)
            row = i;
    }
    QVERIFY(row >= 0);
    QTRY_VERIFY(petCell(row));
    click(petCell(row)->deleteButton());
    confirmOpenQuestion();
    QTRY_COMPARE(countRows(QStringLiteral("SELECT count(*) FROM pets WHERE pet_idx=%1").arg(pet)), 0);
    // Deleting the pet must also remove what hangs on it, or its readings, targets and schedule
    // would stay behind without an owner.
    QCOMPARE(countRows(QStringLiteral("SELECT count(*) FROM readings WHERE pet_idx=%1").arg(pet)), 0);
    QCOMPARE(countRows(QStringLiteral("SELECT count(*) FROM health WHERE pet_idx=%1").arg(pet)), 0);
    QCOMPARE(countRows(QStringLiteral("SELECT count(*) FROM testschedule WHERE pet_idx=%1").arg(pet)), 0);
    settle();

    // Then the last owner, with whatever pets remain.
    QTRY_VERIFY(ownerCell(0));
    // Ann is the only owner left, so row 0 is hers. Her remaining pets are left in place on
    // purpose for the checks below.
    click(ownerCell(0)->deleteButton());
    confirmOpenQuestion();
    QTRY_COMPARE(countRows(QStringLiteral("SELECT count(*) FROM owners")), 0);
    QCOMPARE(countRows(QStringLiteral("SELECT count(*) FROM pets")), 0);
    QCOMPARE(countRows(QStringLiteral("SELECT count(*) FROM readings")), 0);
    QCOMPARE(countRows(QStringLiteral("SELECT count(*) FROM health")), 0);
    QCOMPARE(countRows(QStringLiteral("SELECT count(*) FROM testschedule")), 0);

    // Back to the new-owner form.
    QTRY_VERIFY(profile());
    QCOMPARE(profile()->invokeReason(), UserInformation::NewOwner);
    QVERIFY(!child<QLineEdit>(profile(), "lineEdit_pet_name")->isEnabled());
    settle();
}

void TestUsersFlows::failedOwnerSaveStopsTheSave()
{
    UserInformation *page = profile();
    QCOMPARE(page->invokeReason(), UserInformation::NewOwner);
    QTest::keyClicks(child<QLineEdit>(page, "userNameEdit"), QStringLiteral("Dora"));
    click(page->saveButton());
    QTRY_COMPARE(agentOwnerNames(), QStringList { QStringLiteral("Dora") });
    // Waits until the application's own list has her too, so this first reload is not counted
    // among the commands recorded below.
    QTRY_COMPARE(VetData::instance()->ownerCount(), 1);
    settle();

    // The owner goes behind the page's back: its update is refused ("uif70")
    // and said to be gone, and the pet typed with it is not sent.
    const QString dora = page->ownerRecord().owner_idx;
    // An empty code is success: she really is gone before the page tries to update her.
    QCOMPARE(AgentProcess::code(agent(QStringLiteral("delOwners"), { { "owner_idx", dora } })), QString());
    m_proxy.commands.clear();
    QTest::keyClicks(child<QLineEdit>(page, "userEmailEdit"), QStringLiteral("dora@example.org"));
    QTest::keyClicks(child<QLineEdit>(page, "lineEdit_pet_name"), QStringLiteral("Momo"));
    clearBalloons();
    click(page->saveButton());
    QTRY_COMPARE(lastBalloonText(), QStringLiteral("Failed to save user info.\nAnother user has deleted this owner."));
    settle();
    // The whole sequence: the refused update and one reload. No addPetinfo follows, as the pet
    // would belong to nobody, and no getPetslist, as no owner is left.
    QCOMPARE(sentNames(), (QStringList { QStringLiteral("setOwnerinfo"), QStringLiteral("getOwnerslist") }));
    // The lists load again without her: with no owner left, the section
    // offers the form for a first owner, as whenever there is none.
    QCOMPARE(VetData::instance()->ownerCount(), 0);
    QVERIFY(profile());
    // The section has put a new page in place of the old one. The old pointer serves for this
    // comparison and must not be used any further.
    QVERIFY(profile() != page);
    QCOMPARE(profile()->invokeReason(), UserInformation::NewOwner);
    QVERIFY(profile()->saveButton());

    // Asking for a new owner while that form is already open must leave a usable new-owner form.
    NotificationCenter::postNotification(this, QStringLiteral("NOTI_ADD_NEW_OWNER"), Qt::AutoConnection);
    QVERIFY(profile());
    QCOMPARE(profile()->invokeReason(), UserInformation::NewOwner);
    settle();
}

void TestUsersFlows::stoppedAgentKeepsTypedValues()
{
    UserInformation *page = profile();
    QVERIFY(page);
    // The application now speaks to the agent directly, and the agent stops.
    Settings::instance()->setValue(QStringLiteral("database_url_0"), m_agent.url().toString());
    // Nothing starts the agent again, so this test has to remain the last one.
    m_agent.stop();

    QTest::keyClicks(child<QLineEdit>(page, "userNameEdit"), QStringLiteral("Carl"));
    QTest::keyClicks(child<QLineEdit>(page, "doctorNameEdit"), QStringLiteral("Dr. Park"));
    clearBalloons();
    click(page->saveButton());
    QTRY_COMPARE(lastBalloonText(), QStringLiteral("No response from server."));
    // A failed save costs the user nothing: the text stays, the form still counts as modified and
    // open, and Save can be pressed again.
    QCOMPARE(child<QLineEdit>(page, "userNameEdit")->text(), QStringLiteral("Carl"));
    QCOMPARE(child<QLineEdit>(page, "doctorNameEdit")->text(), QStringLiteral("Dr. Park"));
    QVERIFY(page->ownerModified());
    QVERIFY(page->saveButton()->isEnabled());
    QCOMPARE(page->invokeReason(), UserInformation::NewOwner);
    QVERIFY(child<QLineEdit>(page, "userNameEdit")->isEnabled());
}

// Supplies main() with a QApplication and runs the slots. The moc file below is needed because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestUsersFlows)
#include "tst_users_flows.moc"
