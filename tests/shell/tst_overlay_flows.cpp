// Every flow that saves, deletes or reloads, walked as a new user walks it:
// the main window from an empty database, the real agent behind a recording
// proxy, the meter simulator on a pseudo-terminal, offscreen. After each flow
// no waiting overlay may be left, and a mouse click must still reach the
// window: an overlay that stays blocks every click and key for good.
#include "../agent/AgentSeed.h"
#include "AgentProcess.h"
#include "AgentProxy.h"
#include "BalloonLog.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "download/DatamanagerView.h"
#include "download/DownloadCompleteView.h"
#include "download/DownloadView.h"
#include "download/GlucosedownloadList.h"
#include "exchange/DataLoadView.h"
#include "exchange/DataSendView.h"
#include "fakehid/FakeHid.h"
#include "health/UserHealth.h"
#include "health/UserHealthForm.h"
#include "health/UserTestSchedule.h"
#include "manualentry/ManualinputDialog.h"
#include "manualentry/Manuallnput.h"
#include "metersim/MeterSimulator.h"
#include "metersim/Protocol3Meter.h"
#include "reports/ViewReportMain.h"
#include "shell/ExitConfirmDialog.h"
#include "shell/MainView.h"
#include "shell/SettingView.h"
#include "shell/TopBarView.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UIButton.h"
#include "uikit/UITabButtonView.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCellCommon5Column.h"
#include "uikit/UiCheckBox.h"
#include "uikit/UiDoubleEdit.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiRadioButton.h"
#include "uikit/UiRadioGroups.h"
#include "uikit/UiSpinbox.h"
#include "users/Ownermanagement.h"
#include "users/Petmanagement.h"
#include "users/UserInformation.h"
#include "users/UserMain.h"
#include "users/UserManageTableCells.h"
#include "users/UserManagement.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>
#include <ctime>
#include <functional>
#include <memory>

using ProtocolReplies::StoredReading;

// Drives one main window through a chain of user flows that share one agent, one database and one
// set of owner and pet ids. The flows depend on each other: an early one creates the owner and pet
// that later ones edit, fill with readings, export and finally delete. A flow usually opens a
// page, works its widgets, waits until the agent or the proxy's record shows the result, and then
// calls windowIsFree(). Modal dialogs block the call that opens them, so their steps are armed
// beforehand through whenShown(), inModal() or answerQuestion(). A failed check inside a helper
// returns from that helper only, and the calling flow goes on.
class tst_OverlayFlows : public QObject {
    Q_OBJECT

    AgentProcess m_agent;
    // Built from m_agent, so it must stay declared after it; members are constructed in this order
    // and destroyed in reverse.
    AgentProxy m_proxy { m_agent };
    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<FakeHid> m_hid;
    QTranslator m_translator;
    QTemporaryDir m_files;
    std::unique_ptr<MainView> m_window;
    BalloonLog m_balloons;
    // Ids taken from VetData once the agent has stored the records. Later flows use them to ask
    // the agent about a certain owner or pet.
    QString m_owner, m_pet, m_secondOwner;

    QList<UIButton *> menu() const { return m_window->menuButtons(); }
    UserMain *section() const { return qobject_cast<UserMain *>(m_window->currentPage()); }
    // Gives null when the section is not showing or shows another page type, so it can be polled
    // with QTRY_VERIFY. Fetch the page again after a save or reload instead of keeping the old
    // pointer.
    template <typename Page> Page *page() const
    {
        UserMain *users = section();
        return users ? qobject_cast<Page *>(users->currentPage()) : nullptr;
    }
    // Asks the agent object itself, so the result does not depend on what the window shows. The
    // count arrives as text; a missing or non-text value becomes 0.
    int petCount(const QString &owner)
    {
        return m_agent.command("getPetslist", { { "owner_idx", owner }, { "glucose_unit", "mg/dL" } })
            .value("pet")
            .toObject()
            .value("count")
            .toString()
            .toInt();
    }
    QList<QJsonObject> stored(const QString &pet)
    {
        return seed::readings(m_agent.command("getGlucosedata", seed::allData(pet)));
    }

