/*
 * Lets the user correct or delete one stored reading and keeps the form, the record and the
 * agent's copy in step. The constructor loads the reading into the controls; edits reach
 * setModified(), which opens Save. Save checks the form, getUi() writes it into glucoseData, and
 * setGlucoseinfo() sends that beside m_shown, the reading as first displayed. The reply slots then
 * close the dialog, load what another user stored, or leave the form for another try. Save and
 * delete share m_requestPending, so one waits for the other's answer.
 */
#include "ManualinputDialog.h"

#include "InsulinRowList.h"
#include "ManualEntryRules.h"
#include "ManualEntryWidgets.h"
#include "app/LocaleNumbers.h"
#include "app/NotificationCenter.h"
#include "app/PopupHandler.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "shell/ExitConfirmDialog.h"
#include "ui_ManualinputDialog.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UIButton.h"
#include "uikit/UiCalendarOnlyButton.h"
#include "uikit/UiGlucoseEdit.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiRadio3Group.h"
#include "uikit/UiSpinbox.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

using namespace ManualEntryRules;
using namespace ManualEntryWidgets;

// Texts the dialog shows through keys chosen at run time.
static const char *const kRuntimeKeys[] = {
    QT_TRANSLATE_NOOP("ManualinputDialog", "MANUALINPUT_GLUCOSE_EMPTY_POPUP"),
    QT_TRANSLATE_NOOP("ManualinputDialog", "MANUALINPUT_MMOL/L_OUT_OF_RANGE_POPUP"),
    QT_TRANSLATE_NOOP("ManualinputDialog", "MANUALINPUT_MG/DL_OUT_OF_RANGE_POPUP"),
    QT_TRANSLATE_NOOP("ManualinputDialog", "MANUALINPUT_TIME_EMPTY_POPUP"),
};

