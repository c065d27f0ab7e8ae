// The health record and test schedule pages against the real agent (through
// a proxy that records every command and can hold replies back), offscreen.
#include "AgentProcess.h"
#include "AgentProxy.h"
#include "BalloonLog.h"
#include "LocaleText.h"
#include "LockHolder.h"
#include "ShownText.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/PopupHandler.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "health/UserHealth.h"
#include "health/UserHealthForm.h"
#include "health/UserTestSchedule.h"
#include "health/UserTestScheduleForm.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UIButton.h"
#include "uikit/UICalendarButton.h"
#include "uikit/UiDoubleEdit.h"
#include "uikit/UiGlucoseEdit.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiRadio2Group.h"
#include "uikit/UiRadioButton.h"
#include "uikit/UiRecordNotice.h"
#include "uikit/UiSpinbox.h"
#include "users/UserMain.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTranslator>
#include <QtTest>
#include <climits>
#include <ctime>
#include <memory>

// Drives the UserHealth and UserTestSchedule pages with mouse and key events and compares what the
// widgets show with what a real agent stores. The pages talk to the agent through m_proxy, which
// records their commands and can hold, replace or drop replies, while agent() asks the agent
// directly. initTestCase creates two pets once; init puts their records back to the same values
// before each test, and cleanup deletes the page. A typical test gets its page from loaded(), acts
// on it, calls settle() and then checks sent() and the stored record.
class TestHealthPages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sectionShowsBothPages();
    void formsHoldTheirWidgets();
    void recordLoadsAndSaves_data();
    void recordLoadsAndSaves();
    void untouchedTargetsStayAsStored_data();
    void untouchedTargetsStayAsStored();
    void typedMmolTargetsSurviveUnitChanges_data();
    void typedMmolTargetsSurviveUnitChanges();
    void bodyUnitsConvert();
    void targetsAreChecked_data();
    void targetsAreChecked();
    void insulinsAddedAndCleared();
    void editsFilterExponents_data();
    void editsFilterExponents();
    void pressesMarkChanged();
    void storedInsulinsWithoutInsulin();
    void insulinNamesShowAsText();
    void failedSaveKeepsEdits_data();
    void failedSaveKeepsEdits();
    void healthPetSwitchDuringLoad();
    void recordThatDidNotLoadIsClosed_data();
    void recordThatDidNotLoadIsClosed();

    void scheduleSteppedAndSaved();
    void scheduleKeepsRingOrder();
    void scheduleInitialised_data();
    void scheduleInitialised();
    void scheduleWaitsForItsReply();
    void scheduleSavedAgainAfterRefusal();
    void schedulePetSwitchDuringLoad();
    void scheduleReplyMissingTimes();
    void scheduleWithoutPet();
    void koreanScheduleShowsAmPmFirst();

private:
    // Goes to m_agent and not through m_proxy, so held or replaced replies do not affect it and
    // sent() does not count it. recordLoadsAndSaves depends on this: it calls storedHealth() and
    // still expects a single getHealthinfo from the page.
    QJsonObject agent(const QString &cmd, const QJsonObject &params = QJsonObject())
    {
        return m_agent.command(cmd, params);
    }
    QList<QJsonObject> sent(const QString &cmd) const { return m_proxy.sent(cmd); }
    // The unit decides how the agent expresses the four glucose targets in its answer, so the same
    // record can be read as 180 or as 10.0.
    QJsonObject storedHealth(const QString &pet, const QString &unit = QStringLiteral("mg/dL"));
    QJsonObject storedSchedule(const QString &pet);
    // Answers the held requests, in the order given by the indexes.
    void answerHeld(const QList<int> &order) { m_proxy.answerHeld(order, 50); }
    void click(QWidget *widget);
    void type(QLineEdit *edit, const QString &text);
    void settle() { m_proxy.settle(); }
    void show(QWidget *page);
    void snapshot(QWidget *page, const QString &name);
    void choosePet(int row);
    template <typename Page> Page *loaded();
    UserHealth *loadedHealth() { return loaded<UserHealth>(); }
    UserTestSchedule *loadedSchedule() { return loaded<UserTestSchedule>(); }

    AgentProcess m_agent;
    // Built from m_agent, so it has to stay declared after it: members are initialised in the
    // order of their declaration.
    AgentProxy m_proxy { m_agent };
    std::unique_ptr<TempSettings> m_settings;
    QTranslator m_translator;
    // Pet ids in the order they were created, Rex then Tom. choosePet() takes this index for the
    // row in VetData too and checks that the two agree.
    QStringList m_pets;
    // Owns the page on show. A pointer returned by loaded() is valid until the next show() or
    // until cleanup().
    std::unique_ptr<QWidget> m_page;
    // The application's own agent time-out, for every case that is not about it.
    const int m_appTimeoutMs = SLObject::transferTimeout();
};

void TestHealthPages::initTestCase()
{
    // A time zone set from outside is kept, which lets the suite run under another one. Either way
    // tzset() applies it before the agent is started.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", "Europe/Berlin");
    tzset();
    QVERIFY(m_agent.start());
    QVERIFY(m_proxy.isListening());
    // The application gets the proxy's address and not the agent's; without that, sent() would
    // stay empty and no reply could be held.
    QHash<QString, QVariant> keys = TempSettings::externalAgent(m_proxy.url());
    keys.insert(QStringLiteral("language_type"), QStringLiteral("en_US"));
    m_settings = std::make_unique<TempSettings>(keys);
    // Many checks compare English texts, so the translator has to be in place before the first
    // page is built.
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    QCoreApplication::installTranslator(&m_translator);

    const QString owner
        = agent("addOwnerinfo", { { "owner_idx", "" }, { "owner_name", "Ann" }, { "owner_gender", "F" } })
              .value("owner")
              .toObject()
              .value("owner_idx")
              .toString();
    for (const char *name : { "Rex", "Tom" }) {
        const QJsonObject reply = agent("addPetinfo",
            { { "pet_idx", "" }, { "owner_idx", owner }, { "pet_name", name }, { "pet_species", "Dog" },
                { "pet_sex", "M" } });
        const QString pet = reply.value("pet").toObject().value("pet_idx").toString();
        // An empty id would send the later commands to no pet at all, so setup stops here.
        QVERIFY(!pet.isEmpty());
        agent("addPetHealthinfo", { { "pet_idx", pet }, { "glucose_unit", "mg/dL" } });
        m_pets << pet;
    }
    VetData::instance();
    // The list is fetched asynchronously; init() selects row 0 straight afterwards and needs both
    // pets to be there.
    QTRY_COMPARE(VetData::instance()->petCount(), 2);
}

void TestHealthPages::init()
{
    // Several tests switch to mmol/L and leave it set, so the unit is put back before each one.
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL"));
    m_proxy.replyOverride = nullptr;
    m_proxy.holding = false;
    // answerHeld() takes indexes that count from the start of this list; requests left over from
    // another test would shift them.
    m_proxy.requests.clear();
    // Every test starts from the same records.
    for (const QString &pet : qAsConst(m_pets)) {
        // The empty strings clear what an earlier test may have saved, such as a weight or a list
        // of insulins. The targets 80, 200, 70 and 240 are the figures that the tests expect on a
        // fresh page.
        agent("setHealthinfo",
            { { "pet_idx", pet }, { "height", "" }, { "height_unit", "" }, { "weight", "" }, { "weight_unit", "" },
                { "is_insulin", "" }, { "insulins", "" }, { "time_of_diagnosis", "" },
                { "insulin_starting_period", "" }, { "begin_propose", "80" }, { "end_propose", "200" },
                { "hypoglycemia", "70" }, { "hyperglycemia", "240" }, { "glucose_unit", "mg/dL" } });
        // The tests step from these times: one press on the first hour turns 07:00 into 08:00, for
        // example.
        agent("setTestschedule",
            { { "idx", "" }, { "pet_idx", pet }, { "before_breakfast_work", "07:00" }, { "before_lunch_work", "12:00" },
                { "before_dinner_work", "18:00" }, { "night_work", "21:00" }, { "sleep_work", "23:00" } });
    }
    // Selected after the records are reset, so that what is loaded for the pet is the reset state.
    // The commands this causes are cleared below once they have settled, leaving sent() to count
    // the test's own.
    choosePet(0);
    settle();
    m_proxy.commands.clear();
    // A message left from the test before could otherwise satisfy a check made with
    // lastBalloonText().
    qDeleteAll(UIBalloonAlertView::balloons());
}

