// Two users at once, as the machine-wide folder runs them: two agents on one
// database file, each on its own port. The program under test is user B's,
// reaching its agent through a recording proxy; user A edits a reading with
// the edit dialog through the other agent, and adds or removes owners, pets
// and readings with the commands A's pages send. What is stored is read back
// from the agents.

#include "../agent/AgentSeed.h"
#include "AgentProcess.h"
#include "AgentProxy.h"
#include "BalloonLog.h"
#include "NotificationRecorder.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/LocaleNumbers.h"
#include "app/NotificationCenter.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "exchange/DataLoadView.h"
#include "exchange/dataimportcompleteview.h"
#include "manualentry/ManualinputDialog.h"
#include "manualentry/Manuallnput.h"
#include "shell/ExitConfirmDialog.h"
#include "shell/TopBarView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UIDialog.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCellAbstract.h"
#include "uikit/UiGlucoseEdit.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiRadio2Group.h"
#include "uikit/UiRadioButton.h"
#include "uikit/UiRecordNotice.h"
#include "uikit/UiSpinbox.h"
#include "users/Ownermanagement.h"
#include "users/Petmanagement.h"
#include "users/UserInformation.h"
#include "users/UserMain.h"
#include "users/UserManagement.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTranslator>
#include <QtTest>
#include <ctime>
#include <memory>

namespace {
const QString kModifyFailed = QStringLiteral("Failed to modify glucose data.");
const QString kDeleteFailed = QStringLiteral("Failed to delete glucose data.");
const QString kChanged = QStringLiteral("Another user has changed this reading: it is shown again as now stored.");
const QString kReadingGone = QStringLiteral("Another user has deleted this reading.");
const QString kPetGone = QStringLiteral("Another user has deleted this pet.");
const QString kOwnerGone = QStringLiteral("Another user has deleted this owner.");
const QString kProfileSaveFailed = QStringLiteral("Failed to save user info.");
} // namespace

class TestTwoUsers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void staleEditIsShownAgain_data();
    void staleEditIsShownAgain();
    void staleDeleteIsShownAgain_data();
    void staleDeleteIsShownAgain();
    void recordsTheOtherMadeCanBeChosen();
    void removedReadingIsToldAsRemoved_data();
    void removedReadingIsToldAsRemoved();
    void removedPetIsToldAsRemoved();
    void petRemovedDuringImport();
    void removedOnProfileIsToldAsRemoved_data();
    void removedOnProfileIsToldAsRemoved();