// setupUi() connects slots such as on_dateEdit_dateChanged() by their names. Widgets built below
// do not exist yet at that moment, so they need their explicit connect() even where the slot name
// would fit.
ManualinputDialog::ManualinputDialog(const QJsonObject &reading, QWidget *parent)
    : UIDialog(parent)
    , ui(new Ui::ManualinputDialog)
{
    // The array exists so that lupdate finds the keys, which tr() receives as variables; naming it
    // here keeps the compiler from reporting it as unused.
    Q_UNUSED(kRuntimeKeys);
    ui->setupUi(this);
    // CustomizeWindowHint switches off the default window decorations, so the title and the close
    // button have to be asked for by name.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    glucoseData.setJson(reading);
    m_shown = shownReading(reading, Settings::instance()->getGlucoseUnit());

    // Made before the controls whose signals end in setModified(), because that method uses
    // saveButton without a null check.
    saveButton = iconButton(QStringLiteral(":/images/common/button/button_save.png"), "saveButton");
    ui->saveBtnLayout->addWidget(saveButton);
    connect(saveButton, &UiHIconTextButton::onClickedButton, this, &ManualinputDialog::on_saveButton_clicked);
    deleteButton = iconButton(QStringLiteral(":/images/manualEntry/button_delete.png"), "deleteButton");
    ui->deleteBtnLayout->addWidget(deleteButton);
    connect(deleteButton, &UiHIconTextButton::onClickedButton, this, &ManualinputDialog::on_deleteButton_clicked);
    addInsulinButton = ManualEntryWidgets::addInsulinButton();
    ui->insulinAddBtnLayout->addWidget(addInsulinButton);
    connect(addInsulinButton, &UiHIconTextButton::onClickedButton, this, &ManualinputDialog::onClickedAddInsulin);

    calendarButton = new UiCalendarOnlyButton;
    calendarButton->setFixedWidth(80);
    ui->calendarLayout->addWidget(calendarButton);
    connect(calendarButton, &UiCalendarOnlyButton::dateChanged, this, &ManualinputDialog::on_calendarButtonTextchanged);
    ui->dateEdit->setDisplayFormat(Settings::instance()->getDateFormat());
    // Whole days in UTC: on a local day without midnight the edit would show the day before.
    ui->dateEdit->setTimeSpec(Qt::UTC);
    // setUi() fills in the clock time but not the date, so the date needs this call of its own.
    showDate();

    mealAmountRadio = choiceRadio(Choice::MealAmount);
    ui->mealAmountRadioLayout->addWidget(mealAmountRadio);
    exerciseRadio = choiceRadio(Choice::Exercise);
    ui->exerciseRadioLayout->addWidget(exerciseRadio);
    // One slot serves both groups, since getUi() asks the groups themselves which picture is
    // checked. qOverload<>() picks the signal overload without arguments.
    for (UiRadio3Group *group : { mealAmountRadio, exerciseRadio }) {
        connect(group, qOverload<>(&UiRadio3Group::radio1Toggled), this, &ManualinputDialog::on_radio_toggled);
        connect(group, qOverload<>(&UiRadio3Group::radio2Toggled), this, &ManualinputDialog::on_radio_toggled);
        connect(group, qOverload<>(&UiRadio3Group::radio3Toggled), this, &ManualinputDialog::on_radio_toggled);
    }

    hourSpinbox = timeSpinbox(23);
    ui->hourTimeLayout->addWidget(hourSpinbox);
    minuteSpinbox = timeSpinbox(59);
    ui->minuteTimeLayout->addWidget(minuteSpinbox);
    connect(hourSpinbox, &UiSpinbox::valueChanged, this, &ManualinputDialog::on_spinbox_valueChanged);
    connect(minuteSpinbox, &UiSpinbox::valueChanged, this, &ManualinputDialog::on_spinbox_valueChanged);

    Settings *settings = Settings::instance();
    ui->widget->setStyleSheet(settings->styleSheet());
    styleInsulinCombo(ui->insulinComboBox);

    deleteButton->hide();
    if (isByHand())
        deleteButton->show();

    setUpGlucoseField(ui->glucoseValueLineEdit, ui->glucoseUnit, this);
    ui->memoTextEdit->setAcceptRichText(false);

    InsulinRowList::Look look { 15, true, QSize(90, 90), tr("U"), this };
    m_rows = new InsulinRowList(ui->insulinAmountLayout, look, this);
    connect(m_rows, &InsulinRowList::deleteClicked, this, &ManualinputDialog::on_DeleteList_clicked);
    connect(m_rows, &InsulinRowList::amountEdited, this, &ManualinputDialog::on_insulinLine_textEdited);

    // This also empties insulinsInDB, so setUi() leaves the insulin combo box and its add button
    // disabled until the request sent at the end brings names.
    clearUi();
    // The reading is shown at once: the names only add to the insulin offer,
    // and Save waits for a change the user makes.
    setUi();
    getinsulinsInDB();
}

// The rows go first, while the layout they were built on still exists. Deleting a child here takes
// it off its parent's list, so the base class does not delete it again. Deleting ui frees the
// struct of pointers; the widgets in it go with the dialog.
ManualinputDialog::~ManualinputDialog()
{
    delete m_rows;
    m_rows = nullptr;
    delete calendarButton;
    delete ui;
}

// Blocking dateEdit keeps on_dateEdit_dateChanged() from marking the form as changed by the user.
// The calendar button is not blocked, so setUi() has to run after this method to reset the mark,
// as it does in the constructor and in showStoredReading().
void ManualinputDialog::showDate()
{
    // Date and clock time come from one source, so a save that leaves them
    // alone finds them as they were loaded.
    const QDate date
        = shownDateTime(glucoseData.value(QStringLiteral("time")), glucoseData.value(QStringLiteral("dDate"))).date();
    calendarButton->setDate(date);
    ui->dateEdit->blockSignals(true);
    ui->dateEdit->setDate(date);
    ui->dateEdit->blockSignals(false);
}

// A missing mark or any other text counts as a meter reading, which locks date, time and glucose
// value in setUi().
bool ManualinputDialog::isByHand() const
{
    return glucoseData.value(QStringLiteral("manual")) == QLatin1String("Y");
}

void ManualinputDialog::showWarning(const QString &text)
{
    UIBalloonAlertView::showMessage(text, 0, 2000, false, 14);
}

// Each true raises the count, even when the form is already modified, so a late answer can tell
// newer edits from those it stored. Saved at count 3, then edited once: m_changes is 4 and
// m_changesAtSave 3, and on_finished_setGlucoseinfo() keeps the dialog open. Passing false leaves
// the count alone.
void ManualinputDialog::setModified(bool value)
{
    if (value)
        ++m_changes;
    modified = value;
    saveButton->setEnabled(value);
}

