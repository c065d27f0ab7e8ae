// Saves the agent answers only after the bound, while the user goes on: the
// real agent held with SIGSTOP (or one command held by the recording proxy)
// as the user edits, saves again or chooses another owner, then let go; and
// saves the user must look into, said until they can be read. What is stored
// is read back from the agent; what the page shows is read from it.

#include "../agent/AgentSeed.h"
#include "AgentProcess.h"
#include "AgentProxy.h"
#include "BalloonLog.h"
#include "NotificationRecorder.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/NotificationCenter.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "health/UserHealth.h"
#include "health/UserHealthForm.h"
#include "health/UserTestSchedule.h"
#include "manualentry/ManualinputDialog.h"
#include "manualentry/Manuallnput.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UiGlucoseEdit.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiSpinbox.h"
#include "users/UserInformation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTranslator>
#include <QtTest>
#include <ctime>
#include <memory>
#include <signal.h>

namespace {
const QString kMayBeStored = QStringLiteral(
    "The data service has not answered yet. Your change may still be stored: please check before you enter it again.");
const QString kNoResponse = QStringLiteral("No response from server.");
const QString kAdded = QStringLiteral("New glucose data added successfully.");
const QString kBusy = QStringLiteral("Another program has the Kanoro database open, so nothing was saved. Close that "
                                     "program (a database viewer, say) or wait a moment, and save again.");
// Long enough to be read by a user who looked away while the save waited.
const int kReadableMs = 10000;
} // namespace

class TestLateAnswers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void profileKeepsWhatWasTypedAfterSave_data();
    void profileKeepsWhatWasTypedAfterSave();
    void newOwnerLeavesTheOwnerChosenSince();
    void saveEndsAfterThePageWent();
    void ownerSaveLeavesThePageOfAnotherOwner();
    void manualEntryKeepsWhatWasTypedAfterSave_data();
    void manualEntryKeepsWhatWasTypedAfterSave();
    void readingEditKeepsWhatWasTypedAfterSave();
    void unstoredReadingIsSaidUntilRead_data();
    void unstoredReadingIsSaidUntilRead();
    void healthKeepsWhatWasTypedAfterSave_data();
    void healthKeepsWhatWasTypedAfterSave();
    void scheduleKeepsWhatWasSteppedAfterSave_data();
    void scheduleKeepsWhatWasSteppedAfterSave();

private:
    QJsonObject agent(const QString &cmd, const QJsonObject &params) { return m_agent.command(cmd, params); }
    QJsonObject storedOwner(const QString &idx)
    {
        return agent("getOwnerinfo", { { "owner_idx", idx } }).value("owner").toObject();
    }
    QJsonObject storedPet(const QString &idx)
    {
        return agent("getPetinfo", { { "pet_idx", idx } }).value("pet").toObject();
    }
    QList<QJsonObject> storedReadings()
    {
        return seed::readings(agent("getLogbook1", seed::allData(m_rex, QStringLiteral("asc"))));
    }
    QString storedWeight()
    {
        return agent("getHealthinfo", { { "pet_idx", m_rex }, { "glucose_unit", "mg/dL" } })
            .value("healthinfo")
            .toObject()
            .value("weight")
            .toString();
    }
    QJsonObject storedSchedule()
    {
        return agent("getTestschedule", { { "pet_idx", m_rex } }).value("testschedule").toObject();
    }
    // Whether a balloon says the text and stays long enough to be read.
    static bool readableBalloonSays(const QString &text)
    {
        for (const UIBalloonAlertView *balloon : UIBalloonAlertView::balloons()) {
            if (balloon->text() == text && balloon->durationMs() >= kReadableMs)
                return true;
        }
        return false;
    }
    // Answers the held request of this command.
    void answerHeldCommand(const QString &cmd)
    {
        m_proxy.holdIf = nullptr;
        int held = -1;
        for (int i = 0; i < m_proxy.requests.size(); ++i) {
            if (m_proxy.requests.at(i).command().value("cmd").toString() == cmd)
                held = i;
        }
        QVERIFY(held >= 0);
        m_proxy.answerHeld({ held }, 0);
    }
    // The agent stops taking anything in, as a machine that holds it would.
    void holdAgent() { QCOMPARE(::kill(pid_t(m_agent.process()->processId()), SIGSTOP), 0); }
    void releaseAgent() { ::kill(pid_t(m_agent.process()->processId()), SIGCONT); }
    // The application reaches the agent directly, or through the proxy.
    static void throughProxy(bool proxy)
    {
        Settings::instance()->setValue(QStringLiteral("database_url_selected"), proxy ? 1 : 0);
    }
    // Presses Save with a short bound and waits until the user is let go.
    static void saveAndWaitPastBound(QWidget *saveButton, const BalloonLog &log);
    static void click(QWidget *button)
    {
        QVERIFY(button);
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }
    template <typename T> static T *child(QWidget *w, const char *name)
    {
        return w->findChild<T *>(QLatin1String(name));
    }
    static void append(QLineEdit *edit, const QString &text)
    {
        QVERIFY(edit && edit->isEnabled());
        edit->setCursorPosition(edit->text().size());
        QTest::keyClicks(edit, text);
    }
    static void replaceText(QLineEdit *edit, const QString &text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static int liveOverlays() { return UIAlertView::liveOverlays().size(); }

    AgentProcess m_agent;
    AgentProxy m_proxy { m_agent };
    std::unique_ptr<TempSettings> m_settings;
    QTranslator m_translator;
    QString m_ann, m_bob, m_rex, m_momo;
};