private:
    // A adds the pet "Momo" to B's owner; B's lists load it and B chooses it.
    QString chooseNewPet()
    {
        const QString momo = seed::addPet(m_agentA, m_owner, QStringLiteral("Momo"));
        VetData *vet = VetData::instance();
        vet->reloadPetsList();
        [&] {
            QTRY_VERIFY(items(m_petBox).contains(QStringLiteral("Momo")));
            m_petBox->setCurrentIndex(items(m_petBox).indexOf(QStringLiteral("Momo")));
            QCOMPARE(vet->currentPetIdx(), momo);
        }();
        return momo;
    }
    // After A deleted Momo: B's lists drop it and choose Bori again, and
    // nothing is stored for Momo.
    void checkPetGone(const QString &momo)
    {
        VetData *vet = VetData::instance();
        QTRY_VERIFY(!items(m_petBox).contains(QStringLiteral("Momo")));
        QCOMPARE(m_petBox->currentText(), QStringLiteral("Bori"));
        QCOMPARE(vet->currentPetIdx(), m_pet);
        QVERIFY(seed::readings(m_agentB.command(QStringLiteral("getLogbook1"), seed::allData(momo))).isEmpty());
    }
    // Whose program the dialogs and pages made from now on talk to.
    void actAs(char user)
    {
        Settings::instance()->setValue(QStringLiteral("database_url_0"), user == 'A' ? m_proxyA.url() : m_proxyB.url());
    }
    void settle()
    {
        m_proxyA.settle();
        m_proxyB.settle();
    }
    QJsonObject storedReading(const QString &idx, const QString &unit = QStringLiteral("mg/dL"))
    {
        for (const QJsonObject &r :
            seed::readings(m_agentA.command(QStringLiteral("getLogbook1"), seed::allData(m_pet, "asc", unit)))) {
            if (r.value("idx").toString() == idx)
                return r;
        }
        return QJsonObject();
    }
    // A reading by hand, as B's logbook lists it.
    QJsonObject newReading(
        const QString &time, const QString &unit = QStringLiteral("mg/dL"), const QString &mgdl = QStringLiteral("219"))
    {
        const QJsonObject reply = m_agentA.command(QStringLiteral("addGlucose"), seed::reading(m_pet, mgdl, time));
        if (!AgentProcess::code(reply).isEmpty())
            return QJsonObject();
        for (const QJsonObject &r :
            seed::readings(m_agentB.command(QStringLiteral("getLogbook1"), seed::allData(m_pet, "asc", unit)))) {
            if (r.value("time").toString() == time)
                return r;
        }
        return QJsonObject();
    }
    ManualinputDialog *openDialog(const QJsonObject &reading)
    {
        auto *dialog = new ManualinputDialog(reading, nullptr);
        dialog->show();
        settle();
        return dialog;
    }
    // A corrects the reading in A's own dialog: field is "glucose" (to 229
    // mg/dL, typed in the unit B shows), "next mg/dL" (one mg/dL up, A's
    // program showing mg/dL), "memo" or "minute". B's program talks to B's
    // agent again afterwards.
    void correctAsA(const QJsonObject &reading, const QString &field, const QString &unit)
    {
        actAs('A');
        const QString idx = reading.value("idx").toString();
        const bool nextMgdl = field == QLatin1String("next mg/dL");
        const QString next = QString::number(storedReading(idx).value("glucose_data").toString().toInt() + 1);
        if (nextMgdl)
            Settings::instance()->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL"));
        QPointer<ManualinputDialog> theirs = openDialog(nextMgdl ? storedReading(idx) : reading);
        if (field == QLatin1String("glucose") || nextMgdl) {
            auto *edit = child<UiGlucoseEdit>(theirs, "glucoseValueLineEdit");
            edit->clear();
            if (nextMgdl)
                QTest::keyClicks(edit, next);
            else
                QTest::keyClicks(
                    edit, unit == QLatin1String("mmol/L") ? QStringLiteral("12.7") : QStringLiteral("229"));
        } else if (field == QLatin1String("memo")) {
            child<QTextEdit>(theirs, "memoTextEdit")->setPlainText(QStringLiteral("by A"));
        } else {
            theirs->minuteSpinboxWidget()->edit()->setText(QStringLiteral("45"));
        }
        click(theirs->saveButtonWidget());
        settle();
        QVERIFY(theirs.isNull());
        Settings::instance()->setValue(QStringLiteral("glucose_unit"), unit);
        actAs('B');
        if (field == QLatin1String("glucose"))
            QCOMPARE(storedReading(idx).value("glucose_data").toString(), QStringLiteral("229"));
        if (nextMgdl)
            QCOMPARE(storedReading(idx).value("glucose_data").toString(), next);
    }
    // Presses Delete and answers the question with OK.
    void deleteConfirmed(ManualinputDialog *dialog)
    {
        QTimer::singleShot(0, this, [] {
            QTRY_VERIFY_WITH_TIMEOUT(visibleQuestion(), 10000);
            click(visibleQuestion()->okButton());
        });
        click(dialog->deleteButtonWidget());
        settle();
    }
    // An empty Profile: no value of a record, neither of the one shown last
    // nor a new one's defaults, and nothing to act on.
    static void checkShowsNoOwner(UserInformation *profile)
    {
        QVERIFY(profile);
        for (const QLineEdit *edit : profile->findChildren<QLineEdit *>()) {
            // Calendars closed are none of the form's.
            if (edit->isVisibleTo(profile))
                QVERIFY2(edit->text().trimmed().isEmpty(), qPrintable(edit->objectName() + ": " + edit->text()));
        }
        for (const char *name : { "birthdayEdit_owner", "birthdayEdit_pet" })
            QVERIFY2(child<QDateEdit>(profile, name)->text().trimmed().isEmpty(), name);
        for (const UiRadioButton *radio : profile->findChildren<UiRadioButton *>())
            QVERIFY2(!radio->isChecked(), qPrintable(radio->captionLabel()->text()));
        QVERIFY(!profile->editOwnerButton()->isEnabled());
        QVERIFY(profile->editOwnerButton()->styleSheet().contains(QLatin1String("edit_disabled.png")));
        QVERIFY(!profile->addPetButton()->isEnabled());
        QVERIFY(profile->addPetButton()->styleSheet().contains(QLatin1String("pet_plus_disabled.png")));
        QVERIFY(!profile->saveButton()->isEnabled());
        QVERIFY(!profile->cancelButton()->isEnabled());
    }
    static void click(QWidget *button)
    {
        QVERIFY(button);
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }
    static void clickRow(UITableView *table, int row)
    {
        QTRY_VERIFY(table->cellAtRow(row));
        QTest::mouseClick(table->cellAtRow(row), Qt::LeftButton, Qt::NoModifier, QPoint(150, 10));
    }
    static int rowOf(const QJsonArray &list, const char *key, const QString &idx)
    {
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).toObject().value(QLatin1String(key)).toString() == idx)
                return i;
        }
        return -1;
    }
    template <typename T> static T *child(QWidget *w, const char *name)
    {
        return w->findChild<T *>(QLatin1String(name));
    }
    static ExitConfirmDialog *visibleQuestion()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<ExitConfirmDialog *>(w); d && d->isVisible())
                return d;
        }
        return nullptr;
    }
    static QStringList items(QComboBox *combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }

    AgentProcess m_agentB;
    AgentProcess m_agentA;
    AgentProxy m_proxyB { m_agentB };
    AgentProxy m_proxyA { m_agentA };
    std::unique_ptr<TempSettings> m_settings;
    QTranslator m_translator;
    std::unique_ptr<TopBarView> m_topBar;
    QComboBox *m_ownerBox = nullptr;
    QComboBox *m_petBox = nullptr;
    QString m_owner;
    QString m_pet;
};