// Empties the controls but not the date, and drops nothing from the record except the insulin
// names. Clearing the memo can run its textChanged slot and so mark the form modified; setUi()
// must follow to take that mark back.
void ManualinputDialog::clearUi()
{
    hourSpinbox->setValue(0);
    minuteSpinbox->setValue(0);
    ui->glucoseValueLineEdit->clear();
    mealAmountRadio->setChecked(0);
    exerciseRadio->setChecked(0);
    glucoseData.insulinsInDB.clear();
    m_rows->clear();
    ui->insulinComboBox->clear();
    ui->memoTextEdit->clear();
}

// The request and its pet are noted before sending, so the answer can be matched even if it comes
// at once.
void ManualinputDialog::getinsulinsInDB()
{
    m_insulinRequestPet = VetData::instance()->currentPetIdx();
    auto *request = new SLObject;
    m_insulinRequest = request;
    connect(request, &SLObject::executeCmd, this, &ManualinputDialog::on_finished_getinsulinsInDB);
    request->sendJsonCmd(agentCommand("getHealthinfo", { { QStringLiteral("pet_idx"), m_insulinRequestPet } }));
}

// sender() is the request that answered; one that is no longer the noted request is dropped. When
// the pet has changed meanwhile, insulinsInDB keeps its content and the combo box is rebuilt from
// that.
void ManualinputDialog::on_finished_getinsulinsInDB(QJsonObject *result)
{
    if (sender() != m_insulinRequest)
        return;
    m_insulinRequest = nullptr;
    PopupHandler::instance()->checkReply(result, QString());
    // Names for a pet that is no longer current are not this pet's.
    if (m_insulinRequestPet == VetData::instance()->currentPetIdx())
        insulinNamesIn(result, &glucoseData.insulinsInDB);
    // What the user changed meanwhile stays.
    showInsulinNames();
}

// Loads the record into the controls, apart from the date, which showDate() sets. The enabled
// state given to the glucose field matters beyond its looks: setGlucoseinfo() reads it to decide
// whether value and time may be sent.
void ManualinputDialog::setUi()
{
    const bool byHand = isByHand();
    ui->dateEdit->setEnabled(byHand);
    calendarButton->setEnabled(byHand);
    ui->glucoseValueLineEdit->setEnabled(byHand);
    hourSpinbox->setEnabled(byHand);
    minuteSpinbox->setEnabled(byHand);

    const QDateTime shown
        = shownDateTime(glucoseData.value(QStringLiteral("time")), glucoseData.value(QStringLiteral("dDate")));
    hourSpinbox->setValue(shown.time().hour());
    minuteSpinbox->setValue(shown.time().minute());
    // The reference for sameShownTime(): a save compares date, hour and minute with this to see
    // whether the user moved the reading.
    loadedDateTime = shown;

    mealAmountRadio->setChecked(radioForChoice(glucoseData.value(QStringLiteral("mealAmount"))));
    exerciseRadio->setChecked(radioForChoice(glucoseData.value(QStringLiteral("exercise"))));

    // Plain text: a memo that looks like markup comes back exactly as stored.
    // A longer stored memo (an import may hold one) is kept whole, not cut.
    const QString memo = glucoseData.value(QStringLiteral("memo"));
    // Has to be set before setPlainText(), which emits textChanged: on_memoTextEdit_textChanged()
    // would otherwise cut a long stored memo to the earlier limit.
    m_memoLimit = qMax(int(kMemoMaxLength), memo.size());
    ui->memoTextEdit->setPlainText(memo);
    ui->glucoseValueLineEdit->setText(LocaleNumbers::toShown(glucoseData.value(QStringLiteral("glucose_data"))));

    showInsulinNames();
    setInsulinListToUi();
    // Comes last because the setters above can run the change slots, which would leave Save
    // enabled on a form nobody touched.
    setModified(false);
}