void TestLateAnswers::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QVERIFY(m_agent.start());
    QVERIFY(m_proxy.isListening());
    QHash<QString, QVariant> keys = TempSettings::externalAgent(m_agent.url().toString());
    keys.insert(QStringLiteral("database_url_1"), m_proxy.url());
    keys.insert(QStringLiteral("language_type"), QStringLiteral("en_US"));
    m_settings = std::make_unique<TempSettings>(keys);
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    QCoreApplication::installTranslator(&m_translator);

    m_ann = seed::addOwner(m_agent, QStringLiteral("Ann"));
    m_rex = seed::addPet(m_agent, m_ann, QStringLiteral("Rex"));
    seed::addPet(m_agent, m_ann, QStringLiteral("Bori"));
    m_bob = seed::addOwner(m_agent, QStringLiteral("Bob"));
    m_momo = seed::addPet(m_agent, m_bob, QStringLiteral("Momo"), QStringLiteral("Cat"));
    for (const QString &pet : { m_rex, m_momo }) {
        agent("addPetHealthinfo", { { "pet_idx", pet }, { "glucose_unit", "mg/dL" } });
        agent("setHealthinfo", { { "pet_idx", pet }, { "insulins", "Lantus" }, { "is_insulin", "Y" } });
    }
    QVERIFY(!m_momo.isEmpty());
    VetData::instance();
    QTRY_COMPARE(VetData::instance()->currentPetIdx(), m_rex);
}

void TestLateAnswers::cleanup()
{
    releaseAgent();
    m_proxy.holdIf = nullptr;
    m_proxy.dropIf = nullptr;
    m_proxy.replyOverride = nullptr;
    throughProxy(false);
    SLObject::setTransferTimeout(30000);
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<UIDialog *>(w))
            w->close();
    }
    m_proxy.settle();
    qDeleteAll(UIBalloonAlertView::balloons());
}

void TestLateAnswers::saveAndWaitPastBound(QWidget *saveButton, const BalloonLog &log)
{
    SLObject::setTransferTimeout(400);
    click(saveButton);
    QTRY_VERIFY_WITH_TIMEOUT(log.messages().contains(kMayBeStored), 10000);
    // The user is no longer held; later requests wait as long as usual.
    QTRY_COMPARE(liveOverlays(), 0);
    SLObject::setTransferTimeout(30000);
}

void TestLateAnswers::profileKeepsWhatWasTypedAfterSave_data()
{
    QTest::addColumn<bool>("ownerBefore");
    QTest::addColumn<bool>("petBefore");
    QTest::addColumn<bool>("ownerAfter");
    QTest::addColumn<bool>("petAfter");
    QTest::addColumn<bool>("pressAgain");
    QTest::newRow("owner saved, pet typed after") << true << false << false << true << false;
    QTest::newRow("owner and pet saved, pet typed after") << true << true << false << true << false;
    QTest::newRow("owner and pet saved, owner typed after, Save again") << true << true << true << false << true;
    QTest::newRow("pet saved, pet typed after") << false << true << false << true << false;
}