void TestTwoUsers::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QVERIFY(m_agentB.start());
    // The second program's agent, on a port of its own, serves the same file.
    QVERIFY(m_agentA.start(m_agentB.dbPath()));
    QVERIFY(m_agentA.port() != m_agentB.port());
    m_settings = std::make_unique<TempSettings>(TempSettings::externalAgent(m_proxyB.url()));
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    QCoreApplication::installTranslator(&m_translator);

    m_owner = seed::addOwner(m_agentA, QStringLiteral("Kim"));
    m_pet = seed::addPet(m_agentA, m_owner, QStringLiteral("Bori"));
    QVERIFY(!m_pet.isEmpty());
    m_topBar = std::make_unique<TopBarView>(nullptr);
    const QList<QComboBox *> boxes = m_topBar->findChildren<QComboBox *>();
    QCOMPARE(boxes.size(), 2);
    m_ownerBox = boxes.at(0);
    m_petBox = boxes.at(1);
    VetData::instance();
    QTRY_COMPARE(VetData::instance()->currentPetIdx(), m_pet);
    QTRY_COMPARE(m_petBox->currentText(), QStringLiteral("Bori"));
}

void TestTwoUsers::cleanupTestCase()
{
    m_topBar.reset();
}

void TestTwoUsers::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<UIDialog *>(w))
            w->close();
    }
    actAs('B');
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL"));
    settle();
    qDeleteAll(UIBalloonAlertView::balloons());
}

// A corrects a reading while B's dialog shows it as it was; B adds a memo
// and saves. Nothing of B's save is stored: B is told so and sees the
// reading as A left it, and B's next save keeps A's correction.
void TestTwoUsers::staleEditIsShownAgain_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("field"); // what A changes
    QTest::addColumn<QString>("time"); // the reading's, one of its own per row
    QTest::addColumn<QString>("mgdl"); // the reading's value as stored at first
    QTest::newRow("value") << "mg/dL"
                           << "glucose"
                           << "2024-05-06T08:30:00+02:00"
                           << "219";
    QTest::newRow("value, in mmol/L") << "mmol/L"
                                      << "glucose"
                                      << "2024-05-06T09:30:00+02:00"
                                      << "219";
    QTest::newRow("memo") << "mg/dL"
                          << "memo"
                          << "2024-05-06T10:30:00+02:00"
                          << "219";
    QTest::newRow("time") << "mg/dL"
                          << "minute"
                          << "2024-05-06T11:30:00+02:00"
                          << "219";
    // 216 and 217 mg/dL are both 12.0 mmol/L.
    QTest::newRow("value, the same in mmol/L") << "mmol/L"
                                               << "next mg/dL"
                                               << "2024-05-06T12:30:00+02:00"
                                               << "216";
}