// Rebuilds just the offer, from names joined by "|". Without names the combo box and the add
// button are disabled, while insulin rows already in the form stay, since they belong to m_rows.
void ManualinputDialog::showInsulinNames()
{
    ui->insulinComboBox->setEditable(false);
    ui->insulinComboBox->clear();
    if (!glucoseData.insulinsInDB.isEmpty()) {
        addInsulinButton->setEnabled(true);
        ui->insulinComboBox->setEnabled(true);
        insulinStringListatDB = glucoseData.insulinsInDB.split(QLatin1Char('|'));
        offerInsulinNames(ui->insulinComboBox, offeredInsulinNames(glucoseData.insulinsInDB));
    } else {
        insulinStringListatDB.clear();
        addInsulinButton->setEnabled(false);
        ui->insulinComboBox->setEnabled(false);
    }
}

// Pairs names and amounts by position. Types "A|B|C" with amounts "2|3" give A with 2, B with 3
// and C with an empty amount, because QStringList::value() returns an empty string past the end.
void ManualinputDialog::setInsulinListToUi()
{
    m_rows->clear();
    const QString types = glucoseData.value(QStringLiteral("insulin_type"));
    const QString amounts = glucoseData.value(QStringLiteral("insulin_amount"));
    if (types.isEmpty() || amounts.isEmpty())
        return;
    const QStringList names = types.split(QLatin1Char('|'));
    const QStringList values = amounts.split(QLatin1Char('|'));
    for (int j = 0; j < names.size(); ++j) {
        // The index still moves on, so later names keep their own amounts: in "A||C" the name C
        // takes the third amount, not the second.
        if (names.at(j).isEmpty())
            continue;
        // A shorter amount list leaves the row empty, so saving asks for it.
        const QString amount = LocaleNumbers::toShown(values.value(j));
        m_rows->addRow(names.at(j), &amount);
    }
}

// Does not mark the form modified itself; typing an amount does, through
// on_insulinLine_textEdited().
void ManualinputDialog::onClickedAddInsulin()
{
    m_rows->addChosen(ui->insulinComboBox->currentText());
}

void ManualinputDialog::on_DeleteList_clicked(UIButton *sender)
{
    if (m_rows->removeRow(sender))
        setModified(true);
}

// The checks run in a fixed order, and the first that fails shows its warning and sends nothing.
// The record is not touched before all have passed, as getUi() runs inside setGlucoseinfo().
void ManualinputDialog::on_saveButton_clicked()
{
    // True while either a save or a delete waits for its answer. A second request now would carry
    // an m_shown that the first may be about to outdate.
    if (m_requestPending) {
        PopupHandler::instance()->showNotAnsweredYet();
        return;
    }
    // The result is the position of the first row without an amount, so 0 already means a gap and
    // a negative number means none.
    if (firstMissingAmount(m_rows->amounts()) >= 0) {
        showWarning(tr("MANUALINPUT_INSULIN_VALUE_INSERT_POPUP"));
        return;
    }
    // Date, time and glucose value are locked for a meter reading, so the checks below have
    // nothing the user could correct.
    if (!isByHand()) {
        setGlucoseinfo();
        return;
    }
    const GlucoseCheck check = checkGlucose(ui->glucoseValueLineEdit->text());
    if (check == GlucoseCheck::Empty) {
        showWarning(tr(glucoseMessageKey(check)));
        return;
    }
    if (check == GlucoseCheck::OutOfRange) {
        showWarning(tr(glucoseMessageKey(check)));
        return;
    }
    // Must come before the toInt() calls: an empty field would turn into 0 there, and a blank time
    // would be taken for midnight.
    if (const char *key = emptyTimeMessageKey(hourSpinbox->valueText(), minuteSpinbox->valueText())) {
        showWarning(tr(key));
        return;
    }
    // Moved to a time the clock skips: nothing is sent, so nothing is reported as saved.
    const QDate date = calendarButton->date();
    // A stored time is checked only once it was moved. Loaded as 14:05 and still showing 14:05, it
    // passes unchecked; changed to 02:30 on a day whose clock jumps from 02:00 to 03:00, it is
    // refused. A reading without idx always counts as moved.
    const int hour = hourSpinbox->valueText().toInt();
    const int minute = minuteSpinbox->valueText().toInt();
    const bool moved
        = glucoseData.value(QStringLiteral("idx")).isEmpty() || !sameShownTime(loadedDateTime, date, hour, minute);
    if (const char *key = moved ? timeMessageKey(date, hour, minute) : nullptr) {
        showWarning(tr(key));
        return;
    }
    setGlucoseinfo();
}