// The save stores both halves as they were at the press; what is typed after
// it is neither sent nor wiped by the late answer or the reload it brings,
// stays marked as modified, and goes with the next Save.
void TestLateAnswers::profileKeepsWhatWasTypedAfterSave()
{
    QFETCH(bool, ownerBefore);
    QFETCH(bool, petBefore);
    QFETCH(bool, ownerAfter);
    QFETCH(bool, petAfter);
    QFETCH(bool, pressAgain);
    static int row = 0;
    const QString tag = QString::number(++row);
    const QJsonObject ownerBeforeSave = storedOwner(m_ann);
    const QJsonObject petBeforeSave = storedPet(m_rex);

    UserInformation page(UserInformation::ShowCurrent);
    page.show();
    QTRY_VERIFY(page.ownerLoaded() && page.petLoaded());
    QCOMPARE(page.petRecord().pet_idx, m_rex);
    auto *hospital = child<QLineEdit>(&page, "hospitalEdit");
    auto *email = child<QLineEdit>(&page, "userEmailEdit");
    auto *breed = child<QLineEdit>(&page, "lineEdit_pet_breed");
    auto *colour = child<QLineEdit>(&page, "lineEdit_pet_color");
    if (ownerBefore)
        append(hospital, QStringLiteral(" H") + tag);
    if (petBefore)
        append(breed, QStringLiteral(" B") + tag);
    const QString savedHospital = hospital->text();
    const QString savedBreed = breed->text();

    BalloonLog log;
    PostCounter ownersReloaded(QStringLiteral("NOTI_OWNERS_LIST_RELOADED_LAST"));
    PostCounter petsReloaded(QStringLiteral("NOTI_PETS_LIST_RELOADED"));
    holdAgent();
    saveAndWaitPastBound(page.saveButton(), log);
    if (ownerAfter)
        append(email, QStringLiteral("e") + tag + QStringLiteral("@example.org"));
    if (petAfter)
        append(colour, QStringLiteral(" C") + tag);
    const QString typedEmail = email->text();
    const QString typedColour = colour->text();
    if (pressAgain) {
        // A second Save while the first is on its way sends nothing and says why.
        log.clear();
        click(page.saveButton());
        QCOMPARE(log.messages(), QStringList { kMayBeStored });
    }
    releaseAgent();

    // The save ends with the reload of the lists it changed.
    if (ownerBefore)
        QTRY_VERIFY_WITH_TIMEOUT(ownersReloaded.count >= 1, AgentProcess::appAnswerMs());
    else
        QTRY_VERIFY_WITH_TIMEOUT(petsReloaded.count >= 1, AgentProcess::appAnswerMs());
    QTRY_VERIFY(page.ownerLoaded() && page.petLoaded());
    m_proxy.settle();

    const QJsonObject owner = storedOwner(m_ann);
    const QJsonObject pet = storedPet(m_rex);
    QCOMPARE(owner.value("owner_hospital_name").toString(), savedHospital);
    QCOMPARE(owner.value("owner_email").toString(), ownerBeforeSave.value("owner_email").toString());
    QCOMPARE(pet.value("pet_breed").toString(), savedBreed);
    QCOMPARE(pet.value("pet_color").toString(), petBeforeSave.value("pet_color").toString());
    QCOMPARE(pet.value("owner_idx").toString(), m_ann);

    // The page still shows what the user typed, as not yet stored.
    QCOMPARE(hospital->text(), savedHospital);
    QCOMPARE(breed->text(), savedBreed);
    QCOMPARE(email->text(), typedEmail);
    QCOMPARE(colour->text(), typedColour);
    QCOMPARE(page.ownerModified(), ownerAfter);
    QCOMPARE(page.isPetModified(), petAfter);
    QVERIFY(page.saveButton()->isEnabled());
    QCOMPARE(VetData::instance()->currentOwnerIdx(), m_ann);
    QCOMPARE(VetData::instance()->currentPetIdx(), m_rex);
    QVERIFY2(!log.messages().contains(kNoResponse), qPrintable(log.messages().join('\n')));
    if (row == 1) {
        page.resize(940, 569);
        page.grab().save(TestPaths::artifactDir() + QStringLiteral("/late_answer_profile.png"));
    }

    // The next Save stores it, over the same owner and pet.
    const int owners = seed::ownerCount(m_agent);
    click(page.saveButton());
    QTRY_COMPARE_WITH_TIMEOUT(storedOwner(m_ann).value("owner_email").toString(), typedEmail, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(storedPet(m_rex).value("pet_color").toString(), typedColour, 10000);
    QTRY_VERIFY(!page.ownerModified() && !page.isPetModified());
    m_proxy.settle();
    QCOMPARE(seed::ownerCount(m_agent), owners);
    QCOMPARE(VetData::instance()->petCount(), 2);
    QCOMPARE(liveOverlays(), 0);
}

// The user leaves the page while its save is held: the save still stores
// the pet confirmed with the owner and brings the lists up to date, and
// changes no current owner or pet.
void TestLateAnswers::saveEndsAfterThePageWent()
{
    VetData *vet = VetData::instance();
    vet->setCurrentOwnerIdx(m_ann);
    QTRY_COMPARE(vet->currentPetIdx(), m_rex);
    auto page = std::make_unique<UserInformation>(UserInformation::ShowCurrent);
    page->show();
    QTRY_VERIFY(page->ownerLoaded() && page->petLoaded());
    click(page->editOwnerButton());
    append(child<QLineEdit>(page.get(), "userNameEdit"), QStringLiteral(" Kim"));
    append(child<QLineEdit>(page.get(), "lineEdit_pet_size"), QStringLiteral(" gone"));
    const QString savedName = child<QLineEdit>(page.get(), "userNameEdit")->text();
    const QString savedSize = child<QLineEdit>(page.get(), "lineEdit_pet_size")->text();

    BalloonLog log;
    PostCounter ownersReloaded(QStringLiteral("NOTI_OWNERS_LIST_RELOADED_LAST"));
    holdAgent();
    saveAndWaitPastBound(page->saveButton(), log);
    page->stopObserving();
    page.reset();
    releaseAgent();

    QTRY_COMPARE_WITH_TIMEOUT(storedPet(m_rex).value("pet_size").toString(), savedSize, AgentProcess::appAnswerMs());
    QCOMPARE(storedOwner(m_ann).value("owner_name").toString(), savedName);
    QTRY_VERIFY_WITH_TIMEOUT(ownersReloaded.count >= 1, 10000);
    QTRY_COMPARE(vet->ownersList().value("owner0").toObject().value("owner_name").toString(), savedName);
    // The pets of the owner come after the owners.
    m_proxy.settle();
    QCOMPARE(vet->currentOwnerIdx(), m_ann);
    QCOMPARE(vet->currentPetIdx(), m_rex);
    QCOMPARE(liveOverlays(), 0);
}

// A new owner whose answer comes after the user chose another owner is
// stored once and joins the lists, but the owner chosen stays current and
// the page shows that one.
void TestLateAnswers::newOwnerLeavesTheOwnerChosenSince()
{
    VetData *vet = VetData::instance();
    QCOMPARE(vet->currentOwnerIdx(), m_ann);
    UserInformation page(UserInformation::NewOwner);
    page.show();
    QTest::keyClicks(child<QLineEdit>(&page, "userNameEdit"), QStringLiteral("Carl"));

    BalloonLog log;
    holdAgent();
    saveAndWaitPastBound(page.saveButton(), log);
    // The top bar's choice.
    vet->setCurrentOwnerIdx(m_bob);
    releaseAgent();

    QTRY_COMPARE_WITH_TIMEOUT(vet->ownerCount(), 3, AgentProcess::appAnswerMs());
    QTRY_VERIFY(page.ownerLoaded() && page.petLoaded());
    m_proxy.settle();
    QTRY_COMPARE(child<QLineEdit>(&page, "userNameEdit")->text(), QStringLiteral("Bob"));
    QCOMPARE(vet->currentOwnerIdx(), m_bob);
    QCOMPARE(vet->currentPetIdx(), m_momo);
    QCOMPARE(page.ownerRecord().owner_idx, m_bob);
    QCOMPARE(page.invokeReason(), UserInformation::ShowCurrent);
    QVERIFY(!page.ownerModified());
    QCOMPARE(seed::ownerCount(m_agent), 3);
    QCOMPARE(vet->ownersList().value("owner2").toObject().value("owner_name").toString(), QStringLiteral("Carl"));
    QCOMPARE(liveOverlays(), 0);
}

// The owner's answer comes once the page shows another owner, whose pet the
// user is changing: the pet saved is the one confirmed with that owner, and
// the other owner's page, its typed values and its records are left alone.
void TestLateAnswers::ownerSaveLeavesThePageOfAnotherOwner()
{
    VetData *vet = VetData::instance();
    vet->setCurrentOwnerIdx(m_ann);
    QTRY_COMPARE(vet->currentPetIdx(), m_rex);
    const QJsonObject bobBefore = storedOwner(m_bob);
    const QJsonObject momoBefore = storedPet(m_momo);
    throughProxy(true);
    UserInformation page(UserInformation::ShowCurrent);
    page.show();
    QTRY_VERIFY(page.ownerLoaded() && page.petLoaded());
    QCOMPARE(page.ownerRecord().owner_idx, m_ann);
    append(child<QLineEdit>(&page, "hospitalEdit"), QStringLiteral(" held"));
    append(child<QLineEdit>(&page, "lineEdit_pet_breed"), QStringLiteral(" held"));
    const QString savedHospital = child<QLineEdit>(&page, "hospitalEdit")->text();
    const QString savedBreed = child<QLineEdit>(&page, "lineEdit_pet_breed")->text();

    BalloonLog log;
    m_proxy.requests.clear();
    m_proxy.holdIf = [](const QJsonObject &command) { return command.value("cmd") == QLatin1String("setOwnerinfo"); };
    saveAndWaitPastBound(page.saveButton(), log);
    QCOMPARE(m_proxy.requests.size(), 1);
    m_proxy.holdIf = nullptr;

    vet->setCurrentOwnerIdx(m_bob);
    QTRY_VERIFY(page.ownerLoaded() && page.petLoaded() && page.ownerRecord().owner_idx == m_bob);
    QTRY_COMPARE(page.petRecord().pet_idx, m_momo);
    append(child<QLineEdit>(&page, "userEmailEdit"), QStringLiteral("bob@example.org"));
    append(child<QLineEdit>(&page, "lineEdit_pet_color"), QStringLiteral(" spotted"));
    const QString typedEmail = child<QLineEdit>(&page, "userEmailEdit")->text();
    const QString typedColour = child<QLineEdit>(&page, "lineEdit_pet_color")->text();

    PostCounter ownersReloaded(QStringLiteral("NOTI_OWNERS_LIST_RELOADED_LAST"));
    m_proxy.answerHeld({ 0 }, 0);
    QTRY_COMPARE_WITH_TIMEOUT(storedPet(m_rex).value("pet_breed").toString(), savedBreed, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(ownersReloaded.count >= 1, 10000);
    m_proxy.settle();

    QCOMPARE(storedOwner(m_ann).value("owner_hospital_name").toString(), savedHospital);
    QCOMPARE(storedPet(m_rex).value("owner_idx").toString(), m_ann);
    QCOMPARE(storedOwner(m_bob), bobBefore);
    QCOMPARE(storedPet(m_momo), momoBefore);
    QCOMPARE(vet->currentOwnerIdx(), m_bob);
    QCOMPARE(page.ownerRecord().owner_idx, m_bob);
    QCOMPARE(page.petRecord().pet_idx, m_momo);
    QCOMPARE(child<QLineEdit>(&page, "userNameEdit")->text(), QStringLiteral("Bob"));
    QCOMPARE(child<QLineEdit>(&page, "userEmailEdit")->text(), typedEmail);
    QCOMPARE(child<QLineEdit>(&page, "lineEdit_pet_color")->text(), typedColour);
    QVERIFY(page.ownerModified() || page.isPetModified());
    QVERIFY(page.saveButton()->isEnabled());
    QCOMPARE(liveOverlays(), 0);
}

void TestLateAnswers::manualEntryKeepsWhatWasTypedAfterSave_data()
{
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("pressAgain");
    QTest::addColumn<int>("day");
    QTest::newRow("nothing") << QString() << false << 3;
    QTest::newRow("glucose corrected") << "glucose" << false << 4;
    QTest::newRow("memo written") << "memo" << false << 5;
    QTest::newRow("glucose corrected, Save again") << "glucose" << true << 6;
}

// A reading stored late empties the form only while the form still shows
// that reading; one changed after Save stays as typed, for a Save of its own.
void TestLateAnswers::manualEntryKeepsWhatWasTypedAfterSave()
{
    QFETCH(QString, after);
    QFETCH(bool, pressAgain);
    QFETCH(int, day);
    VetData::instance()->setCurrentOwnerIdx(m_ann);
    QTRY_COMPARE(VetData::instance()->currentPetIdx(), m_rex);
    const int before = storedReadings().size();

    Manuallnput page;
    page.show();
    // Ready once the pet's insulin names came.
    QTRY_VERIFY(child<QComboBox>(&page, "insulinComboBox")->count() > 0);
    auto *glucose = child<UiGlucoseEdit>(&page, "glucoseValueLineEdit");
    auto *memo = child<QTextEdit>(&page, "memoTextEdit");
    child<QDateEdit>(&page, "dateEdit")->setDate(QDate(2024, 6, day));
    page.hourSpinboxWidget()->edit()->setText(QStringLiteral("7"));
    page.minuteSpinboxWidget()->edit()->setText(QStringLiteral("15"));
    QTest::keyClicks(glucose, QStringLiteral("142"));

    BalloonLog log;
    holdAgent();
    saveAndWaitPastBound(page.saveButtonWidget(), log);
    if (after == QLatin1String("glucose"))
        replaceText(glucose, QStringLiteral("124"));
    else if (after == QLatin1String("memo"))
        QTest::keyClicks(memo, QStringLiteral("after the walk"));
    const bool changed = !after.isEmpty();
    if (pressAgain) {
        // A second Save while the first is on its way sends nothing and says why.
        log.clear();
        click(page.saveButtonWidget());
        QCOMPARE(log.messages(), QStringList { kMayBeStored });
    }
    releaseAgent();

    QTRY_VERIFY_WITH_TIMEOUT(log.messages().contains(kAdded), AgentProcess::appAnswerMs());
    QCOMPARE(storedReadings().size(), before + 1);
    const QJsonObject stored = storedReadings().last();
    QVERIFY2(stored.value("time").toString().startsWith(QStringLiteral("2024-06-0%1T07:15").arg(day)),
        qPrintable(stored.value("time").toString()));
    QCOMPARE(stored.value("glucose_data").toString(), QStringLiteral("142"));
    QCOMPARE(stored.value("memo").toString(), QString());
    m_proxy.settle();

    if (!changed) {
        QCOMPARE(glucose->text(), QString());
        QVERIFY(!page.isModified());
        QCOMPARE(liveOverlays(), 0);
        return;
    }
    QCOMPARE(glucose->text(), after == QLatin1String("glucose") ? QStringLiteral("124") : QStringLiteral("142"));
    QCOMPARE(memo->toPlainText(), after == QLatin1String("memo") ? QStringLiteral("after the walk") : QString());
    QCOMPARE(child<QDateEdit>(&page, "dateEdit")->date(), QDate(2024, 6, day));
    QVERIFY(page.isModified());
    if (after == QLatin1String("memo"))
        page.grab().save(TestPaths::artifactDir() + QStringLiteral("/late_answer_manual_entry.png"));
    QVERIFY(page.saveButtonWidget()->isEnabled());
    QCOMPARE(liveOverlays(), 0);
    if (after != QLatin1String("glucose"))
        return;

    // The corrected value is a reading of its own.
    log.clear();
    click(page.saveButtonWidget());
    QTRY_VERIFY_WITH_TIMEOUT(log.messages().contains(kAdded), 10000);
    QTRY_COMPARE(glucose->text(), QString());
    QCOMPARE(storedReadings().size(), before + 2);
    // The save's answer is in; what the page asks after it may still be out.
    QTRY_COMPARE_WITH_TIMEOUT(liveOverlays(), 0, AgentProcess::appAnswerMs());
}

// The edit dialog stays open when its change is stored late after the user
// changed the reading again; the newer change goes with the next Save.
void TestLateAnswers::readingEditKeepsWhatWasTypedAfterSave()
{
    agent("addGlucose", seed::reading(m_rex, QStringLiteral("130"), QStringLiteral("2024-05-20T08:00:00+02:00")));
    QJsonObject reading;
    for (const QJsonObject &r : storedReadings()) {
        if (r.value("time").toString().startsWith(QLatin1String("2024-05-20")))
            reading = r;
    }
    QVERIFY(!reading.isEmpty());
    auto storedMemo = [this, &reading] {
        for (const QJsonObject &r : storedReadings()) {
            if (r.value("idx") == reading.value("idx"))
                return r.value("memo").toString();
        }
        return QStringLiteral("(gone)");
    };

    QPointer<ManualinputDialog> dialog = new ManualinputDialog(reading, nullptr);
    dialog->show();
    QTRY_VERIFY(child<QComboBox>(dialog, "insulinComboBox")->count() > 0);
    auto *memo = child<QTextEdit>(dialog, "memoTextEdit");
    memo->setPlainText(QStringLiteral("first"));

    BalloonLog log;
    holdAgent();
    saveAndWaitPastBound(dialog->saveButtonWidget(), log);
    memo->setPlainText(QStringLiteral("second"));
    releaseAgent();

    QTRY_COMPARE_WITH_TIMEOUT(storedMemo(), QStringLiteral("first"), AgentProcess::appAnswerMs());
    m_proxy.settle();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(memo->toPlainText(), QStringLiteral("second"));
    QVERIFY(dialog->isModified());

    click(dialog->saveButtonWidget());
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 10000);
    QCOMPARE(storedMemo(), QStringLiteral("second"));
    QTRY_COMPARE_WITH_TIMEOUT(liveOverlays(), 0, AgentProcess::appAnswerMs());
}

void TestLateAnswers::unstoredReadingIsSaidUntilRead_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");
    QTest::newRow("not answered in time") << "held" << kMayBeStored;
    QTest::newRow("line broke after the reading went") << "dropped" << kMayBeStored;
    QTest::newRow("another program writing") << "busy" << kBusy;
}