void TestTwoUsers::staleEditIsShownAgain()
{
    QFETCH(QString, unit);
    QFETCH(QString, field);
    QFETCH(QString, time);
    QFETCH(QString, mgdl);
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), unit);
    const QJsonObject reading = newReading(time, unit, mgdl);
    QVERIFY(!reading.isEmpty());
    const QString idx = reading.value("idx").toString();

    // B opened the reading first.
    actAs('B');
    QPointer<ManualinputDialog> mine = openDialog(reading);

    correctAsA(reading, field, unit);
    const QJsonObject corrected = storedReading(idx, unit);
    QVERIFY(corrected != reading);

    // B adds a memo to what B's dialog still shows.
    actAs('B');
    BalloonLog said;
    NotificationRecorder reload(QStringLiteral("NOTI_MANUAL_INPUT_COMPLETE"));
    child<QTextEdit>(mine, "memoTextEdit")->setPlainText(QStringLiteral("after walk"));
    click(mine->saveButtonWidget());
    settle();
    QCOMPARE(storedReading(idx, unit), corrected);
    QVERIFY(!mine.isNull());
    QCOMPARE(said.messages(), QStringList { kModifyFailed + QLatin1Char('\n') + kChanged });
    // Shown again as A left it, B's change gone; the pages behind load it too.
    // The value as the user's locale writes it.
    QCOMPARE(child<UiGlucoseEdit>(mine, "glucoseValueLineEdit")->text(),
        LocaleNumbers::toShown(corrected.value("glucose_data").toString()));
    QCOMPARE(child<QTextEdit>(mine, "memoTextEdit")->toPlainText(), corrected.value("memo").toString());
    const QDateTime shown = QDateTime::fromString(corrected.value("time").toString(), Qt::ISODate);
    QCOMPARE(mine->minuteSpinboxWidget()->valueText().toInt(), shown.time().minute());
    QVERIFY(!mine->isModified());
    QCOMPARE(reload.posts, QList<bool> { false });
    QTest::qWait(800); // the balloon slides in
    mine->grab().save(TestPaths::artifactDir() + QStringLiteral("/two_users_stale_edit_")
        + QString::fromLatin1(QTest::currentDataTag())
              .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"))
        + QStringLiteral(".png"));

    // Saved again, B's memo joins A's correction.
    child<QTextEdit>(mine, "memoTextEdit")->setPlainText(QStringLiteral("after walk"));
    click(mine->saveButtonWidget());
    settle();
    QVERIFY(mine.isNull());
    QJsonObject expected = corrected;
    expected.insert("memo", QStringLiteral("after walk"));
    QCOMPARE(storedReading(idx, unit), expected);
}

// A corrects a reading while B's dialog shows it as it was; B presses
// Delete. The reading stays as A left it: B is told so and sees it as it is
// now, and B's next Delete, of what B now sees, removes it.
void TestTwoUsers::staleDeleteIsShownAgain_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("field"); // what A changes
    QTest::addColumn<QString>("time"); // the reading's, one of its own per row
    QTest::addColumn<QString>("mgdl"); // the reading's value as stored at first
    QTest::newRow("value") << "mg/dL"
                           << "glucose"
                           << "2024-05-08T08:30:00+02:00"
                           << "219";
    QTest::newRow("value, in mmol/L") << "mmol/L"
                                      << "glucose"
                                      << "2024-05-08T09:30:00+02:00"
                                      << "219";
    QTest::newRow("memo") << "mg/dL"
                          << "memo"
                          << "2024-05-08T10:30:00+02:00"
                          << "219";
    QTest::newRow("value, the same in mmol/L") << "mmol/L"
                                               << "next mg/dL"
                                               << "2024-05-08T11:30:00+02:00"
                                               << "216";
}