// Runs after a failed test too. QVERIFY and QCOMPARE return from the test function at once, so
// anything a test undoes in its last lines may not have been undone; the time-out, the dropped
// line and the holding are therefore put back here.
void TestHealthPages::cleanup()
{
    SLObject::setTransferTimeout(m_appTimeoutMs);
    m_proxy.dropIf = nullptr;
    // The page is deleted before holding is turned off, so it is no longer there to react to a
    // reply that comes after this point.
    m_page.reset();
    m_proxy.holding = false;
    settle();
}

QJsonObject TestHealthPages::storedHealth(const QString &pet, const QString &unit)
{
    return agent("getHealthinfo", { { "pet_idx", pet }, { "glucose_unit", unit } }).value("healthinfo").toObject();
}

QJsonObject TestHealthPages::storedSchedule(const QString &pet)
{
    return agent("getTestschedule", { { "pet_idx", pet } }).value("testschedule").toObject();
}

// Mouse events do nothing on a disabled widget, so a press without effect is turned into a failure
// here. The macros return from this helper only: the test is marked as failed, but its next lines
// still run.
void TestHealthPages::click(QWidget *widget)
{
    QVERIFY(widget);
    QVERIFY(widget->isEnabled());
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

// Empties and fills the field with key events, so the validator and the textEdited signal take
// part as they do for a user; setText() would bypass both. With an empty text nothing is typed
// after the Backspace and the field stays empty, as the "empty wins" row of targetsAreChecked
// needs.
void TestHealthPages::type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Takes ownership of the page and deletes the one shown before. The fixed size gives the tests
// that measure pixel gaps the same layout each time, and waiting for exposure makes sure that the
// layout has been applied.
void TestHealthPages::show(QWidget *page)
{
    m_page.reset(page);
    page->resize(1106, 540);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));
}

void TestHealthPages::snapshot(QWidget *page, const QString &name)
{
    page->grab().save(TestPaths::artifactDir() + QStringLiteral("/health_") + name + QStringLiteral(".png"));
}

// Choosing the row that is already current is meaningful as well: bodyUnitsConvert does so to make
// the open page read its record again.
void TestHealthPages::choosePet(int row)
{
    VetData::instance()->setCurrentPetIndex(row);
    QCOMPARE(VetData::instance()->currentPetIdx(), m_pets.at(row));
}

// A page of the current pet, shown once its first reply is in.
template <typename Page> Page *TestHealthPages::loaded()
{
    // Created without a parent, because show() hands it to m_page.
    auto *page = new Page(nullptr);
    show(page);
    const QString pet = VetData::instance()->currentPetIdx();
    // QTRY_COMPARE contains a plain return, which does not compile in a function that returns a
    // pointer; the lambda gives it a void function to leave. After a time-out the page is
    // therefore still returned, with the test marked as failed.
    [&] { QTRY_COMPARE(page->loadedPet(), pet); }();
    settle();
    // Forgets the load itself, so a getHealthinfo found later stands for a reload caused by the
    // test's own action.
    m_proxy.commands.clear();
    return page;
}

// ---- health record ----

void TestHealthPages::sectionShowsBothPages()
{
    UserMain section(0, 0, nullptr);
    // Called directly with the tab's id. The page it brings up must have the tab's own type:
    // qobject_cast gives null for any other.
    section.valueChanged(UserMain::HealthTab);
    QVERIFY(qobject_cast<UserHealth *>(section.currentPage()));
    section.valueChanged(UserMain::ScheduleTab);
    QVERIFY(qobject_cast<UserTestSchedule *>(section.currentPage()));
    settle();
}

void TestHealthPages::formsHoldTheirWidgets()
{
    // Both forms are set up on bare widgets, so what is found here comes from the form alone,
    // without anything a page class adds. The lookups go by object name, which makes these names
    // part of what the forms must keep.
    QWidget healthPage;
    UserHealthForm health;
    health.setupUi(&healthPage);
    QCOMPARE(healthPage.objectName(), QString("UserHealth"));
    for (const char *name : { "userheightEdit", "userweightEdit", "beginPreMealLineEdit", "endPreMealLineEdit",
             "hypoglycemiaLineEdit", "hyperglycemiaLineEdit", "insulinTypeCombo", "insulinCombo",
             "insulinDirectinputLineEdit", "targetLabel", "label_36", "groupBox_3", "widget_41" })
        QVERIFY2(healthPage.findChild<QWidget *>(name), name);
    // These layouts come out of setupUi() empty. The buttons and radio groups are reached through
    // the page, as in saveButton() or heightUnitGroup(), and not through the form.
    for (const char *name :
        { "heightRadioLayout", "weightRadioLayout", "diagnosisCalenderLayout", "insulinRadioLayout",
            "insulinCalendarLayout", "insulinAddLayout", "insulinTextAddLayout", "saveBtnLayout", "cancelBtnLayout" }) {
        auto *layout = healthPage.findChild<QLayout *>(name);
        QVERIFY2(layout && layout->count() == 0, name);
    }
    QCOMPARE(health.insulinListLayout->count(), 1);
    // The page fills this list: insulinsAddedAndCleared finds five types in it.
    QCOMPARE(health.insulinTypeCombo->count(), 0);
    QCOMPARE(healthPage.findChild<QLabel *>("label_36")->text(), QString("*"));
    QCOMPARE(health.insulinTypeCombo->focusPolicy(), Qt::NoFocus);

    QWidget schedulePage;
    // Named before setupUi(), which has to leave an existing name alone. healthPage had none and
    // was given "UserHealth".
    schedulePage.setObjectName("kept");
    UserTestScheduleForm schedule;
    schedule.setupUi(&schedulePage);
    QCOMPARE(schedulePage.objectName(), QString("kept"));
    QStringList amPm;
    for (int i = 0; i < 5; ++i) {
        QVERIFY(schedule.hourLayouts.at(i)->objectName() == QStringLiteral("spinLayout1_1_%1").arg(i + 1));
        QCOMPARE(schedule.hourLayouts.at(i)->count(), 0);
        QCOMPARE(schedule.minuteLayouts.at(i)->count(), 0);
        // Joins the label after the time with the one before it, so "AMAM" means that both carry
        // the same half of the day. One of the pair is shown, depending on the language.
        amPm << schedule.afterTimeLabels.at(i)->text() + schedule.beforeTimeLabels.at(i)->text();
    }
    QCOMPARE(amPm, (QStringList { "AMAM", "AMAM", "AMAM", "PMPM", "PMPM" }));
    QCOMPARE(schedule.initializeLayout->count(), 0);
    auto *grid = schedulePage.findChild<QGridLayout *>("gridLayout_2");
    QVERIFY(grid);
    // Row 7 has to stay empty across the grid; itemAtPosition() gives null for a cell that nothing
    // covers.
    for (int column = 0; column < grid->columnCount(); ++column)
        QVERIFY(!grid->itemAtPosition(7, column));
    for (int row = 0; row < grid->rowCount(); ++row) {
        QLayoutItem *item = grid->itemAtPosition(row, 10);
        // Only the spans of the time header, strip and bottom edge reach column 10.
        QVERIFY(!item || row == 0 || row == 1 || row == 8);
    }
    // A picture whose resource path does not resolve gives a null pixmap, which this catches.
    QVERIFY(!schedulePage.findChild<QLabel *>("label")->pixmap(Qt::ReturnByValue).isNull());
}

void TestHealthPages::recordLoadsAndSaves_data()
{
    QTest::addColumn<QString>("unit");
    // The agent's 80, 200, 70 and 240 as the page shows them in the row's unit. One mmol/L is
    // roughly 18 mg/dL, so 200 shows as 11.1.
    QTest::addColumn<QStringList>("shownDefaults");
    QTest::addColumn<QStringList>("typed");
    // In mg/dL whatever the row's unit is: 10.0 typed in mmol/L is stored as 180.
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("mg/dL") << "mg/dL" << QStringList { "80", "200", "70", "240" }
                           << QStringList { "90", "180", "60", "250" } << QStringList { "90", "180", "60", "250" };
    // Typed again as shown, 4.4 keeps the 80 it was shown from.
    QTest::newRow("mmol/L") << "mmol/L" << QStringList { "4.4", "11.1", "3.9", "13.3" }
                            << QStringList { "4.4", "10.0", "3.9", "13.3" } << QStringList { "80", "180", "70", "240" };
}