    // The event goes straight to the given widget, even if something covers it, so a click that
    // works here does not prove that the window is free; windowIsFree() tests that by position.
    // The enabled check matters because a disabled button would just swallow the click.
    static void click(QWidget *button)
    {
        QVERIFY(button);
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }
    // Lets every request in flight be answered and every reply slot run.
    void settle()
    {
        m_proxy.settle();
        // Widgets handed to deleteLater() are destroyed here, so that the checks that follow do
        // not meet dialogs or overlays already on their way out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // No overlay left anywhere, and a click on a menu button lands on that
    // button, not on something covering the window.
    void windowIsFree()
    {
        settle();
        // An overlay may still be closing after the last reply, so this waits. The loop below then
        // looks at the window's own children, independently of the list that UIAlertView keeps.
        QTRY_VERIFY_WITH_TIMEOUT(UIAlertView::liveOverlays().isEmpty(), AgentProcess::appAnswerMs());
        for (QWidget *w : m_window->findChildren<UIAlertView *>())
            QVERIFY2(!w->isVisible(), "an overlay still covers the window");
        UIButton *target = menu().at(0);
        const QPoint inWindow = target->mapTo(m_window.get(), target->rect().center());
        // childAt() returns the topmost visible child at that point that takes mouse events, or
        // null. A label or icon inside the button also counts as the button, hence the
        // isAncestorOf() test.
        QWidget *hit = m_window->childAt(inWindow);
        QVERIFY2(hit == target || target->isAncestorOf(hit),
            qPrintable(QStringLiteral("a click lands on %1").arg(hit ? hit->metaObject()->className() : "nothing")));
    }

    // Takes an index into menuButtons(). The flows rely on 1 for UserMain, 2 for ViewReportMain, 3
    // for DatamanagerView, 4 for Manuallnput and 5 for SettingView.
    void openMenu(int entry)
    {
        click(menu().at(entry));
        settle();
    }
    void openTab(int tab)
    {
        QTRY_VERIFY(section());
        // Calls the section's handler directly instead of clicking a tab. If the current page is
        // not a UserMain, the check above returns before this line can use a null pointer.
        section()->valueChanged(tab);
        settle();
    }

    // Runs `step` on the first visible top-level widget of type T once it
    // shows: the dialogs the application opens with exec() wait for it.
    template <typename T> void whenShown(std::function<void(T *)> step)
    {
        // Looks again every 20 ms until a match is visible, then runs the step once. Arm it before
        // the call that opens the dialog: exec() does not return until the dialog closes, and the
        // timer fires inside its event loop.
        QTimer::singleShot(20, this, [this, step] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *d = qobject_cast<T *>(w); d && d->isVisible()) {
                    step(d);
                    return;
                }
            }
            whenShown<T>(step);
        });
    }
    // Opens a modal dialog through `open`, and lets `step` work it once it
    // shows; a dialog still open afterwards is closed and reported, so that a
    // failed step never leaves the test waiting in the dialog's loop.
    template <typename T> void inModal(std::function<void()> open, std::function<void(T *)> step, int closeMs = 30000)
    {
        QString stuck;
        whenShown<T>([&stuck, step, closeMs](T *dialog) {
            // The step may close the dialog and so destroy it; the QPointer turns null then, and
            // the wait below counts that as closed.
            QPointer<T> guard(dialog);
            step(dialog);
            if (guard && !QTest::qWaitFor([&] { return !guard || !guard->isVisible(); }, closeMs)) {
                stuck = QStringLiteral("%1 stayed open; last message: %2")
                            .arg(guard->metaObject()->className(), lastBalloonText());
                guard->close();
            }
        });
        // Blocks until the dialog is closed. The step runs inside this call, so stuck, and
        // whatever the step captures by reference, is still alive while it is being written.
        open();
        QVERIFY2(stuck.isEmpty(), qPrintable(stuck));
    }
    // Call this before the click that raises the question, because that click does not return
    // until the question is answered.
    void answerQuestion()
    {
        whenShown<ExitConfirmDialog>([](ExitConfirmDialog *d) { click(d->okButton()); });
    }

private slots:
    // Qt Test runs these slots in the order of declaration, so the order is part of the test.
    // Moving one, or running one alone by name, takes away the state left by those before it, such
    // as the current page, the stored readings and the selected pet.
    void initTestCase();
    void cleanupTestCase();
    void firstOwnerOnTheOwnerPage();
    void firstPetAndItsEdit();
    void ownerFromListManagement();
    void healthRecordSaved();
    void testScheduleSaved();
    void settingsSaved();
    void readingTypedByHand();
    void readingEditedAndDeleted();
    void downloadSaved();
    void exportAndImport();
    void reportsShownAndExported();
    void petAndOwnerDeleted();
};