// A reading whose save the user must look into: the message stays until it
// can be read, beside the reading still in its field, and says once what
// each further press meets.
void TestLateAnswers::unstoredReadingIsSaidUntilRead()
{
    QFETCH(QString, how);
    QFETCH(QString, message);
    VetData::instance()->setCurrentOwnerIdx(m_ann);
    QTRY_COMPARE(VetData::instance()->currentPetIdx(), m_rex);
    throughProxy(true);
    Manuallnput page;
    page.resize(940, 569);
    page.show();
    QTRY_VERIFY(child<QComboBox>(&page, "insulinComboBox")->count() > 0);
    auto *glucose = child<UiGlucoseEdit>(&page, "glucoseValueLineEdit");
    child<QDateEdit>(&page, "dateEdit")->setDate(QDate(2024, 7, 2));
    page.hourSpinboxWidget()->edit()->setText(QStringLiteral("8"));
    page.minuteSpinboxWidget()->edit()->setText(QStringLiteral("30"));
    QTest::keyClicks(glucose, QStringLiteral("142"));

    BalloonLog log;
    const bool held = how == QLatin1String("held");
    if (held) {
        m_proxy.requests.clear();
        m_proxy.holdIf = [](const QJsonObject &command) { return command.value("cmd") == QLatin1String("addGlucose"); };
        saveAndWaitPastBound(page.saveButtonWidget(), log);
    } else {
        m_proxy.dropIf = [how](const QJsonObject &command) {
            return how == QLatin1String("dropped") && command.value("cmd") == QLatin1String("addGlucose");
        };
        m_proxy.replyOverride = [how](const QJsonObject &command) {
            return how == QLatin1String("busy") && command.value("cmd") == QLatin1String("addGlucose")
                ? QByteArray(R"({"return":{"code":"db002"}})")
                : QByteArray();
        };
        click(page.saveButtonWidget());
        QTRY_VERIFY_WITH_TIMEOUT(log.messages().contains(message), 10000);
        // Pressed again: said once, for as long.
        click(page.saveButtonWidget());
        QTRY_COMPARE_WITH_TIMEOUT(log.messages().count(message), 2, 10000);
    }
    m_proxy.settle();
    QVERIFY2(readableBalloonSays(message), qPrintable(log.messages().join('\n')));
    int copies = 0;
    for (const UIBalloonAlertView *balloon : UIBalloonAlertView::balloons())
        copies += balloon->text() == message ? 1 : 0;
    QCOMPARE(copies, 1);
    // The reading stays in its field, for the user to check and save again.
    QCOMPARE(glucose->text(), QStringLiteral("142"));
    QVERIFY(page.saveButtonWidget()->isEnabled());
    QCOMPARE(liveOverlays(), 0);
    page.grab().save(TestPaths::artifactDir() + QStringLiteral("/unstored_reading_") + how + QStringLiteral(".png"));
    m_proxy.dropIf = nullptr;
    m_proxy.replyOverride = nullptr;
    if (held) {
        answerHeldCommand(QStringLiteral("addGlucose"));
        QTRY_COMPARE_WITH_TIMEOUT(SLObject::unansweredCount(), 0, 10000);
    }
}