void TestHealthPages::recordLoadsAndSaves()
{
    QFETCH(QString, unit);
    QFETCH(QStringList, shownDefaults);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, stored);
    // Set before the page is created, since the page loads and shows its targets in the unit of
    // the settings.
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), unit);
    UserHealth *page = loadedHealth();
    UserHealthForm *ui = page->form();
    const QList<QLineEdit *> targets
        = { ui->beginPreMealLineEdit, ui->endPreMealLineEdit, ui->hypoglycemiaLineEdit, ui->hyperglycemiaLineEdit };
    QStringList shown;
    for (QLineEdit *edit : targets)
        shown << edit->text();
    // Texts typed or shown go through localDecimal(), while the agent's strings keep the point:
    // the weight is typed as localDecimal("12.5") and stored as "12.5".
    QCOMPARE(shown, localDecimal(shownDefaults));
    QCOMPARE(ui->targetLabel->text(), QStringLiteral("Glucose Target(%1)").arg(unit));
    QVERIFY(!page->saveButton()->isEnabled());
    // isChecked(true) asks for the first radio of a group. That is NO in this one and the metric
    // unit in the height and weight groups.
    QVERIFY(page->insulinGroup()->isChecked(true));

    type(ui->userheightEdit, "55");
    type(ui->userweightEdit, localDecimal("12.5"));
    for (int i = 0; i < 4; ++i)
        type(targets[i], localDecimal(typed[i]));
    QVERIFY(page->saveButton()->isEnabled());
    snapshot(page, QStringLiteral("record_") + QString(unit).remove('/'));
    // The wave between the two target edits keeps clear of both.
    auto *wave = page->findChild<QLabel *>(QStringLiteral("label_42"));
    QVERIFY(wave);
    // The picture sits in the middle of its label, so its left edge is the label's plus half the
    // spare width: a picture of 20 in a label of 50 starts 15 pixels in. mapTo() brings the three
    // widgets into the page's coordinates, where the gaps can be subtracted.
    const int markWidth = QPixmap(QStringLiteral(":/images/common/icon/wave.png")).width();
    const int markLeft = wave->mapTo(page, QPoint((wave->width() - markWidth) / 2, 0)).x();
    const int beginRight = ui->beginPreMealLineEdit->mapTo(page, ui->beginPreMealLineEdit->rect().topRight()).x();
    const int endLeft = ui->endPreMealLineEdit->mapTo(page, QPoint(0, 0)).x();
    QVERIFY2(markLeft - beginRight >= 3, "the wave touches the lower target");
    QVERIFY2(endLeft - (markLeft + markWidth) >= 3, "the wave touches the upper target");
    click(page->saveButton());
    settle();

    const QList<QJsonObject> saves = sent("setHealthinfo");
    QCOMPARE(saves.size(), 1);
    // The targets are sent in the user's unit with that unit beside them; the figures read back
    // further down are in mg/dL.
    QCOMPARE(saves[0].value("glucose_unit").toString(), unit);
    QCOMPARE(saves[0].value("pet_idx").toString(), m_pets[0]);
    // init() stored an empty height unit, so cm is what the page falls back on.
    QCOMPARE(saves[0].value("height_unit").toString(), QString("cm"));
    QCOMPARE(saves[0].value("is_insulin").toString(), QString("N"));
    // The diagnosis date was never picked: it stays empty though the calendar shows today.
    QCOMPARE(saves[0].value("time_of_diagnosis").toString(), QString());
    const QJsonObject health = storedHealth(m_pets[0]);
    QCOMPARE(health.value("height").toString(), QString("55"));
    QCOMPARE(health.value("weight").toString(), QString("12.5"));
    QCOMPARE((QStringList { health.value("begin_propose").toString(), health.value("end_propose").toString(),
                 health.value("hypoglycemia").toString(), health.value("hyperglycemia").toString() }),
        stored);
    // The save reloads the record as the agent holds it, in the user's unit.
    QCOMPARE(sent("getHealthinfo").size(), 1);
    // The reloaded figure has gone to the agent and back: in the mmol/L row 10.0 became 180 and
    // shows as 10.0 again.
    QCOMPARE(ui->endPreMealLineEdit->text(), localDecimal(typed[1]));
    QCOMPARE(ui->userweightEdit->text(), localDecimal("12.5"));
    QVERIFY(!page->saveButton()->isEnabled());
}

void TestHealthPages::untouchedTargetsStayAsStored_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("typedBegin"); // empty: only the weight changes
    // The four targets in mg/dL after the save. 4.4 converts to about 79.2, so sending back the
    // figure on show would turn a stored 80 into 79.
    QTest::addColumn<QStringList>("after");
    // In mmol/L 79 and 80 both show as 4.4, 100 and 101 as 5.6, 61 and 62 as 3.4.
    QTest::newRow("80 shown as 4.4") << QStringList { "80", "200", "70", "240" } << ""
                                     << QStringList { "80", "200", "70", "240" };
    // Here the rounding errors go opposite ways: 100 shows as 5.6, which converts to 101, and 62
    // shows as 3.4, which converts to 61.
    QTest::newRow("100 and 62") << QStringList { "100", "250", "62", "290" } << ""
                                << QStringList { "100", "250", "62", "290" };
    // A typed target is converted as before; the others stay.
    QTest::newRow("begin typed") << QStringList { "80", "200", "62", "240" } << "5.6"
                                 << QStringList { "101", "200", "62", "240" };
    // Typed again as the number shown, it stays as stored.
    QTest::newRow("begin retyped") << QStringList { "80", "200", "62", "240" } << "4.4"
                                   << QStringList { "80", "200", "62", "240" };
}

// In mmol/L a save that leaves a target alone stores it as it was.
void TestHealthPages::untouchedTargetsStayAsStored()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, typedBegin);
    QFETCH(QStringList, after);
    const char *keys[] = { "begin_propose", "end_propose", "hypoglycemia", "hyperglycemia" };
    QJsonObject targets { { "pet_idx", m_pets[0] }, { "glucose_unit", "mg/dL" } };
    for (int i = 0; i < 4; ++i)
        targets.insert(QLatin1String(keys[i]), stored[i]);
    // An empty code means that the agent took the record. Had it been refused, the test would run
    // against the targets from init() instead of the row's.
    QCOMPARE(AgentProcess::code(agent("setHealthinfo", targets)), QString());
    // Switched after the targets were stored in mg/dL, so the page has to convert them for
    // display.
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mmol/L"));
    UserHealth *page = loadedHealth();
    UserHealthForm *ui = page->form();
    // Save stays off until something changes, so the weight is edited to allow a save that leaves
    // the targets alone.
    type(ui->userweightEdit, localDecimal("4.5"));
    if (!typedBegin.isEmpty())
        type(ui->beginPreMealLineEdit, localDecimal(typedBegin));
    click(page->saveButton());
    settle();
    QCOMPARE(sent("setHealthinfo").size(), 1);
    QStringList kept;
    const QJsonObject health = storedHealth(m_pets[0]);
    for (const char *key : keys)
        kept << health.value(QLatin1String(key)).toString();
    QCOMPARE(kept, after);
    QCOMPARE(health.value("weight").toString(), QStringLiteral("4.5"));

    // Saved again untouched after the reload: still the same.
    type(ui->userweightEdit, localDecimal("4.6"));
    // The page now works from the record it reloaded after the first save, so this shows that the
    // reload kept the exact figures and not just the rounded ones on show.
    click(page->saveButton());
    settle();
    kept.clear();
    for (const char *key : keys)
        kept << storedHealth(m_pets[0]).value(QLatin1String(key)).toString();
    QCOMPARE(kept, after);
}

void TestHealthPages::typedMmolTargetsSurviveUnitChanges_data()
{
    QTest::addColumn<QStringList>("typed");
    // The typed figures rounded to whole mg/dL: 6.6 is about 118.9 and becomes 119, which shows as
    // 6.6 again.
    QTest::addColumn<QStringList>("inMgdl");
    QTest::newRow("reported") << QStringList { "6.6", "11.1", "3.3", "12.1" }
                              << QStringList { "119", "200", "59", "218" };
    // The ends of the range show that the factor is a little more than 18: at exactly 18, 33.3
    // would give 599.4 and be stored as 599, not 600.
    QTest::newRow("range ends") << QStringList { "0.6", "33.2", "0.7", "33.3" }
                                << QStringList { "11", "598", "13", "600" };
    QTest::newRow("upper figures") << QStringList { "19.2", "24.7", "7.1", "31.8" }
                                   << QStringList { "346", "445", "128", "573" };
}