// Besides the validation in on_saveButton_clicked(), nothing checks the fields again here, so it
// must run after that. Its result tells setGlucoseinfo() whether the time belongs in the request.
bool ManualinputDialog::getUi()
{
    const bool newReading = glucoseData.value(QStringLiteral("idx")).isEmpty();
    if (newReading)
        glucoseData = GlucoseDataModel();

    const QDate date = calendarButton->date();
    const int hour = hourSpinbox->valueText().toInt();
    const int minute = minuteSpinbox->valueText().toInt();
    // The stored time is rewritten only when the user moved it, and then
    // with the instant that belongs to it.
    const bool moved = newReading || !sameShownTime(loadedDateTime, date, hour, minute);
    // An hour changed and then set back counts as not moved, so the stored texts stay exactly as
    // they were. Both values are written together because they describe the same moment.
    if (moved) {
        glucoseData.setValue(QStringLiteral("time"), timeText(date, hour, minute));
        glucoseData.setValue(QStringLiteral("dDate"), dDateText(date, hour, minute));
    }

    glucoseData.setValue(QStringLiteral("glucose_data"), LocaleNumbers::toStored(ui->glucoseValueLineEdit->text()));
    glucoseData.setValue(QStringLiteral("glucose_unit"), Settings::instance()->getGlucoseUnit());
    // No picture chosen leaves the stored choice.
    const QString exercise = checkedChoice(exerciseRadio);
    if (!exercise.isEmpty())
        glucoseData.setValue(QStringLiteral("exercise"), exercise);
    const QString mealAmount = checkedChoice(mealAmountRadio);
    if (!mealAmount.isEmpty())
        glucoseData.setValue(QStringLiteral("mealAmount"), mealAmount);
    glucoseData.setValue(QStringLiteral("insulin_type"), m_rows->typeText());
    glucoseData.setValue(QStringLiteral("insulin_amount"), m_rows->amountText());
    // A record without the mark is stored as "N", which agrees with isByHand() taking a missing
    // mark for a meter reading.
    const QString manual = glucoseData.value(QStringLiteral("manual"));
    if (manual.isEmpty())
        glucoseData.setValue(QStringLiteral("manual"), QStringLiteral("N"));
    glucoseData.setValue(QStringLiteral("memo"), ui->memoTextEdit->toPlainText());
    return moved;
}

// A filled idx makes this an update, an empty one an addition. Record, flags and counters are all
// set before the request leaves, so the reply slot finds them in place.
void ManualinputDialog::setGlucoseinfo()
{
    const bool withGlucose = ui->glucoseValueLineEdit->isEnabled();
    const bool moved = getUi();
    // Both conditions are needed: a meter reading's time is not offered for change, and an unmoved
    // time of a hand-entered one need not be sent.
    const bool withDateTime = withGlucose && moved;
    timeChanged = withDateTime;
    const bool update = !glucoseData.value(QStringLiteral("idx")).isEmpty();
    m_sent = glucoseData.toJson(withGlucose, withDateTime);
    QJsonObject command = agentCommand(update ? "setGlucose" : "addGlucose", m_sent);
    // How the reading was shown goes beside the changes: the agent stores
    // nothing when another user changed the reading since.
    if (update)
        command.insert(QStringLiteral("data"), QJsonArray { m_sent, m_shown });
    qDebug() << QJsonDocument(command).toJson(QJsonDocument::Compact);
    auto *request = new SLObject;
    // Connected before the dialog's own slot. Qt runs slots in the order they were connected, so
    // the pages behind hear of the change before the dialog closes.
    announceWhenStored(request, withDateTime);
    connect(request, &SLObject::executeCmd, this, &ManualinputDialog::on_finished_setGlucoseinfo);
    m_requestPending = true;
    m_changesAtSave = m_changes;
    request->sendJsonCmd(command);
}