void TestLateAnswers::healthKeepsWhatWasTypedAfterSave_data()
{
    QTest::addColumn<bool>("typedAfter");
    QTest::addColumn<QString>("press");
    QTest::newRow("nothing after") << false << QString();
    QTest::newRow("weight typed after") << true << QString();
    QTest::newRow("weight typed after, Save again") << true << "save";
    QTest::newRow("Cancel while on its way") << false << "cancel";
}

// A health record stored late is loaded again only while the page still
// shows what was saved; what was typed after Save stays, as not yet stored,
// for a Save of its own. Save and Cancel wait for the save on its way.
void TestLateAnswers::healthKeepsWhatWasTypedAfterSave()
{
    QFETCH(bool, typedAfter);
    QFETCH(QString, press);
    VetData::instance()->setCurrentOwnerIdx(m_ann);
    QTRY_COMPARE(VetData::instance()->currentPetIdx(), m_rex);
    agent("setHealthinfo",
        { { "pet_idx", m_rex }, { "weight", "20" }, { "weight_unit", "kg" }, { "insulins", "Lantus" },
            { "is_insulin", "Y" }, { "begin_propose", "80" }, { "end_propose", "200" }, { "hypoglycemia", "70" },
            { "hyperglycemia", "240" }, { "glucose_unit", "mg/dL" } });
    UserHealth page;
    page.resize(1106, 540);
    page.show();
    QTRY_COMPARE(page.loadedPet(), m_rex);
    QLineEdit *weight = page.form()->userweightEdit;
    QCOMPARE(weight->text(), QStringLiteral("20"));
    replaceText(weight, QStringLiteral("21"));

    BalloonLog log;
    holdAgent();
    saveAndWaitPastBound(page.saveButton(), log);
    if (typedAfter)
        replaceText(weight, QStringLiteral("23"));
    if (!press.isEmpty()) {
        log.clear();
        click(press == QLatin1String("save") ? page.saveButton() : page.cancelButton());
        QCOMPARE(log.messages(), QStringList { kMayBeStored });
    }
    releaseAgent();

    QTRY_COMPARE_WITH_TIMEOUT(storedWeight(), QStringLiteral("21"), AgentProcess::appAnswerMs());
    m_proxy.settle();
    QTRY_COMPARE(page.loadedPet(), m_rex);
    QCOMPARE(liveOverlays(), 0);
    if (!typedAfter) {
        QCOMPARE(weight->text(), QStringLiteral("21"));
        QVERIFY(!page.isModified());
        return;
    }
    QCOMPARE(weight->text(), QStringLiteral("23"));
    QVERIFY(page.isModified());
    page.grab().save(TestPaths::artifactDir() + QStringLiteral("/late_answer_health.png"));
    // The next Save stores it.
    click(page.saveButton());
    QTRY_COMPARE_WITH_TIMEOUT(storedWeight(), QStringLiteral("23"), 10000);
    m_proxy.settle();
    QTRY_VERIFY(!page.isModified());
    QCOMPARE(weight->text(), QStringLiteral("23"));
}