// Targets typed in mmol/L, then shown in mg/dL and in mmol/L again and saved
// untouched: the agent keeps the figures typed.
void TestHealthPages::typedMmolTargetsSurviveUnitChanges()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, inMgdl);
    const char *keys[] = { "begin_propose", "end_propose", "hypoglycemia", "hyperglycemia" };
    // Reads the four targets from the agent in the given unit. They come in the order of keys,
    // which is the order of the edits in shownTargets and of the figures in each data row.
    const auto storedIn = [this, &keys](const QString &unit) {
        QStringList texts;
        const QJsonObject health = storedHealth(m_pets[0], unit);
        for (const char *key : keys)
            texts << health.value(QLatin1String(key)).toString();
        return texts;
    };
    const auto shownTargets = [](UserHealthForm *ui) {
        return QStringList { ui->beginPreMealLineEdit->text(), ui->endPreMealLineEdit->text(),
            ui->hypoglycemiaLineEdit->text(), ui->hyperglycemiaLineEdit->text() };
    };
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mmol/L"));
    UserHealth *page = loadedHealth();
    UserHealthForm *ui = page->form();
    const QList<QLineEdit *> targets
        = { ui->beginPreMealLineEdit, ui->endPreMealLineEdit, ui->hypoglycemiaLineEdit, ui->hyperglycemiaLineEdit };
    for (int i = 0; i < 4; ++i)
        type(targets[i], localDecimal(typed[i]));
    click(page->saveButton());
    settle();
    QCOMPARE(storedIn(QStringLiteral("mg/dL")), inMgdl);
    QCOMPARE(storedIn(QStringLiteral("mmol/L")), typed);

    // A figure that moved by one rounding step would start the second round from the wrong value,
    // so the second pass shows any drift that adds up.
    for (int round = 0; round < 2; ++round) {
        Settings::instance()->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL"));
        // This load deletes the page shown before, and ui with it. From here on the form is
        // fetched from the new page each time.
        QCOMPARE(shownTargets(loadedHealth()->form()), inMgdl);
        Settings::instance()->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mmol/L"));
        page = loadedHealth();
        QCOMPARE(shownTargets(page->form()), localDecimal(typed));
        // The weight only makes the record count as changed; the targets are not touched.
        type(page->form()->userweightEdit, localDecimal(round ? "4.6" : "4.5"));
        click(page->saveButton());
        settle();
        // One save per round, because loaded() clears the recorded commands.
        QCOMPARE(sent("setHealthinfo").size(), 1);
        QCOMPARE(storedIn(QStringLiteral("mmol/L")), typed);
        QCOMPARE(storedIn(QStringLiteral("mg/dL")), inMgdl);
    }
}

void TestHealthPages::bodyUnitsConvert()
{
    UserHealth *page = loadedHealth();
    UserHealthForm *ui = page->form();
    type(ui->userheightEdit, "170");
    type(ui->userweightEdit, "10");
    // The two unit groups move together: choosing feet also turns the weight into pounds. 170 /
    // 30.48 gives 5.58, and 10 kg is 22.0 lbs.
    click(page->heightUnitGroup()->radio(2));
    QCOMPARE(ui->userheightEdit->text(), localDecimal("5.58"));
    QCOMPARE(ui->userweightEdit->text(), localDecimal("22.0"));
    QVERIFY(page->weightUnitGroup()->isChecked(false));
    // The weight group's metric radio converts both back.
    click(page->weightUnitGroup()->radio(1));
    // Converted from the figure on show and not from the 170 typed first: 5.58 * 30.48 = 170.08,
    // shown as 170.1.
    QCOMPARE(ui->userheightEdit->text(), localDecimal("170.1"));
    QCOMPARE(ui->userweightEdit->text(), localDecimal("10.0"));
    QVERIFY(page->heightUnitGroup()->isChecked(true));
    click(page->heightUnitGroup()->radio(2));
    click(page->saveButton());
    settle();
    const QJsonObject health = storedHealth(m_pets[0]);
    // Stored in the unit chosen, without a conversion back to centimetres.
    QCOMPARE(health.value("height").toString(), QString("5.58"));
    QCOMPARE(health.value("height_unit").toString(), QString("ft"));
    QCOMPARE(health.value("weight_unit").toString(), QString("lbs"));
    QVERIFY(page->heightUnitGroup()->isChecked(false));

    // A stored record of feet and kilograms shows its weight in pounds.
    agent("setHealthinfo", { { "pet_idx", m_pets[0] }, { "weight", "10" }, { "weight_unit", "kg" } });
    choosePet(0);
    // The command above sent the weight and its unit alone, so the height is still stored in feet.
    // The page shows the two units as a pair, and the 10 kg appears as 22.0 with the second radio
    // checked.
    QTRY_COMPARE(ui->userweightEdit->text(), localDecimal("22.0"));
    QVERIFY(page->weightUnitGroup()->isChecked(false));
}

void TestHealthPages::targetsAreChecked_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("message");
    // What the fields hold after the refusal. The offending one is emptied and the others keep
    // their text.
    QTest::addColumn<QStringList>("left");
    // Equal counts as wrong: the lower target must be below the upper one. The upper field is the
    // one that is emptied.
    QTest::newRow("begin equals end") << QStringList { "100", "100", "70", "240" }
                                      << "Too large value is entered. Please enter a smaller one."
                                      << QStringList { "100", "", "70", "240" };
    QTest::newRow("hypo equals hyper") << QStringList { "80", "200", "70", "70" }
                                       << "Too large value is entered. Please enter a smaller one."
                                       << QStringList { "80", "200", "70", "" };
    // The first field breaks the range of 10 to 600, so it is cleared itself, unlike in the rows
    // above.
    QTest::newRow("below the limit") << QStringList { "5", "200", "70", "240" }
                                     << "Glucose value range should be 10 to 600 mg/dL."
                                     << QStringList { "", "200", "70", "240" };
    // Two things are wrong here, a 5 below the range and a missing target. The missing one is
    // reported, and the 5 stays in its field.
    QTest::newRow("empty wins") << QStringList { "5", "200", "", "240" } << "Please enter all glucose targets."
                                << QStringList { "5", "200", "", "240" };
}

void TestHealthPages::targetsAreChecked()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, message);
    QFETCH(QStringList, left);
    UserHealth *page = loadedHealth();
    UserHealthForm *ui = page->form();
    const QList<QLineEdit *> targets
        = { ui->beginPreMealLineEdit, ui->endPreMealLineEdit, ui->hypoglycemiaLineEdit, ui->hyperglycemiaLineEdit };
    for (int i = 0; i < 4; ++i)
        type(targets[i], typed[i]);
    click(page->saveButton());
    settle();
    QCOMPARE(lastBalloonText(), message);
    QStringList shown;
    for (QLineEdit *edit : targets)
        shown << edit->text();
    QCOMPARE(shown, left);
    // The check comes before anything is sent, so the agent still has the 200 that init() stored.
    QVERIFY(sent("setHealthinfo").isEmpty());
    QCOMPARE(storedHealth(m_pets[0]).value("end_propose").toString(), QString("200"));
}