void tst_OverlayFlows::initTestCase()
{
    // Fixes the local time zone before the agent and the window start, since the meter readings
    // below are built in local time. tzset() makes the C library take up the changed variable.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QVERIFY(m_files.isValid());
    QVERIFY(m_agent.start());
    QVERIFY(m_proxy.isListening());
    // The settings carry the proxy's address, not the agent's, so the requests of the window can
    // be counted with sent(). They must be in place before MainView is created.
    m_settings = std::make_unique<TempSettings>(TempSettings::externalAgent(m_proxy.url()));
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    // Installed before the window is built, so that texts translated during construction already
    // come from this file.
    QCoreApplication::installTranslator(&m_translator);
    m_hid = std::make_unique<FakeHid>();
    DataSendView::setOpensFolder(false);

    m_window = std::make_unique<MainView>(nullptr);
    m_window->setStyleSheet(Settings::instance()->styleSheet());
    m_window->resize(1200, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
}

// The window goes first, while the agent, the proxy and the settings it works with still exist.
// The remaining balloons and pending deletions follow before the members are destroyed.
void tst_OverlayFlows::cleanupTestCase()
{
    m_window.reset();
    qDeleteAll(UIBalloonAlertView::balloons());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_OverlayFlows::firstOwnerOnTheOwnerPage()
{
    // An empty database opens the new-owner form.
    QTRY_VERIFY_WITH_TIMEOUT(page<UserInformation>(), AgentProcess::appAnswerMs());
    settle();
    UserInformation *form = page<UserInformation>();
    QCOMPARE(form->invokeReason(), UserInformation::NewOwner);
    windowIsFree();

    // Fields are found by object name here and in the other flows. Renaming one in a form still
    // compiles, but findChild() then returns null.
    QTest::keyClicks(form->findChild<QLineEdit *>("userNameEdit"), "Ann");
    click(form->saveButton());
    // Polls the agent, so the save counts only when the owner is really stored; the top bar and
    // VetData are checked after that.
    QTRY_COMPARE_WITH_TIMEOUT(seed::ownerCount(m_agent), 1, AgentProcess::appAnswerMs());
    windowIsFree();
    QTRY_COMPARE(m_window->topBar()->ownerComboBox()->currentText(), QString("Ann"));
    m_owner = VetData::instance()->currentOwnerIdx();
    QVERIFY(!m_owner.isEmpty());
}

void tst_OverlayFlows::firstPetAndItsEdit()
{
    // Starts on the page that the owner flow left open; the form now takes the pet.
    UserInformation *form = page<UserInformation>();
    QVERIFY(form);
    QTest::keyClicks(form->findChild<QLineEdit *>("lineEdit_pet_name"), "Bori");
    click(form->saveButton());
    QTRY_VERIFY_WITH_TIMEOUT(!VetData::instance()->currentPetIdx().isEmpty(), AgentProcess::appAnswerMs());
    windowIsFree();
    m_pet = VetData::instance()->currentPetIdx();

    // An edit of the pet, then of the owner and the pet in one save.
    form = page<UserInformation>();
    QTest::keyClicks(form->findChild<QLineEdit *>("lineEdit_pet_color"), "brown");
    click(form->saveButton());
    // The proxy's record adds up over the whole run. Creating the pet does not count as
    // setPetinfo, so this edit makes 1 and the combined save below makes 2.
    QTRY_COMPARE_WITH_TIMEOUT(m_proxy.sent("setPetinfo").size(), 1, AgentProcess::appAnswerMs());
    windowIsFree();
    form = page<UserInformation>();
    // Comes before typing into hospitalEdit, so that the save has an owner change to send besides
    // the pet's.
    click(form->editOwnerButton());
    QTest::keyClicks(form->findChild<QLineEdit *>("hospitalEdit"), "Clinic");
    QTest::keyClicks(form->findChild<QLineEdit *>("lineEdit_pet_breed"), "Jindo");
    click(form->saveButton());
    QTRY_COMPARE_WITH_TIMEOUT(m_proxy.sent("setPetinfo").size(), 2, AgentProcess::appAnswerMs());
    windowIsFree();
    // Exactly one: neither the creation of the owner nor the edit of the pet alone may have sent
    // setOwnerinfo.
    QCOMPARE(m_proxy.sent("setOwnerinfo").size(), 1);
}

void tst_OverlayFlows::ownerFromListManagement()
{
    openTab(UserMain::ManagementTab);
    windowIsFree();
    UserManagement *lists = page<UserManagement>();
    QVERIFY(lists);
    click(lists->addOwnerButton());
    QTRY_VERIFY(page<UserInformation>());
    UserInformation *form = page<UserInformation>();
    QCOMPARE(form->invokeReason(), UserInformation::NewOwner);
    QTest::keyClicks(form->findChild<QLineEdit *>("userNameEdit"), "Brown");
    click(form->saveButton());
    QTRY_COMPARE_WITH_TIMEOUT(seed::ownerCount(m_agent), 2, AgentProcess::appAnswerMs());
    windowIsFree();
    m_secondOwner = VetData::instance()->currentOwnerIdx();
    // Saving makes the new owner the current one, so the id must have changed.
    QVERIFY(m_secondOwner != m_owner);

    // Back to the first owner and pet through the top bar, which reloads.
    QComboBox *owners = m_window->topBar()->ownerComboBox();
    owners->setCurrentIndex(owners->findText("Ann"));
    // The flows for health, schedule and readings work on the current pet, so this one must not
    // end before the first pet is selected again.
    QTRY_COMPARE_WITH_TIMEOUT(VetData::instance()->currentPetIdx(), m_pet, AgentProcess::appAnswerMs());
    windowIsFree();
}

void tst_OverlayFlows::healthRecordSaved()
{
    openTab(UserMain::HealthTab);
    windowIsFree();
    UserHealth *health = page<UserHealth>();
    QVERIFY(health);
    UiDoubleEdit *weight = health->form()->userweightEdit;
    // Selects the present value so that the typed 12 replaces it instead of being added to it.
    weight->selectAll();
    QTest::keyClicks(weight, "12");
    click(health->saveButton());
    QTRY_COMPARE_WITH_TIMEOUT(m_proxy.sent("setHealthinfo").size(), 1, AgentProcess::appAnswerMs());
    windowIsFree();
}

void tst_OverlayFlows::testScheduleSaved()
{
    openTab(UserMain::ScheduleTab);
    windowIsFree();
    UserTestSchedule *schedule = page<UserTestSchedule>();
    QVERIFY(schedule);
    // Waits until the page holds this pet's schedule. A reply that came in after the click below
    // could otherwise overwrite the change before it is saved.
    QTRY_COMPARE_WITH_TIMEOUT(schedule->loadedPet(), m_pet, AgentProcess::appAnswerMs());
    click(schedule->minuteBoxes().at(1)->upButton());
    click(schedule->saveButton());
    QTRY_COMPARE_WITH_TIMEOUT(m_proxy.sent("setTestschedule").size(), 1, AgentProcess::appAnswerMs());
    windowIsFree();
}

void tst_OverlayFlows::settingsSaved()
{
    openMenu(5);
    auto *settings = qobject_cast<SettingView *>(m_window->currentPage());
    QVERIFY(settings);
    windowIsFree();
    click(settings->unitGroup()->radio(2));
    click(settings->saveButton());
    windowIsFree();
    QCOMPARE(Settings::instance()->getGlucoseUnit(), QString("mmol/L"));
    // Switches back to mg/dL, because the later flows type readings such as 123 and 130 in that
    // unit.
    click(settings->unitGroup()->radio(1));
    click(settings->saveButton());
    windowIsFree();
    QCOMPARE(Settings::instance()->getGlucoseUnit(), QString("mg/dL"));
}

void tst_OverlayFlows::readingTypedByHand()
{
    openMenu(4);
    auto *entry = qobject_cast<Manuallnput *>(m_window->currentPage());
    QVERIFY(entry);
    windowIsFree();
    QTest::keyClicks(entry->findChild<QLineEdit *>("glucoseValueLineEdit"), "123");
    click(entry->saveButtonWidget());
    // Expects exactly one reading in all; the edit flow that follows takes it as its starting
    // point.
    QTRY_COMPARE_WITH_TIMEOUT(stored(m_pet).size(), 1, AgentProcess::appAnswerMs());
    windowIsFree();

    // A refused entry (out of range) shows its message and leaves nothing behind.
    entry = qobject_cast<Manuallnput *>(m_window->currentPage());
    QLineEdit *glucose = entry->findChild<QLineEdit *>("glucoseValueLineEdit");
    glucose->clear();
    QTest::keyClicks(glucose, "999");
    click(entry->saveButtonWidget());
    windowIsFree();
    // No polling is needed: windowIsFree() has already let every request finish, so a reading
    // stored by mistake would show up here as a second one.
    QCOMPARE(stored(m_pet).size(), 1);
}

void tst_OverlayFlows::readingEditedAndDeleted()
{
    const QJsonObject reading = stored(m_pet).first();
    // Opened without a parent and with show(), so the calls below do not block. The dialog has to
    // delete itself after a save or delete; the QPointer turning null is how the test sees that.
    QPointer<ManualinputDialog> dialog = new ManualinputDialog(reading, nullptr);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    settle();
    QLineEdit *glucose = dialog->findChild<QLineEdit *>("glucoseValueLineEdit");
    glucose->selectAll();
    QTest::keyClicks(glucose, "130");
    click(dialog->saveButtonWidget());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, AgentProcess::appAnswerMs());
    windowIsFree();
    QCOMPARE(stored(m_pet).first().value("glucose_data").toString(), QString("130"));

    dialog = new ManualinputDialog(stored(m_pet).first(), nullptr);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    settle();
    answerQuestion();
    click(dialog->deleteButtonWidget());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, AgentProcess::appAnswerMs());
    windowIsFree();
    // Leaves the pet without readings, which the count of 3 after the download relies on.
    QCOMPARE(stored(m_pet).size(), 0);
}