void TestTwoUsers::staleDeleteIsShownAgain()
{
    QFETCH(QString, unit);
    QFETCH(QString, field);
    QFETCH(QString, time);
    QFETCH(QString, mgdl);
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), unit);
    const QJsonObject reading = newReading(time, unit, mgdl);
    QVERIFY(!reading.isEmpty());
    const QString idx = reading.value("idx").toString();
    QPointer<ManualinputDialog> mine = openDialog(reading);
    correctAsA(reading, field, unit);
    const QJsonObject corrected = storedReading(idx, unit);
    QVERIFY(corrected != reading);

    BalloonLog said;
    NotificationRecorder reload(QStringLiteral("NOTI_MANUAL_INPUT_COMPLETE"));
    deleteConfirmed(mine);
    QCOMPARE(storedReading(idx, unit), corrected);
    QVERIFY(!mine.isNull());
    QCOMPARE(said.messages(), QStringList { kDeleteFailed + QLatin1Char('\n') + kChanged });
    // The value as the user's locale writes it.
    QCOMPARE(child<UiGlucoseEdit>(mine, "glucoseValueLineEdit")->text(),
        LocaleNumbers::toShown(corrected.value("glucose_data").toString()));
    QCOMPARE(child<QTextEdit>(mine, "memoTextEdit")->toPlainText(), corrected.value("memo").toString());
    QVERIFY(!mine->isModified());
    QCOMPARE(reload.posts, QList<bool> { false });

    deleteConfirmed(mine);
    QTRY_VERIFY(mine.isNull());
    QVERIFY(storedReading(idx).isEmpty());
}

// A adds an owner with a pet, and a pet to the owner B has on show. B's
// list management shows them, and B can choose them at once: the top bar
// names them and Profile shows the owner, not the first-owner form.
void TestTwoUsers::recordsTheOtherMadeCanBeChosen()
{
    const QString coco = seed::addPet(m_agentA, m_owner, QStringLiteral("Coco"));
    const QString grace = seed::addOwner(m_agentA, QStringLiteral("Grace"));
    const QString nabi = seed::addPet(m_agentA, grace, QStringLiteral("Nabi"), QStringLiteral("Cat"));
    QVERIFY(!coco.isEmpty() && !nabi.isEmpty());
    VetData *vet = VetData::instance();
    QCOMPARE(vet->ownerCount(), 1);
    QCOMPARE(vet->petCount(), 1);

    auto section = std::make_unique<UserMain>(0, 0, nullptr);
    section->resize(1200, 760);
    section->show();
    section->valueChanged(UserMain::ManagementTab);
    auto *lists = qobject_cast<UserManagement *>(section->currentPage());
    QVERIFY(lists);
    QTRY_VERIFY(rowOf(lists->ownerList(), "owner_idx", grace) >= 0);
    QTRY_VERIFY(rowOf(lists->petList(), "pet_idx", coco) >= 0);
    settle();

    // A pet of the owner on show, which B's lists do not hold yet.
    clickRow(lists->petTable()->tableView(), rowOf(lists->petList(), "pet_idx", coco));
    QTRY_COMPARE(m_petBox->currentText(), QStringLiteral("Coco"));
    QCOMPARE(vet->currentPetIdx(), coco);
    QCOMPARE(m_ownerBox->currentText(), QStringLiteral("Kim"));
    settle();

    // An owner B's lists do not hold, and then its pet.
    clickRow(lists->ownerTable()->tableView(), rowOf(lists->ownerList(), "owner_idx", grace));
    QTRY_COMPARE(m_ownerBox->currentText(), QStringLiteral("Grace"));
    QCOMPARE(vet->currentOwnerIdx(), grace);
    QTRY_COMPARE(m_petBox->currentText(), QStringLiteral("Nabi"));
    QTRY_VERIFY(rowOf(lists->petList(), "pet_idx", nabi) >= 0);
    settle();
    clickRow(lists->petTable()->tableView(), rowOf(lists->petList(), "pet_idx", nabi));
    QCOMPARE(vet->currentPetIdx(), nabi);
    QCOMPARE(m_petBox->currentText(), QStringLiteral("Nabi"));

    // Profile shows the owner chosen, not the form for a first owner.
    section->valueChanged(UserMain::ProfileTab);
    auto *profile = qobject_cast<UserInformation *>(section->currentPage());
    QVERIFY(profile);
    QCOMPARE(profile->invokeReason(), UserInformation::ShowCurrent);
    QTRY_VERIFY(profile->ownerLoaded());
    QCOMPARE(profile->ownerRecord().owner_name, QStringLiteral("Grace"));
    settle();

    section.reset();
    m_agentA.command(QStringLiteral("delOwners"), { { "owner_idx", grace } });
    m_agentA.command(QStringLiteral("delPets"), { { "pet_idx", coco } });
    vet->presetCurrentOwnerIdx(m_owner);
    vet->presetCurrentPetIdx(m_pet);
    vet->reloadOwnersList();
    QTRY_COMPARE(m_petBox->currentText(), QStringLiteral("Bori"));
    settle();
}