void TestHealthPages::insulinsAddedAndCleared()
{
    UserHealth *page = loadedHealth();
    UserHealthForm *ui = page->form();
    // A record without insulin starts on NO, where adding is turned off; the second radio, YES,
    // turns it on.
    QVERIFY(!page->insulinAddButton()->isEnabled());
    click(page->insulinGroup()->radio(2));
    QCOMPARE(ui->insulinTypeCombo->count(), 5);
    QCOMPARE(ui->insulinCombo->itemText(0), QString("Novolog"));
    // The type decides which names the second list offers: the first type starts with Novolog and
    // this one with Lantus.
    ui->insulinTypeCombo->setCurrentIndex(2);
    QCOMPARE(ui->insulinCombo->currentText(), QString("Lantus"));
    click(page->insulinAddButton());
    click(page->insulinAddButton()); // the same name again adds nothing
    QCOMPARE(page->insulinNames(), QStringList { "Lantus" });

    // The text is split at each bar and trimmed. "lantus" differs from "Lantus" in case and counts
    // as a new name. With Lantus already listed, the names up to D make five, which is the limit,
    // so E is refused with a message.
    type(ui->insulinDirectinputLineEdit, "lantus | Caninsulin|ABCDEFGHIJKLMNOPQRSTUVWXY|D|E");
    click(page->insulinTextAddButton());
    QCOMPARE(
        page->insulinNames(), (QStringList { "Lantus", "lantus", "Caninsulin", "ABCDEFGHIJKLMNOPQRSTUVWXY", "D" }));
    QCOMPARE(lastBalloonText(), QString("No more item can be added."));
    // Emptied because some of the names were taken. Further down, "F" stays in the field, since
    // nothing of it could be added.
    QCOMPARE(ui->insulinDirectinputLineEdit->text(), QString());
    // The name has 25 letters; the label shows the first 20 and three dots, and the tool tip keeps
    // the whole name.
    QCOMPARE(page->insulinLabels().at(3)->text(), QString("ABCDEFGHIJKLMNOPQRST..."));
    QCOMPARE(page->insulinLabels().at(3)->toolTip(), QString("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    // The next refusal has the same text, so the old message has to go before it can count as
    // evidence.
    qDeleteAll(UIBalloonAlertView::balloons());
    type(ui->insulinDirectinputLineEdit, "F");
    click(page->insulinTextAddButton());
    QCOMPARE(lastBalloonText(), QString("No more item can be added."));
    QCOMPARE(ui->insulinDirectinputLineEdit->text(), QString("F"));
    // The limit holds for the list button as well: the count stays at five.
    click(page->insulinAddButton());
    QCOMPARE(page->insulinNames().size(), 5);

    // Removing the middle one keeps the others in order.
    click(page->deleteButtons().at(1));
    QCOMPARE(page->insulinNames(), (QStringList { "Lantus", "Caninsulin", "ABCDEFGHIJKLMNOPQRSTUVWXY", "D" }));
    QTRY_VERIFY(page->insulinLabels().at(0)->isVisible());
    snapshot(page, QStringLiteral("insulins"));
    click(page->saveButton());
    settle();
    QJsonObject health = storedHealth(m_pets[0]);
    QCOMPARE(health.value("is_insulin").toString(), QString("Y"));
    // Joined with bars in the order of the list. The long name is stored whole, not as its label
    // shortens it.
    QCOMPARE(health.value("insulins").toString(), QString("Lantus|Caninsulin|ABCDEFGHIJKLMNOPQRSTUVWXY|D"));
    QCOMPARE(page->insulinNames().size(), 4);
    // The save reloads the record, so this also checks that the labels are rebuilt and not added
    // to the old ones.
    QCOMPARE(page->insulinLabels().size(), 4);

    // NO, then save: the list goes from the record.
    click(page->insulinGroup()->radio(1));
    // Choosing NO turns adding off; the list leaves the record with the save that follows.
    QVERIFY(!page->insulinAddButton()->isEnabled());
    click(page->saveButton());
    settle();
    health = storedHealth(m_pets[0]);
    QCOMPARE(health.value("is_insulin").toString(), QString("N"));
    QCOMPARE(health.value("insulins").toString(), QString());
    QVERIFY(page->insulinNames().isEmpty());
}

void TestHealthPages::editsFilterExponents_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Whether Save comes on. A text from which a character had to be removed is put right but does
    // not count as a change.
    QTest::addColumn<bool>("changed");
    QTest::newRow("height plain") << "userheightEdit"
                                  << "12"
                                  << "12" << true;
    QTest::newRow("height exponent") << "userheightEdit"
                                     << "1e2"
                                     << "12" << false;
    QTest::newRow("weight plus") << "userweightEdit"
                                 << "+3"
                                 << "3" << false;
    QTest::newRow("target exponent") << "endPreMealLineEdit"
                                     << "1E2"
                                     << "12" << false;
    QTest::newRow("target plain") << "hypoglycemiaLineEdit"
                                  << "65"
                                  << "65" << true;
}

void TestHealthPages::editsFilterExponents()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, changed);
    UserHealth *page = loadedHealth();
    auto *field = page->findChild<QLineEdit *>(edit);
    QVERIFY(field);
    // As a paste would bring it past the validator.
    field->setText(typed);
    // setText() skips the validator and does not emit textEdited, so the signal is sent by its
    // name to run the page's filter. invokeMethod() returns false if no such signal with a QString
    // exists, and the check catches that.
    QVERIFY(QMetaObject::invokeMethod(field, "textEdited", Q_ARG(QString, typed)));
    QCOMPARE(field->text(), shown);
    QCOMPARE(page->saveButton()->isEnabled(), changed);
}

void TestHealthPages::pressesMarkChanged()
{
    UserHealth *page = loadedHealth();
    // The checked radio converts nothing but the record counts as changed.
    click(page->heightUnitGroup()->radio(1));
    QVERIFY(page->heightUnitGroup()->isChecked(true));
    QVERIFY(page->saveButton()->isEnabled());
    click(page->cancelButton());
    // Cancel drops the change and goes back to the stored record; Save must be off once that
    // record is in.
    QTRY_VERIFY(!page->loadedPet().isEmpty());
    QVERIFY(!page->saveButton()->isEnabled());
    // setText() emits no textEdited, so here the change has to be noticed without the signal that
    // editsFilterExponents sends by hand.
    page->form()->userheightEdit->setText("150");
    page->form()->userheightEdit->selectAll();
    QVERIFY(page->saveButton()->isEnabled());
}

void TestHealthPages::storedInsulinsWithoutInsulin()
{
    // The record says N and yet holds insulins and a starting date, with an empty name between two
    // bars.
    agent("setHealthinfo",
        { { "pet_idx", m_pets[0] }, { "is_insulin", "N" }, { "insulins", "Vetsulin||Lantus" },
            { "insulin_starting_period", "2024-03-01" } });
    UserHealth *page = loadedHealth();
    // The empty part gives no entry. The names are shown although the record says N: they can be
    // removed, while adding stays off.
    QCOMPARE(page->insulinNames(), (QStringList { "Vetsulin", "Lantus" }));
    QVERIFY(page->deleteButtons().at(0)->isEnabled());
    QVERIFY(!page->form()->insulinTypeCombo->isEnabled());
    QVERIFY(!page->insulinTextAddButton()->isEnabled());
    QCOMPARE(page->insulinCalendar()->date(), QDate(2024, 3, 1));
    // An unrelated change, just to turn Save on.
    type(page->form()->userweightEdit, "9");
    click(page->saveButton());
    settle();
    // A save with NO on sends the list and the starting date empty, whatever the page was showing
    // for them.
    QCOMPARE(sent("setHealthinfo").at(0).value("insulins").toString(), QString());
    QCOMPARE(sent("setHealthinfo").at(0).value("insulin_starting_period").toString(), QString());
    QCOMPARE(storedHealth(m_pets[0]).value("insulins").toString(), QString());
}

// Insulin names are the user's text: markup in them shows as typed.
void TestHealthPages::insulinNamesShowAsText()
{
    // Neither name contains a bar, which would split it in two when the record is read.
    const QString bold = QStringLiteral("Humulin <b>70/30</b>");
    const QString picture = QStringLiteral("<img src=\"file:///etc/hostname\">");
    agent("setHealthinfo",
        { { "pet_idx", m_pets[0] }, { "is_insulin", "Y" }, { "insulins", bold + QLatin1Char('|') + picture } });
    UserHealth *page = loadedHealth();
    QCOMPARE(page->insulinNames(), (QStringList { bold, picture }));
    QCOMPARE(ShownText::markupLabels(page), QStringList());
    // Tool tips are checked apart from the labels, because Qt by itself shows a tool tip as rich
    // text when its text looks like markup.
    QCOMPARE(ShownText::toolTip(page->insulinLabels().at(0)->toolTip()), bold);
    QCOMPARE(ShownText::toolTip(page->insulinLabels().at(1)->toolTip()), picture);
    snapshot(page, QStringLiteral("insulin_names_as_text"));
}

void TestHealthPages::failedSaveKeepsEdits_data()
{
    // The code the proxy answers the save with; an empty one stands for no answer at all.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("uhi70") << "uhi70"
                           << "Failed to save a healthinfo.";
    QTest::newRow("uhi71") << "uhi71"
                           << "Failed to save a healthinfo.";
    // Held past the bound: the save may still be stored, so it is not called failed.
    QTest::newRow("no reply") << ""
                              << "The data service has not answered yet. Your change may still be stored: please "
                                 "check before you enter it again.";
}

void TestHealthPages::failedSaveKeepsEdits()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    UserHealth *page = loadedHealth();
    UserHealthForm *ui = page->form();
    type(ui->userweightEdit, "33");
    if (code.isEmpty()) {
        // The agent takes the request and never answers.
        m_proxy.holding = true;
        // Makes the wait for the missing answer short. It is changed after the load, which ran
        // with the normal limit.
        SLObject::setTransferTimeout(300);
    } else {
        // An empty array lets a command pass to the agent. Only setHealthinfo gets the made-up
        // code, and the agent's record stays without the weight.
        m_proxy.replyOverride = [code](const QJsonObject &command) {
            if (command.value("cmd").toString() != QLatin1String("setHealthinfo"))
                return QByteArray();
            return QStringLiteral(R"({"return":{"code":"%1"}})").arg(code).toUtf8();
        };
    }
    click(page->saveButton());
    QTRY_COMPARE(lastBalloonText(), message);
    SLObject::setTransferTimeout(m_appTimeoutMs);
    settle();
    // The typed weight must survive, with Save still on for another try. A reload would put the
    // stored empty weight in its place, which is why no getHealthinfo may follow.
    QCOMPARE(ui->userweightEdit->text(), QString("33"));
    QVERIFY(page->saveButton()->isEnabled());
    QVERIFY(sent("getHealthinfo").isEmpty());
    QCOMPARE(storedHealth(m_pets[0]).value("weight").toString(), QString());
}