void tst_OverlayFlows::downloadSaved()
{
    // The simulator and the port override are local and must outlive the whole download, so they
    // stay in scope until the end of the flow.
    MeterSimulator simulator;
    ScopedSerialPorts ports(QStringList { simulator.portPath() });
    ProbeResponder &probe = simulator.engine().add(ProbeResponder(3));
    simulator.engine().sendNow(probe.answerAhead());
    QList<StoredReading> readings;
    // Gives three readings with distinct times and values: 07:10 with 100, 08:10 with 110 and
    // 09:10 with 120.
    for (int i = 0; i < 3; ++i) {
        StoredReading r;
        r.time = QDateTime(QDate(2024, 6, 3), QTime(7 + i, 10), Qt::LocalTime);
        r.value = quint16(100 + 10 * i);
        r.flag = 0x00; // dog, slot 1
        r.breedIndex = 1;
        readings << r;
    }
    simulator.engine().add(Protocol3Meter("P3OVERLAY", readings));

    openMenu(3);
    auto *hub = qobject_cast<DatamanagerView *>(m_window->currentPage());
    QVERIFY(hub);
    windowIsFree();
    m_window->activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == m_window.get());
    click(hub->downloadButton());
    // Found right after the click, so the download dialog must be a child of the window and must
    // not block as the export and import dialogs do.
    QPointer<DownloadView> dialog = m_window->findChild<DownloadView *>();
    QVERIFY(dialog);
    QTRY_COMPARE_WITH_TIMEOUT(dialog->pageKey(), QString("complete"), 15000);
    GlucosedownloadList *list = dialog->resultView()->lists().first();
    list->choosePet(m_pet);
    QTRY_VERIFY(list->table()->cellAtRow(0));
    // One click in the header has to select all the rows; the 3 stored readings at the end confirm
    // it, as no row is ticked singly.
    click(list->header()->checkBox());
    click(dialog->saveButton());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, AgentProcess::appAnswerMs());
    windowIsFree();
    QCOMPARE(stored(m_pet).size(), 3);
}