void TestLateAnswers::scheduleKeepsWhatWasSteppedAfterSave_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("steppedAfter");
    QTest::newRow("Save, nothing after") << "save" << false;
    QTest::newRow("Save, stepped after") << "save" << true;
    QTest::newRow("Save, Save again") << "save again" << false;
    QTest::newRow("Initialise, nothing after") << "initialise" << false;
    QTest::newRow("Initialise, stepped after") << "initialise" << true;
}

// A save or an initialisation answered late leaves the times stepped after
// its press as they are, to be saved; without such a step the page ends as
// it would in time.
void TestLateAnswers::scheduleKeepsWhatWasSteppedAfterSave()
{
    QFETCH(QString, press);
    QFETCH(bool, steppedAfter);
    agent("setTestschedule",
        { { "idx", "" }, { "pet_idx", m_rex }, { "before_breakfast_work", "06:00" }, { "before_lunch_work", "12:00" },
            { "before_dinner_work", "18:00" }, { "night_work", "21:00" }, { "sleep_work", "23:00" } });
    VetData::instance()->setCurrentOwnerIdx(m_ann);
    QTRY_COMPARE(VetData::instance()->currentPetIdx(), m_rex);
    throughProxy(true);
    UserTestSchedule page;
    page.show();
    QTRY_COMPARE(page.loadedPet(), m_rex);
    click(page.minuteBoxes().at(0)->upButton());
    QCOMPARE(page.slotMinutes()[0], 6 * 60 + 10);

    BalloonLog log;
    const bool initialise = press == QLatin1String("initialise");
    const QString held = initialise ? QStringLiteral("initTestschedule") : QStringLiteral("setTestschedule");
    m_proxy.requests.clear();
    m_proxy.holdIf = [held](const QJsonObject &command) { return command.value("cmd").toString() == held; };
    saveAndWaitPastBound(initialise ? page.initButton() : page.saveButton(), log);
    if (steppedAfter)
        click(page.minuteBoxes().at(1)->upButton());
    if (press == QLatin1String("save again")) {
        log.clear();
        click(page.saveButton());
        QCOMPARE(log.messages(), QStringList { kMayBeStored });
    }
    answerHeldCommand(held);
    if (!initialise)
        QTRY_COMPARE_WITH_TIMEOUT(storedSchedule().value("before_breakfast_work").toString(), QStringLiteral("06:10"),
            AgentProcess::appAnswerMs());
    QTRY_COMPARE_WITH_TIMEOUT(SLObject::unansweredCount(), 0, AgentProcess::appAnswerMs());
    m_proxy.settle();
    QCOMPARE(liveOverlays(), 0);

    if (steppedAfter) {
        QCOMPARE(page.slotMinutes()[0], 6 * 60 + 10);
        QCOMPARE(page.slotMinutes()[1], 12 * 60 + 10);
        QCOMPARE(page.minuteBoxes().at(1)->valueText(), QStringLiteral("10"));
        QVERIFY(page.saveButton()->isEnabled());
        click(page.saveButton());
        QTRY_COMPARE_WITH_TIMEOUT(
            storedSchedule().value("before_lunch_work").toString(), QStringLiteral("12:10"), 10000);
        QCOMPARE(storedSchedule().value("before_breakfast_work").toString(), QStringLiteral("06:10"));
        return;
    }
    if (initialise) {
        // The defaults, for the user to save or cancel.
        QCOMPARE(page.schedule().times[0], QStringLiteral("07:00"));
        QVERIFY(page.saveButton()->isEnabled());
        return;
    }
    QVERIFY(!page.saveButton()->isEnabled());
    QCOMPARE(storedSchedule().value("before_lunch_work").toString(), QStringLiteral("12:00"));
}

QTEST_MAIN(TestLateAnswers)
#include "tst_late_answers.moc"