void TestHealthPages::recordThatDidNotLoadIsClosed_data()
{
    QTest::addColumn<bool>("schedule");
    QTest::addColumn<QByteArray>("answer"); // empty: the line breaks after the request
    QTest::addColumn<QString>("message");
    const QByteArray dbError = R"({"return":{"code":"db001"}})";
    // A load changes nothing: its broken line is no change that may be stored.
    const QString noResponse = QStringLiteral("No response from server.");
    // Built from the path in the settings, because the message names the database file in the
    // platform's own notation and its place depends on the run.
    const QString notOpened = QStringLiteral("Kanoro cannot open its database %1 and left it as it is. Check the disk "
                                             "and the file (the log kanoro_agent.log beside it says why), then start "
                                             "Kanoro again.")
                                  .arg(QDir::toNativeSeparators(Settings::instance()->databaseFilePath));
    QTest::newRow("health, database error") << false << dbError << notOpened;
    QTest::newRow("health, line broke") << false << QByteArray() << noResponse;
    QTest::newRow("schedule, database error") << true << dbError << notOpened;
    QTest::newRow("schedule, line broke") << true << QByteArray() << noResponse;
}

// A record that did not come is not shown as one: the page is closed, says
// why, and offers no save that could store it over the real record.
void TestHealthPages::recordThatDidNotLoadIsClosed()
{
    QFETCH(bool, schedule);
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    const QString load = schedule ? QStringLiteral("getTestschedule") : QStringLiteral("getHealthinfo");
    // Both hooks pick out the load command by name, so the page's other commands still reach the
    // agent.
    if (answer.isEmpty())
        m_proxy.dropIf = [load](const QJsonObject &command) { return command.value("cmd").toString() == load; };
    else
        m_proxy.replyOverride = [load, answer](const QJsonObject &command) {
            return command.value("cmd").toString() == load ? answer : QByteArray();
        };
    // Created before the page, so that it is already listening when the load fails. The check
    // looks for the message among those logged, since others may come too.
    BalloonLog log;
    UiRecordNotice *notice = nullptr;
    if (schedule) {
        auto *page = new UserTestSchedule(nullptr);
        show(page);
        QTRY_VERIFY(log.messages().contains(message));
        settle();
        QVERIFY(page->loadedPet().isEmpty());
        // The schedule page is checked control by control, the health page further down as a
        // whole.
        QVERIFY(!page->hourBoxes().at(0)->upButton()->isEnabled());
        QVERIFY(!page->saveButton()->isEnabled());
        QVERIFY(!page->initButton()->isEnabled());
        notice = page->recordNotice();
    } else {
        auto *page = new UserHealth(nullptr);
        show(page);
        QTRY_VERIFY(log.messages().contains(message));
        settle();
        QVERIFY(page->loadedPet().isEmpty());
        QVERIFY(!page->isEnabled());
        QVERIFY(!page->saveButton()->isEnabled());
        notice = page->recordNotice();
    }
    QVERIFY(notice->isVisible());
    // The save command must not have gone out: it would have stored a page that was never filled.
    QVERIFY(sent(schedule ? "setTestschedule" : "setHealthinfo").isEmpty());
    // Lifted before the next pet is chosen, or its load would fail in the same way.
    m_proxy.dropIf = nullptr;
    m_proxy.replyOverride = nullptr;

    // The next pet's record loads and opens the page again.
    choosePet(1);
    // The page pointers from the branches above are out of scope. m_page still owns the page, and
    // the schedule flag tells which type the cast may assume.
    if (schedule)
        QTRY_COMPARE(static_cast<UserTestSchedule *>(m_page.get())->loadedPet(), m_pets[1]);
    else
        QTRY_COMPARE(static_cast<UserHealth *>(m_page.get())->loadedPet(), m_pets[1]);
    QVERIFY(!notice->isVisible());
    QVERIFY(m_page->isEnabled());
}

void TestHealthPages::healthPetSwitchDuringLoad()
{
    // A different weight for each pet makes the figure on show tell whose record it is.
    agent("setHealthinfo", { { "pet_idx", m_pets[0] }, { "weight", "11" } });
    agent("setHealthinfo", { { "pet_idx", m_pets[1] }, { "weight", "22" } });
    // Set before the page exists, because the page asks for its record without a further prompt.
    m_proxy.holding = true;
    auto *page = new UserHealth(nullptr);
    show(page);
    QTRY_COMPARE(m_proxy.requests.size(), 1);
    choosePet(1);
    QTRY_COMPARE(m_proxy.requests.size(), 2);
    // Typing while the new pet's record is on its way enables nothing.
    type(page->form()->userweightEdit, "5");
    QVERIFY(!page->saveButton()->isEnabled());
    // The second request, for the new pet, is answered first, and the first pet's reply comes in
    // after it. That late reply must not replace the record already shown.
    answerHeld({ 1, 0 });
    settle();
    QCOMPARE(page->loadedPet(), m_pets[1]);
    QCOMPARE(page->record().pet_idx, m_pets[1]);
    // The record's 22 has replaced the 5 typed while it was on its way.
    QCOMPARE(page->form()->userweightEdit->text(), QString("22"));
    QVERIFY(!page->saveButton()->isEnabled());

    // The other way round: the late reply is the current pet's own.
    m_proxy.requests.clear();
    choosePet(0);
    // Nothing of the other pet stays on show while this one's record is on its way.
    QCOMPARE(page->form()->userweightEdit->text(), QString());
    choosePet(1);
    QTRY_COMPARE(m_proxy.requests.size(), 2);
    answerHeld({ 1, 0 });
    settle();
    QCOMPARE(page->loadedPet(), m_pets[1]);
    QCOMPARE(page->form()->userweightEdit->text(), QString("22"));
    // The save needs an answer, so replies are let through from here on.
    m_proxy.holding = false;
    type(page->form()->userweightEdit, "23");
    click(page->saveButton());
    settle();
    QCOMPARE(sent("setHealthinfo").last().value("pet_idx").toString(), m_pets[1]);
    // The save went to the pet on show; the first pet keeps its 11.
    QCOMPARE(storedHealth(m_pets[0]).value("weight").toString(), QString("11"));
    QCOMPARE(storedHealth(m_pets[1]).value("weight").toString(), QString("23"));
}

// ---- test schedule ----