// A deletes a reading B's dialog shows. B's save or delete stores nothing,
// says that the reading is gone, closes the dialog and reloads the pages.
void TestTwoUsers::removedReadingIsToldAsRemoved_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::newRow("save") << false;
    QTest::newRow("delete") << true;
}

void TestTwoUsers::removedReadingIsToldAsRemoved()
{
    QFETCH(bool, deleting);
    const QJsonObject reading = newReading(QStringLiteral("2024-05-07T12:30:00+02:00"));
    QVERIFY(!reading.isEmpty());
    QPointer<ManualinputDialog> mine = openDialog(reading);
    QCOMPARE(AgentProcess::code(
                 m_agentA.command(QStringLiteral("delGlucose"), { { "idx", reading.value("idx").toString() } })),
        QString());

    BalloonLog said;
    NotificationRecorder reload(QStringLiteral("NOTI_MANUAL_INPUT_COMPLETE"));
    if (deleting) {
        deleteConfirmed(mine);
    } else {
        child<QTextEdit>(mine, "memoTextEdit")->setPlainText(QStringLiteral("after walk"));
        click(mine->saveButtonWidget());
    }
    settle();
    QTRY_VERIFY(mine.isNull());
    const QString failed = deleting ? kDeleteFailed : kModifyFailed;
    QCOMPARE(said.messages(), QStringList { failed + QLatin1Char('\n') + kReadingGone });
    QCOMPARE(reload.posts, QList<bool> { false });
    QVERIFY(storedReading(reading.value("idx").toString()).isEmpty());
}

// A deletes the pet B enters a reading for. B's save stores nothing, says
// that the pet is gone, and the lists load again: the top bar no longer
// names the pet.
void TestTwoUsers::removedPetIsToldAsRemoved()
{
    const QString momo = chooseNewPet();
    if (QTest::currentTestFailed())
        return;

    auto page = std::make_unique<Manuallnput>(nullptr);
    page->resize(940, 569);
    page->show();
    settle();
    QTest::keyClicks(child<UiGlucoseEdit>(page.get(), "glucoseValueLineEdit"), QStringLiteral("118"));
    QCOMPARE(AgentProcess::code(m_agentA.command(QStringLiteral("delPets"), { { "pet_idx", momo } })), QString());

    BalloonLog said;
    click(page->saveButtonWidget());
    settle();
    QCOMPARE(said.messages(), QStringList { QStringLiteral("re003 - invalid input\n") + kPetGone });
    checkPetGone(momo);
    if (QTest::currentTestFailed())
        return;
    page.reset();
    settle();
}