// Handles the fates of a save in turn: reading removed, stored, changed by another user, or
// failed. The pending flag is cleared first on every path, or Save and Delete would stay refused.
void ManualinputDialog::on_finished_setGlucoseinfo(QJsonObject *result)
{
    m_requestPending = false;
    // Comes before checkReply() because closeRemoved() shows the reply's message itself, after the
    // dialog has closed.
    if (PopupHandler::recordFateOf(result) == PopupHandler::RecordFate::ReadingRemoved) {
        closeRemoved(result);
        return;
    }
    PopupHandler::instance()->checkReply(result, QString());
    if (isStored(result)) {
        // glucoseData still holds what was sent, since edits stay in the controls until the next
        // getUi(). If the time went from 14:05 to 15:10 in this save, loadedDateTime becomes
        // 15:10, and a following save of a new memo does not send the time again.
        if (m_changes != m_changesAtSave) {
            // Answered late, after the user changed the form again: what was
            // sent is now the stored reading, and the newer changes stay for
            // a Save of their own.
            if (timeChanged)
                loadedDateTime = shownDateTime(
                    glucoseData.value(QStringLiteral("time")), glucoseData.value(QStringLiteral("dDate")));
            // Without this the next Save would go out beside the state from before this one, and
            // the agent would take the user's own save for a foreign change.
            m_shown = shownAfterSave(m_shown, m_sent);
            return;
        }
        setModified(false);
        finish(timeChanged);
        return;
    }
    // The reply brings the reading as now stored. It replaces the form, including the edits that
    // were refused; with an empty object the form stays as it is.
    if (PopupHandler::recordFateOf(result) == PopupHandler::RecordFate::ReadingChanged) {
        showStoredReading(result->value(QStringLiteral("glucose")).toObject());
        return;
    }
    // Not stored: the form stays as the user left it, so the save can be tried again.
    // A request that may have reached the agent is not called unsaved.
    if (!result && SLObject::failureBeingDelivered() != SLObject::Failure::MayHaveArrived)
        showWarning(tr("MANUALINPUT_SERVER_REQUEST_EMPTY_POPUP"));
    else if (!PopupHandler::verdictFor(result, QString()).showMessage)
        showWarning(tr("MANUALINPUT_SAVE_FAIL_POPUP"));
}

void ManualinputDialog::on_deleteButton_clicked()
{
    if (!isByHand())
        return;
    if (m_requestPending) {
        PopupHandler::instance()->showNotAnsweredYet();
        return;
    }
    bool confirmed = false;
    auto *question = new ExitConfirmDialog(0, tr("MANUALINPUT_DELETE_TITLE"), tr("MANUALINPUT_DELETE_CONFIRM"));
    // The lambda may hold a reference to the local variable because exec() returns only once the
    // question is closed.
    connect(question, &ExitConfirmDialog::onClickedOk, this, [&confirmed]() { confirmed = true; });
    question->exec();
    // The question has closed: only now does the reading go.
    if (confirmed)
        remove_manualGlucose();
}

// Sends just the idx as the target, with m_shown beside it. The flag false tells the observers
// that no reading moved in time.
void ManualinputDialog::remove_manualGlucose()
{
    auto *request = new SLObject;
    announceWhenStored(request, false);
    connect(request, &SLObject::executeCmd, this, &ManualinputDialog::on_finished_remove_manualGlucose);
    m_requestPending = true;
    const QJsonObject target { { QStringLiteral("idx"), glucoseData.value(QStringLiteral("idx")) } };
    QJsonObject command = agentCommand("delGlucose", target);
    // As with a save: a reading another user changed since it was shown stays.
    command.insert(QStringLiteral("data"), QJsonArray { target, m_shown });
    request->sendJsonCmd(command);
}

// Follows the same order as the save reply. After a foreign change the dialog shows the stored
// reading with a fresh m_shown, so a second delete is judged against that. A stored delete closes
// the dialog whatever edits were open.
void ManualinputDialog::on_finished_remove_manualGlucose(QJsonObject *reslut)
{
    m_requestPending = false;
    if (PopupHandler::recordFateOf(reslut) == PopupHandler::RecordFate::ReadingRemoved) {
        closeRemoved(reslut);
        return;
    }
    PopupHandler::instance()->checkReply(reslut, QStringLiteral("delGlucose"));
    if (!reslut)
        qDebug() << "result is empty";
    if (isStored(reslut)) {
        finish(false);
        return;
    }
    if (PopupHandler::recordFateOf(reslut) == PopupHandler::RecordFate::ReadingChanged) {
        showStoredReading(reslut->value(QStringLiteral("glucose")).toObject());
        return;
    }
    if (reslut && !PopupHandler::verdictFor(reslut, QString()).showMessage)
        showWarning(tr("MANUALINPUT_DELETE_FAIL_POPUP"));
}