void TestHealthPages::scheduleSteppedAndSaved()
{
    // Chosen to reach the edges: noon for the change from AM to PM, 11:30 close to the slot after
    // it, and 23:30 one step from midnight.
    agent("setTestschedule",
        { { "idx", "" }, { "pet_idx", m_pets[0] }, { "before_breakfast_work", "07:05" },
            { "before_lunch_work", "11:30" }, { "before_dinner_work", "12:00" }, { "night_work", "21:00" },
            { "sleep_work", "23:30" } });
    UserTestSchedule *page = loadedSchedule();
    UserTestScheduleForm *ui = page->form();
    // The boxes show two digits on a twelve-hour clock, so 23:30 has 11 in its hour box and the
    // label beside it tells the half of the day.
    QCOMPARE(page->hourBoxes().at(0)->valueText(), QString("07"));
    QCOMPARE(page->minuteBoxes().at(0)->valueText(), QString("05"));
    QCOMPARE(ui->afterTimeLabels.at(2)->text(), QString("PM"));
    QCOMPARE(page->hourBoxes().at(4)->valueText(), QString("11"));
    QVERIFY(!page->saveButton()->isEnabled());
    QVERIFY(ui->afterTimeLabels.at(0)->isVisible());
    QVERIFY(!ui->beforeTimeLabels.at(0)->isVisible());

    // Next to its neighbour the hour refuses; the minutes go on to 11:50.
    click(page->hourBoxes().at(1)->upButton());
    QCOMPARE(page->hourBoxes().at(1)->valueText(), QString("11"));
    QVERIFY(!page->saveButton()->isEnabled());
    // Minutes step by 10: 11:30, 11:40, 11:50. The third press would reach 12:00, the time of the
    // next slot, and is refused.
    click(page->minuteBoxes().at(1)->upButton());
    click(page->minuteBoxes().at(1)->upButton());
    click(page->minuteBoxes().at(1)->upButton());
    QCOMPARE(page->minuteBoxes().at(1)->valueText(), QString("50"));
    // Minutes since midnight, here 710, whatever the twelve-hour boxes show.
    QCOMPARE(page->slotMinutes()[1], 11 * 60 + 50);
    // The night slot steps over midnight; the afternoon one into the evening.
    click(page->hourBoxes().at(4)->upButton());
    QCOMPARE(page->hourBoxes().at(4)->valueText(), QString("00"));
    QCOMPARE(ui->afterTimeLabels.at(4)->text(), QString("AM"));
    // Three hours on from 12:00 is 15:00, still before the 21:00 slot; the box shows 03.
    for (int i = 0; i < 3; ++i)
        click(page->hourBoxes().at(2)->upButton());
    QCOMPARE(page->hourBoxes().at(2)->valueText(), QString("03"));
    QVERIFY(page->saveButton()->isEnabled());
    snapshot(page, QStringLiteral("schedule"));
    // The AM/PM text stands clear of the wave after it.
    for (QLabel *after : ui->afterTimeLabels) {
        // Measures where the text is drawn inside the label, because the label itself can be wider
        // than its text.
        const QRect text
            = after->fontMetrics().boundingRect(after->contentsRect(), int(after->alignment()), after->text());
        const int textRight = after->mapTo(page, text.topRight()).x();
        const int rowY = after->mapTo(page, after->rect().center()).y();
        int waveLeft = INT_MAX;
        for (QLabel *label : page->findChildren<QLabel *>()) {
            const QPoint at = label->mapTo(page, QPoint(0, 0));
            const QPixmap pixmap = label->pixmap(Qt::ReturnByValue);
            // A wave is a visible label with a picture, to the right of the text and with its
            // middle within 8 pixels of the same height. The nearest one in the row is kept.
            if (!pixmap.isNull() && label->isVisible() && at.x() > textRight
                && qAbs(label->mapTo(page, label->rect().center()).y() - rowY) < 8) {
                const int pixLeft = at.x() + (label->width() - pixmap.width()) / 2;
                waveLeft = qMin(waveLeft, pixLeft);
            }
        }
        QVERIFY2(waveLeft - textRight >= 4, qPrintable(QStringLiteral("%1 touches its wave").arg(after->text())));
    }

    click(page->saveButton());
    settle();
    QCOMPARE(sent("setTestschedule").size(), 1);
    const QJsonObject stored = storedSchedule(m_pets[0]);
    QCOMPARE(stored.value("before_breakfast_work").toString(), QString("07:05"));
    QCOMPARE(stored.value("before_lunch_work").toString(), QString("11:50"));
    QCOMPARE(stored.value("before_dinner_work").toString(), QString("15:00"));
    // One hour after 23:30, stored as a plain time of day past midnight.
    QCOMPARE(stored.value("sleep_work").toString(), QString("00:30"));
    // The save names the schedule it changes by the idx that came with the load.
    QCOMPARE(sent("setTestschedule").at(0).value("idx").toString(), stored.value("idx").toString());
    QVERIFY(!page->saveButton()->isEnabled());
}

void TestHealthPages::scheduleKeepsRingOrder()
{
    // Stores a schedule in which the last two times vary and the first three stay at 06:00, 12:00
    // and 18:00.
    const auto store = [this](const char *evening, const char *night) {
        agent("setTestschedule",
            { { "idx", "" }, { "pet_idx", m_pets[0] }, { "before_breakfast_work", "06:00" },
                { "before_lunch_work", "12:00" }, { "before_dinner_work", "18:00" }, { "night_work", evening },
                { "sleep_work", night } });
    };
    // Evening and night on either side of midnight: neither steps past the other.
    store("23:50", "00:30");
    UserTestSchedule *page = loadedSchedule();
    // Down would make the night 23:30, before the evening's 23:50; up on the evening would make it
    // 00:50, past the night's 00:30. Both presses are refused.
    click(page->hourBoxes().at(4)->downButton());
    click(page->hourBoxes().at(3)->upButton());
    // Hour and half of the day are read together, as the hour alone would not tell midnight from
    // noon. Midnight shows as 00.
    QCOMPARE(page->hourBoxes().at(4)->valueText() + page->form()->afterTimeLabels.at(4)->text(), QString("00AM"));
    QCOMPARE(page->hourBoxes().at(3)->valueText() + page->form()->afterTimeLabels.at(3)->text(), QString("11PM"));
    QCOMPARE(page->slotMinutes()[4], 30);
    QCOMPARE(page->slotMinutes()[3], 23 * 60 + 50);
    // A refused step is no change, so Save stays off.
    QVERIFY(!page->saveButton()->isEnabled());

    // Stored out of order: shown as stored, saved once it is in order again.
    store("23:50", "23:30");
    page = loadedSchedule();
    QCOMPARE(page->slotMinutes()[4], 23 * 60 + 30);
    QCOMPARE(page->minuteBoxes().at(4)->valueText(), QString("30"));
    // Moves the morning to 06:10, which turns Save on without touching the two times that are out
    // of order.
    click(page->minuteBoxes().at(0)->upButton());
    click(page->saveButton());
    settle();
    QCOMPARE(lastBalloonText(),
        QString("The test times must follow one another through the day. Please put them in order."));
    // The order is checked before sending. The page keeps the step to 06:10 and leaves Save on.
    QVERIFY(sent("setTestschedule").isEmpty());
    QCOMPARE(storedSchedule(m_pets[0]).value("before_breakfast_work").toString(), QString("06:00"));
    QVERIFY(page->saveButton()->isEnabled());
    // From 23:30 to 00:30, which is after 23:50 on the ring. The step is allowed although the slot
    // started out of place.
    click(page->hourBoxes().at(4)->upButton());
    QCOMPARE(page->slotMinutes()[4], 30);
    click(page->saveButton());
    settle();
    const QJsonObject stored = storedSchedule(m_pets[0]);
    // The step made before the refused save is stored along with the corrected night.
    QCOMPARE(stored.value("before_breakfast_work").toString(), QString("06:10"));
    QCOMPARE(stored.value("night_work").toString(), QString("23:50"));
    QCOMPARE(stored.value("sleep_work").toString(), QString("00:30"));
}

void TestHealthPages::scheduleInitialised_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("then cancel") << false;
    QTest::newRow("then save") << true;
}

void TestHealthPages::scheduleInitialised()
{
    QFETCH(bool, save);
    // Each of the five times differs from those that initialising brings, so a slot left as it was
    // could be told apart.
    agent("setTestschedule",
        { { "idx", "" }, { "pet_idx", m_pets[1] }, { "before_breakfast_work", "05:00" },
            { "before_lunch_work", "10:00" }, { "before_dinner_work", "15:00" }, { "night_work", "19:00" },
            { "sleep_work", "22:00" } });
    choosePet(1);
    // Kept for comparison: neither saving nor cancelling may give the pet another schedule.
    const QString idx = storedSchedule(m_pets[1]).value("idx").toString();
    UserTestSchedule *page = loadedSchedule();
    QCOMPARE(page->schedule().times[0], QString("05:00"));
    // Initialising is offered once something changed.
    QVERIFY(!page->initButton()->isEnabled());
    click(page->minuteBoxes().at(0)->upButton());
    click(page->initButton());
    settle();
    // Initialising brings 07:00 for the morning and 18:00 for the third slot, which shows as 06.
    // This is on the page alone: the "then cancel" row finds 05:00 still stored.
    QCOMPARE(page->schedule().times[0], QString("07:00"));
    QCOMPARE(page->hourBoxes().at(2)->valueText(), QString("06"));
    QVERIFY(page->saveButton()->isEnabled());
    click(save ? page->saveButton() : page->cancelButton());
    settle();
    const QJsonObject stored = storedSchedule(m_pets[1]);
    QCOMPARE(stored.value("idx").toString(), idx);
    QCOMPARE(stored.value("before_breakfast_work").toString(), QString(save ? "07:00" : "05:00"));
    QCOMPARE(page->schedule().times[0], QString(save ? "07:00" : "05:00"));
    QCOMPARE(page->hourBoxes().at(0)->valueText(), QString(save ? "07" : "05"));
    if (save) {
        QCOMPARE(sent("setTestschedule").at(0).value("pet_idx").toString(), m_pets[1]);
        QCOMPARE(sent("setTestschedule").at(0).value("idx").toString(), idx);
    }
}

void TestHealthPages::scheduleWaitsForItsReply()
{
    // Held before the page is created, so the page can be looked at while its first load is
    // unanswered.
    m_proxy.holding = true;
    auto *page = new UserTestSchedule(nullptr);
    show(page);
    QTRY_COMPARE(m_proxy.requests.size(), 1);
    // With no record yet there is nothing to save, cancel or initialise, and a step would start
    // from times that are not the pet's.
    for (UiHIconTextButton *button : { page->initButton(), page->saveButton(), page->cancelButton() })
        QVERIFY(!button->isEnabled());
    for (UiSpinbox *box : page->hourBoxes() + page->minuteBoxes())
        QVERIFY(!box->upButton()->isEnabled());
    answerHeld({ 0 });
    QTRY_COMPARE(page->loadedPet(), m_pets[0]);
    QVERIFY(page->hourBoxes().at(0)->upButton()->isEnabled());
    // The reply opens the boxes, but loading is no change, so Save waits for a first step.
    QVERIFY(!page->saveButton()->isEnabled());
}