void tst_OverlayFlows::exportAndImport()
{
    const QString folder = m_files.filePath("export");
    QVERIFY(QDir().mkpath(folder));
    // Points the export at a folder of its own, so the single file found there afterwards must be
    // the one just written.
    Settings::instance()->setRecentExportPath(folder);
    auto *hub = qobject_cast<DatamanagerView *>(m_window->currentPage());
    QVERIFY(hub);

    // The hub's export dialog, modal: CSV of all data.
    inModal<DataSendView>([hub] { click(hub->exportButton()); },
        [](DataSendView *send) {
            click(send->fileTypeWidget()->radio(2));
            send->on_click_period_all();
            click(send->exportButtonWidget());
        });
    windowIsFree();
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString csv = QDir(folder).filePath(files.first());

    // Imported into a second pet of the same owner.
    const QString other = seed::addPet(m_agent, m_owner, "Nabi", "Dog");
    // The pet was added directly at the agent, so the window does not know it until the list is
    // reloaded.
    VetData::instance()->reloadPetsList();
    QTRY_COMPARE_WITH_TIMEOUT(VetData::instance()->petCount(), 2, AgentProcess::appAnswerMs());
    // The list is keyed pet0, pet1 and so on, in an order the test does not assume. With two pets,
    // the new one has index 0 if it is pet0, otherwise 1.
    VetData::instance()->setCurrentPetIndex(
        VetData::instance()->petsList().value("pet0").toObject().value("pet_idx").toString() == other ? 0 : 1);
    QCOMPARE(VetData::instance()->currentPetIdx(), other);
    settle();
    windowIsFree();
    bool uploaded = false;
    inModal<DataLoadView>([hub] { click(hub->importButton()); },
        [this, csv, &uploaded](DataLoadView *load) {
            load->importFile(csv);
            // On a timeout the step returns with uploaded still false. inModal() then waits for
            // closeMs, closes the dialog and reports it.
            if (!QTest::qWaitFor([load] { return !load->isReading(); }, 30000))
                return;
            answerQuestion();
            click(load->uploadButton());
            uploaded = QTest::qWaitFor([load] { return load->isUploaded(); }, AgentProcess::appAnswerMs());
            settle();
            // The step closes this dialog itself once the upload is done; otherwise inModal()
            // would report it as left open.
            load->close();
        });
    QVERIFY(uploaded);
    windowIsFree();
    QCOMPARE(stored(other).size(), 3);
}