// The lambda captures the request and a copy of the flag but nothing of the dialog, which may be
// gone when the answer comes.
void ManualinputDialog::announceWhenStored(SLObject *request, bool timeMoved)
{
    // Tied to the request, not to the dialog: an answer that comes after the
    // user closed the dialog still brings the pages behind it up to date.
    connect(request, &SLObject::executeCmd, request, [request, timeMoved](QJsonObject *result) {
        if (isStored(result))
            NotificationCenter::postNotification(
                request, QStringLiteral("NOTI_MANUAL_INPUT_COMPLETE"), Qt::DirectConnection, Q_ARG(bool, timeMoved));
    });
}

// m_shown is renewed along with the record, or the next save would be refused for the same change
// again. showDate() goes before setUi(), whose last step resets the modified mark. The
// announcement is made here because a refused request does not count as stored, which keeps
// announceWhenStored() silent.
void ManualinputDialog::showStoredReading(const QJsonObject &reading)
{
    if (reading.isEmpty())
        return;
    glucoseData.setJson(reading); // the pet's insulin names stay
    m_shown = shownReading(reading, Settings::instance()->getGlucoseUnit());
    showDate();
    setUi();
    announceChange();
}

// The request was not stored, so announceWhenStored() posts nothing and the pages behind learn of
// the deletion from here.
void ManualinputDialog::closeRemoved(const QJsonObject *reply)
{
    announceChange();
    close();
    // On the window behind: this dialog goes, and its balloons with it.
    const PopupHandler::Verdict verdict = PopupHandler::verdictFor(reply, QString());
    UIBalloonAlertView::showMessage(PopupHandler::textOf(verdict), verdict.type, verdict.durationMs, true, 14);
}

void ManualinputDialog::announceChange()
{
    NotificationCenter::postNotification(
        this, QStringLiteral("NOTI_MANUAL_INPUT_COMPLETE"), Qt::DirectConnection, Q_ARG(bool, false));
}

// Posts no notification itself: the connection made by announceWhenStored() has already done so.
void ManualinputDialog::finish(bool timeMoved)
{
    timeChanged = timeMoved;
    close();
}

void ManualinputDialog::on_cancelButton_clicked()
{
    close();
}

// textEdited comes from the user's typing and not from setText() or clear(), so loading a reading
// does not end up here. An edit that brought "e", "E" or "+" is taken back and does not count as a
// change.
void ManualinputDialog::on_glucoseValueLineEdit_textEdited(QString text)
{
    if (isCleanNumberEdit(ui->glucoseValueLineEdit, text))
        setModified(true);
}

void ManualinputDialog::on_radio_toggled()
{
    setModified(true);
}

// textChanged also fires when code sets the text, which is one reason for setUi() to finish with
// setModified(false).
void ManualinputDialog::on_memoTextEdit_textChanged()
{
    if (keepMemoWithin(ui->memoTextEdit, m_memoLimit))
        setModified(true);
}

// The signal passes the text but not its row, so m_rows is left to find and strip the characters.
void ManualinputDialog::on_insulinLine_textEdited(QString text)
{
    if (hasExponentCharacters(text))
        m_rows->stripExponentCharacters();
    else
        setModified(true);
}

// Blocking dateEdit keeps the new date from travelling back to the calendar button through
// on_dateEdit_dateChanged().
void ManualinputDialog::on_calendarButtonTextchanged()
{
    ui->dateEdit->blockSignals(true);
    ui->dateEdit->setDate(calendarButton->date());
    ui->dateEdit->blockSignals(false);
    setModified(true);
}

void ManualinputDialog::on_spinbox_valueChanged()
{
    setModified(true);
}

// Should the button signal this change in turn, on_calendarButtonTextchanged() sets the same date
// with dateEdit blocked, and the exchange ends there.
void ManualinputDialog::on_dateEdit_dateChanged(QDate date)
{
    calendarButton->setDate(date);
    setModified(true);
}