// A deletes the pet B imports a file into, after B's first batch. B sends
// no more, is told that the pet went with the readings already sent, and
// the lists load again.
void TestTwoUsers::petRemovedDuringImport()
{
    const QString momo = chooseNewPet();
    if (QTest::currentTestFailed())
        return;

    // Three batches' worth of readings, in Momo's export.
    QByteArray csv = "name,species,birthday,sex,\nMomo,Dog,2019-03-04,Male\ntime,org_glucose value(mg/dL),"
                     "glucose value(mg/dL),manual,cs,memo,exercise,meal,insulin_type,insulin_amount,flag_hilo,"
                     "flag_fasting,flag_nomark,flag_ketone,flag_ext,cloud,flag_meal,breed,utc_offset,\n";
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
    for (int i = 0; i < 2500; ++i)
        csv += start.addSecs(-600 * i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1()
            + " ,120,120,Y,,,,,,,,,,,,,,,UTC+01:00,\n";
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("momo.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(csv);
    file.close();

    int uploads = 0;
    m_proxyB.replyOverride = [&](const QJsonObject &command) {
        if (command.value("cmd").toString() == QLatin1String("uploadData") && ++uploads == 2)
            m_agentA.command(QStringLiteral("delPets"), { { "pet_idx", momo } });
        return QByteArray();
    };
    auto dialog = std::make_unique<DataLoadView>();
    dialog->show();
    dialog->importFile(file.fileName());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isReading(), 30000);
    QCOMPARE(dialog->readingCount(), 2500);
    BalloonLog said;
    click(dialog->uploadButton());
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isUploaded(), 30000);
    settle();
    m_proxyB.replyOverride = nullptr;

    QCOMPARE(uploads, 2);
    QVERIFY(dialog->uploadCounts().petRemoved);
    const QString told = QStringLiteral("The import stopped: another user deleted the pet \"Momo\", and with it its "
                                        "readings, those of this import among them. None of the file's readings is "
                                        "stored.");
    QCOMPARE(said.messages(), QStringList { told });
    QCOMPARE(dialog->resultView()->resultText(), told);
    checkPetGone(momo);
    if (QTest::currentTestFailed())
        return;
    dialog.reset();
    settle();
}

// A deletes the owner, or the pet, B's Profile shows; B changes a field and
// saves. B is told what A deleted and the lists load again; the page then
// shows what is left to show, not the record gone nor a claim that the data
// service does not answer, and it keeps nothing to save for the record gone.
void TestTwoUsers::removedOnProfileIsToldAsRemoved_data()
{
    QTest::addColumn<bool>("ownerDeleted"); // else only the pet shown
    QTest::addColumn<QString>("field"); // what B changes
    QTest::newRow("owner, owner's field") << true << "userEmailEdit";
    QTest::newRow("owner, pet's field") << true << "lineEdit_pet_color";
    QTest::newRow("pet") << false << "lineEdit_pet_color";
}