void tst_OverlayFlows::reportsShownAndExported()
{
    openMenu(2);
    auto *reports = qobject_cast<ViewReportMain *>(m_window->currentPage());
    QVERIFY(reports);
    windowIsFree();
    QComboBox *kinds = reports->findChild<QComboBox *>("reportListComboBox");
    QVERIFY(kinds);
    // The current pet is now the second one with its 3 imported readings, so the reports have
    // data. Setting an index that is already current emits no change signal; that round only
    // checks the window again.
    for (int i = 0; i < kinds->count(); ++i) {
        kinds->setCurrentIndex(i);
        windowIsFree();
    }

    // A PDF of the chosen report through the report screen's export dialog.
    const QString folder = m_files.filePath("pdf");
    QVERIFY(QDir().mkpath(folder));
    Settings::instance()->setRecentExportPath(folder);
    // The slot is called by name, so renaming it still compiles but fails at run time. The call is
    // direct in the same thread and returns when the dialog has closed.
    inModal<DataSendView>([reports] { QMetaObject::invokeMethod(reports, "on_exportButton_clicked"); },
        [](DataSendView *send) {
            click(send->fileTypeWidget()->radio(4));
            send->on_click_period_all();
            click(send->exportButtonWidget());
        });
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    windowIsFree();
}

void tst_OverlayFlows::petAndOwnerDeleted()
{
    openMenu(1);
    openTab(UserMain::ManagementTab);
    UserManagement *lists = page<UserManagement>();
    QVERIFY(lists);
    windowIsFree();
    QTRY_VERIFY(lists->petTable()->tableView()->cellAtRow(0));
    // Either pet may be in the first row. The owner has two by now, so deleting one must leave 1.
    auto *pet = qobject_cast<PetManageTableViewCell *>(lists->petTable()->tableView()->cellAtRow(0));
    answerQuestion();
    click(pet->deleteButton());
    QTRY_COMPARE_WITH_TIMEOUT(petCount(m_owner), 1, AgentProcess::appAnswerMs());
    settle();
    windowIsFree();

    // The deletion may have replaced the page, so both the page and its table are fetched afresh
    // before the owner's row is used.
    lists = page<UserManagement>();
    QTRY_VERIFY(lists && lists->ownerTable()->tableView()->cellAtRow(0));
    auto *owner = qobject_cast<UserManageTableviewCell *>(lists->ownerTable()->tableView()->cellAtRow(0));
    answerQuestion();
    click(owner->deleteButton());
    // Two owners were created, so 1 must remain, whichever of them stood in the first row.
    QTRY_COMPARE_WITH_TIMEOUT(seed::ownerCount(m_agent), 1, AgentProcess::appAnswerMs());
    windowIsFree();
}

QTEST_MAIN(tst_OverlayFlows)
#include "tst_overlay_flows.moc"