// Another program, a viewer, keeps the database open past the agent's wait:
// the save is refused, and the times stay as stepped with Save on, so the
// retry the message asks for stores them once that program is closed. Its
// message then goes, for it is no longer true.
void TestHealthPages::scheduleSavedAgainAfterRefusal()
{
    UserTestSchedule *page = loadedSchedule();
    click(page->hourBoxes().at(0)->upButton());
    QCOMPARE(page->hourBoxes().at(0)->valueText(), QString("08"));
    LockHolder viewer;
    // The test means nothing unless the database is really held, so getting hold of it is checked.
    QVERIFY(viewer.holdReading(m_agent.dbPath()));
    click(page->saveButton());
    // Looked up by its key, so the comparison follows the translation that is installed.
    const QString busy = QCoreApplication::translate("PopupHandler", "POPUPHANDLER_DATABASE_BUSY_POPUP");
    // The agent waits for the database before it refuses, so this takes the longer time-out.
    QTRY_COMPARE_WITH_TIMEOUT(lastBalloonText(), busy, AgentProcess::appAnswerMs());
    // A QPointer becomes null when the balloon is deleted. The last check accepts that, or a
    // balloon that still exists but is no longer listed.
    QPointer<UIBalloonAlertView> refusal = UIBalloonAlertView::balloons().last();
    settle();
    QCOMPARE(storedSchedule(m_pets[0]).value("before_breakfast_work").toString(), QString("07:00"));
    QCOMPARE(page->hourBoxes().at(0)->valueText(), QString("08"));
    QVERIFY(page->saveButton()->isEnabled());
    QVERIFY(page->cancelButton()->isEnabled());

    viewer.release();
    click(page->saveButton());
    settle();
    // The refused save and the one that went through.
    QCOMPARE(sent("setTestschedule").size(), 2);
    QCOMPARE(storedSchedule(m_pets[0]).value("before_breakfast_work").toString(), QString("08:00"));
    QVERIFY(!page->saveButton()->isEnabled());
    QVERIFY(refusal.isNull() || !UIBalloonAlertView::balloons().contains(refusal.data()));
}

void TestHealthPages::schedulePetSwitchDuringLoad()
{
    agent("setTestschedule",
        { { "idx", "" }, { "pet_idx", m_pets[1] }, { "before_breakfast_work", "08:00" },
            { "before_lunch_work", "12:00" }, { "before_dinner_work", "18:00" }, { "night_work", "21:00" },
            { "sleep_work", "23:00" } });
    // The first pet's whole schedule, compared at the end to show that nothing in it was touched.
    const QJsonObject before0 = storedSchedule(m_pets[0]);
    m_proxy.holding = true;
    auto *page = new UserTestSchedule(nullptr);
    show(page);
    QTRY_COMPARE(m_proxy.requests.size(), 1);
    choosePet(1);
    QTRY_COMPARE(m_proxy.requests.size(), 2);
    // The second pet's reply comes first and the first pet's after it; the late one must be
    // ignored.
    answerHeld({ 1, 0 });
    settle();
    QCOMPARE(page->loadedPet(), m_pets[1]);
    QCOMPARE(page->schedule().pet_idx, m_pets[1]);
    QCOMPARE(page->hourBoxes().at(0)->valueText(), QString("08"));
    m_proxy.holding = false;
    click(page->hourBoxes().at(0)->downButton());
    click(page->saveButton());
    settle();
    // Both the pet and the idx must be the second pet's. An idx kept from the first pet would
    // point the save at the wrong schedule.
    const QJsonObject save = sent("setTestschedule").last();
    QCOMPARE(save.value("pet_idx").toString(), m_pets[1]);
    QCOMPARE(save.value("idx").toString(), storedSchedule(m_pets[1]).value("idx").toString());
    QCOMPARE(storedSchedule(m_pets[1]).value("before_breakfast_work").toString(), QString("07:00"));
    QCOMPARE(storedSchedule(m_pets[0]), before0);
}

void TestHealthPages::scheduleReplyMissingTimes()
{
    // Answers the load with three times left out, one empty and one without minutes. Other
    // commands get an empty array and pass to the agent.
    m_proxy.replyOverride = [](const QJsonObject &command) {
        if (command.value("cmd").toString() != QLatin1String("getTestschedule"))
            return QByteArray();
        // The answer has to name the pet that was asked for, so its id is taken from the request,
        // where data is an array of one object.
        const QString pet = command.value("data").toArray().at(0).toObject().value("pet_idx").toString();
        return QStringLiteral(
            R"({"return":{"code":"uts60"},"testschedule":{"pet_idx":"%1","night_work":"","sleep_work":"22"}})")
            .arg(pet)
            .toUtf8();
    };
    auto *page = new UserTestSchedule(nullptr);
    show(page);
    QTRY_COMPARE(page->loadedPet(), m_pets[0]);
    // Slots without a time keep a time of the day; every box shows a number.
    for (int i = 0; i < 5; ++i) {
        // Valid values run from 0 to 1439, the last minute of the day.
        QVERIFY(page->slotMinutes()[i] >= 0 && page->slotMinutes()[i] < 1440);
        QVERIFY(!page->hourBoxes().at(i)->valueText().isEmpty());
    }
    // Lifted before initialising and saving, so that both work with the real agent.
    m_proxy.replyOverride = nullptr;
    // Initialising is offered only after a change, so one step comes first.
    click(page->minuteBoxes().at(0)->upButton());
    click(page->initButton());
    settle();
    click(page->saveButton());
    settle();
    QCOMPARE(storedSchedule(m_pets[0]).value("sleep_work").toString(), QString("23:00"));
}

void TestHealthPages::scheduleWithoutPet()
{
    // Without a current pet there is nothing to ask for: the page sends no load and stays
    // disabled.
    VetData::instance()->clearCurrentPet();
    auto *page = new UserTestSchedule(nullptr);
    show(page);
    settle();
    QVERIFY(sent("getTestschedule").isEmpty());
    QVERIFY(!page->isEnabled());
    QStringList shown;
    for (int i = 0; i < 5; ++i)
        shown << page->hourBoxes().at(i)->valueText() + page->form()->afterTimeLabels.at(i)->text();
    // What the boxes and labels hold without a loaded schedule; they are not a pet's times.
    QCOMPARE(shown, (QStringList { "06AM", "12PM", "06AM", "10AM", "04AM" }));
    // Kept out of show(), which would delete the schedule page still needed below, and therefore
    // deleted by hand.
    auto *health = new UserHealth(nullptr);
    health->show();
    QVERIFY(!health->isEnabled());
    QVERIFY(!health->saveButton()->isEnabled());
    delete health;
    // The page that opened without a pet must come to life once one is chosen, without being
    // created again.
    choosePet(0);
    QTRY_VERIFY(page->isEnabled());
    QTRY_COMPARE(page->loadedPet(), m_pets[0]);
}

void TestHealthPages::koreanScheduleShowsAmPmFirst()
{
    QTranslator korean;
    QVERIFY(korean.load(QStringLiteral(":/linguist_ko_KR.qm")));
    // Qt searches the translator installed last first, so Korean wins while the English one stays
    // installed beneath it.
    QCoreApplication::installTranslator(&korean);
    Settings::instance()->setValue(QStringLiteral("language_type"), QStringLiteral("ko_KR"));
    UserTestSchedule *page = loadedSchedule();
    // The label before the time is shown and the one after it hidden, the reverse of English in
    // scheduleSteppedAndSaved.
    QVERIFY(page->form()->beforeTimeLabels.at(0)->isVisible());
    QVERIFY(!page->form()->afterTimeLabels.at(0)->isVisible());
    snapshot(page, QStringLiteral("schedule_ko"));
    // Created beside m_page and not through show(), which would replace the schedule page.
    auto *health = new UserHealth(nullptr);
    health->resize(1106, 540);
    health->show();
    QTRY_VERIFY(!health->loadedPet().isEmpty());
    snapshot(health, QStringLiteral("record_ko"));
    delete health;
    // init() does not reset the language, so the setting and the translator are put back here for
    // the tests that compare English texts.
    Settings::instance()->setValue(QStringLiteral("language_type"), QStringLiteral("en_US"));
    QCoreApplication::removeTranslator(&korean);
}

QTEST_MAIN(TestHealthPages)
#include "tst_health_pages.moc"