void TestTwoUsers::removedOnProfileIsToldAsRemoved()
{
    QFETCH(bool, ownerDeleted);
    QFETCH(QString, field);
    const QString grace = seed::addOwner(m_agentA, QStringLiteral("Grace"));
    const QString nabi = seed::addPet(m_agentA, grace, QStringLiteral("Nabi"), QStringLiteral("Cat"));
    const QString dubu = seed::addPet(m_agentA, grace, QStringLiteral("Dubu"));
    QVERIFY(!nabi.isEmpty() && !dubu.isEmpty());
    VetData *vet = VetData::instance();
    vet->chooseOwnerIdx(grace);
    QTRY_COMPARE(m_ownerBox->currentText(), QStringLiteral("Grace"));
    QTRY_VERIFY(items(m_petBox).contains(QStringLiteral("Dubu")));
    m_petBox->setCurrentIndex(items(m_petBox).indexOf(QStringLiteral("Dubu")));
    QCOMPARE(vet->currentPetIdx(), dubu);

    auto section = std::make_unique<UserMain>(0, 0, nullptr);
    section->resize(1200, 760);
    section->show();
    auto *profile = qobject_cast<UserInformation *>(section->currentPage());
    QVERIFY(profile);
    QTRY_VERIFY(profile->ownerLoaded() && profile->petLoaded());
    QCOMPARE(profile->petRecord().pet_idx, dubu);
    settle();

    if (ownerDeleted)
        QCOMPARE(
            AgentProcess::code(m_agentA.command(QStringLiteral("delOwners"), { { "owner_idx", grace } })), QString());
    else
        QCOMPARE(AgentProcess::code(m_agentA.command(QStringLiteral("delPets"), { { "pet_idx", dubu } })), QString());
    m_proxyB.commands.clear();

    BalloonLog said;
    QTest::keyClicks(child<QLineEdit>(profile, field.toLatin1().constData()), QStringLiteral("x"));
    click(profile->saveButton());
    settle();
    const QString gone = ownerDeleted && field == QLatin1String("userEmailEdit") ? kOwnerGone : kPetGone;
    QCOMPARE(said.messages(), QStringList { kProfileSaveFailed + QLatin1Char('\n') + gone });
    // The lists no longer name what A deleted.
    if (ownerDeleted) {
        QTRY_VERIFY(!items(m_ownerBox).contains(QStringLiteral("Grace")));
        QVERIFY(vet->currentOwnerIdx().isEmpty());
        QVERIFY(vet->currentPetIdx().isEmpty());
    } else {
        QTRY_VERIFY(!items(m_petBox).contains(QStringLiteral("Dubu")));
        QCOMPARE(vet->currentOwnerIdx(), grace);
        QCOMPARE(vet->currentPetIdx(), nabi);
    }
    settle();
    QVERIFY(profile->recordNotice()->isHidden());
    QVERIFY(!profile->saveButton()->isEnabled());
    QVERIFY(!profile->ownerModified());
    QVERIFY(!profile->isPetModified());
    if (ownerDeleted) {
        // No owner is chosen: none is shown and none asked for.
        QVERIFY(profile->ownerRecord().owner_idx.isEmpty());
        QVERIFY(profile->petRecord().pet_idx.isEmpty());
        QVERIFY(!profile->ownerLoaded());
        QVERIFY(m_proxyB.commandsNamed(QStringLiteral("getOwnerinfo")).isEmpty());
        checkShowsNoOwner(profile);
        if (QTest::currentTestFailed())
            return;
    } else {
        // The owner's pet that is left, as stored.
        QTRY_VERIFY(profile->petLoaded());
        QCOMPARE(profile->ownerRecord().owner_idx, grace);
        QCOMPARE(profile->petRecord().pet_idx, nabi);
        QCOMPARE(profile->petRecord().pet_name, QStringLiteral("Nabi"));
        QVERIFY(!child<QLineEdit>(profile, "lineEdit_pet_color")->text().contains(QLatin1Char('x')));
        QVERIFY(profile->speciesRadios()->isChecked(false));
        for (const char *name : { "birthdayEdit_owner", "birthdayEdit_pet" })
            QVERIFY(!child<QDateEdit>(profile, name)->text().trimmed().isEmpty());
        QVERIFY(profile->editOwnerButton()->isEnabled());
        QVERIFY(profile->editOwnerButton()->styleSheet().contains(QLatin1String("edit_normal.png")));
        QVERIFY(profile->addPetButton()->isEnabled());
        QVERIFY(profile->addPetButton()->styleSheet().contains(QLatin1String("pet_plus_normal.png")));
    }
    QCOMPARE(said.messages().size(), 1);
    // Only the refused save reached the agent.
    QCOMPARE(m_proxyB.commandsNamed(QStringLiteral("setOwnerinfo")).size()
            + m_proxyB.commandsNamed(QStringLiteral("setPetinfo")).size(),
        1);
    QTest::qWait(800); // the balloon slides in
    section->grab().save(TestPaths::artifactDir() + QStringLiteral("/two_users_profile_removed_")
        + QString::fromLatin1(QTest::currentDataTag())
              .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"))
        + QStringLiteral(".png"));

    if (ownerDeleted) {
        // The page made afresh while no owner is chosen shows the same.
        UserMain fresh(0, 0, nullptr);
        fresh.resize(1200, 760);
        fresh.show();
        settle();
        checkShowsNoOwner(qobject_cast<UserInformation *>(fresh.currentPage()));
        if (QTest::currentTestFailed())
            return;
    }

    section.reset();
    m_agentA.command(QStringLiteral("delOwners"), { { "owner_idx", grace } });
    vet->presetCurrentOwnerIdx(m_owner);
    vet->presetCurrentPetIdx(m_pet);
    vet->reloadOwnersList();
    QTRY_COMPARE(m_petBox->currentText(), QStringLiteral("Bori"));
    settle();
}

QTEST_MAIN(TestTwoUsers)
#include "tst_two_users.moc"
