/*
 * Takes a new reading for the current pet and sends it to the agent. The form belongs to m_petIdx;
 * when the current pet changes, it is emptied and that pet's insulin names are requested. Edits
 * reach setModified(), which opens Save and Cancel. Save checks the fields, getUi() builds a fresh
 * record from them, and setGlucoseinfo() keeps a copy of what it sends. The reply empties the form
 * only if pet and reading still match that copy.
 */
#include "Manuallnput.h"

#include "InsulinRowList.h"
#include "ManualEntryRules.h"
#include "ManualEntryWidgets.h"
#include "app/AgentTrouble.h"
#include "app/LocaleNumbers.h"
#include "app/NotificationCenter.h"
#include "app/PopupHandler.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "ui_Manuallnput.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UIButton.h"
#include "uikit/UiCalendarOnlyButton.h"
#include "uikit/UiGlucoseEdit.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiRadio3Group.h"
#include "uikit/UiRecordNotice.h"
#include "uikit/UiSpinbox.h"

#include <QDebug>
#include <QJsonDocument>
#include <QTime>

using namespace ManualEntryRules;
using namespace ManualEntryWidgets;

// Texts the page shows through keys chosen at run time.
static const char *const kRuntimeKeys[] = {
    QT_TRANSLATE_NOOP("Manuallnput", "MANUALINPUT_GLUCOSE_EMPTY_POPUP"),
    QT_TRANSLATE_NOOP("Manuallnput", "MANUALINPUT_MMOL/L_OUT_OF_RANGE_POPUP"),
    QT_TRANSLATE_NOOP("Manuallnput", "MANUALINPUT_MG/DL_OUT_OF_RANGE_POPUP"),
    QT_TRANSLATE_NOOP("Manuallnput", "MANUALINPUT_TIME_EMPTY_POPUP"),
};

// Slots for widgets of the form are connected by name inside setupUi(); the controls built
// afterwards need their own connect(). The observers are registered last, when all the widgets
// that clearUi() touches exist.
Manuallnput::Manuallnput(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::Manuallnput)
{
    Q_UNUSED(kRuntimeKeys);
    ui->setupUi(this);
    // Made before the lock, which leaves the page's own notice its place.
    m_notice = new UiRecordNotice(this);
    // Nothing typed here could be stored while the data service cannot be
    // reached: the page says why instead of taking a reading.
    new UiStoreLock(this, this);

    calendarButton = new UiCalendarOnlyButton;
    calendarButton->setFixedWidth(80);
    ui->calendarLayout->addWidget(calendarButton);
    connect(calendarButton, &UiCalendarOnlyButton::dateChanged, this, &Manuallnput::on_calendarButtonTextchanged);
    ui->dateEdit->setDisplayFormat(Settings::instance()->getDateFormat());
    // Whole days in UTC: on a local day without midnight the edit would show the day before.
    ui->dateEdit->setTimeSpec(Qt::UTC);

    hoursTimeSpinBox = timeSpinbox(23);
    ui->hourTimeLayout->addWidget(hoursTimeSpinBox);
    connect(hoursTimeSpinBox, &UiSpinbox::valueChanged, this, &Manuallnput::on_hoursTimeSpinBox_valueChanged);
    minuteTimeSpinBox = timeSpinbox(59);
    ui->minuteTimeLayout->addWidget(minuteTimeSpinBox);
    connect(minuteTimeSpinBox, &UiSpinbox::valueChanged, this, &Manuallnput::on_minuteTimeSpinBox_valueChanged);

    mealAmountRadio = choiceRadio(Choice::MealAmount);
    ui->mealAmountRadioLayout->addWidget(mealAmountRadio);
    connect(mealAmountRadio, qOverload<>(&UiRadio3Group::radio1Toggled), this,
        &Manuallnput::on_mealAmountGoodRadio_toggled);
    connect(mealAmountRadio, qOverload<>(&UiRadio3Group::radio2Toggled), this,
        &Manuallnput::on_mealAmountNormalRadio_toggled);
    connect(
        mealAmountRadio, qOverload<>(&UiRadio3Group::radio3Toggled), this, &Manuallnput::on_mealAmountBadRadio_toggled);
    exerciseRadio = choiceRadio(Choice::Exercise);
    ui->exerciseRadioLayout->addWidget(exerciseRadio);
    connect(
        exerciseRadio, qOverload<>(&UiRadio3Group::radio1Toggled), this, &Manuallnput::on_exerciseGoodRadio_toggled);
    connect(
        exerciseRadio, qOverload<>(&UiRadio3Group::radio2Toggled), this, &Manuallnput::on_exerciseNormalRadio_toggled);
    connect(exerciseRadio, qOverload<>(&UiRadio3Group::radio3Toggled), this, &Manuallnput::on_exerciseBadRadio_toggled);
    // Both groups start without a choice, and shownReading() then leaves the field out instead of
    // storing a default the user never picked.
    mealAmountRadio->setChecked(0);
    exerciseRadio->setChecked(0);

    saveButton = iconButton(QStringLiteral(":/images/common/button/button_save.png"), "saveButton");
    ui->saveBtnLayout->addWidget(saveButton);
    connect(saveButton, &UiHIconTextButton::onClickedButton, this, &Manuallnput::on_saveButton_clicked);
    cancelButton = iconButton(QStringLiteral(":/images/common/button/button_cancel.png"), "cancelButton");
    ui->cancelBtnLayout->addWidget(cancelButton);
    connect(cancelButton, &UiHIconTextButton::onClickedButton, this, &Manuallnput::on_cancelButton_clicked);
    // A message that sends the user to save again must not lie over the
    // buttons and take their clicks while it shows.
    UIBalloonAlertView::keepClear(saveButton);
    UIBalloonAlertView::keepClear(cancelButton);
    addInsulinButton = ManualEntryWidgets::addInsulinButton();
    ui->insulinAddBtnLayout->addWidget(addInsulinButton);
    connect(addInsulinButton, &UiHIconTextButton::onClickedButton, this, &Manuallnput::onClickedAddInsulin);

    ui->memoTextEdit->clear();
    ui->memoTextEdit->setAcceptRichText(false);
    ui->memoTextEdit->setStyleSheet(QStringLiteral("border: 0px; color: #501c3b; font: 16px; font-family: %1;")
                                        .arg(Settings::instance()->fontFamily()));

    setUpGlucoseField(ui->glucoseValueLineEdit, ui->glucoseUnit, this);
    styleInsulinCombo(ui->insulinComboBox);

    InsulinRowList::Look look { 17, false, QSize(100, 30), tr("U"), this };
    m_rows = new InsulinRowList(ui->insulinAmountLayout, look, this);
    connect(m_rows, &InsulinRowList::deleteClicked, this, &Manuallnput::on_DeleteList_clicked);
    connect(m_rows, &InsulinRowList::amountEdited, this, &Manuallnput::on_insulinLine_textEdited);

    // Date and time are shown at once, not only once the pet's insulin names
    // came: a save reads what the page shows.
    showCurrentTime();
    // Showing the time runs the date and spin box slots, which mark the form modified; this takes
    // the mark back so that Save and Cancel start disabled.
    setModified(false);
    // Set before the observers are registered, because followCurrentPet() compares with it and
    // would otherwise take the first reload for a change of pet.
    m_petIdx = VetData::instance()->currentPetIdx();
    getinsulinsInDB();
    // The slots are named as text, so the compiler does not notice when one is renamed or gets
    // other parameters.
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_CURRENT_PET_INDEX_CHANGED"), "currentPetChanged(int)");
    NotificationCenter::addObserver(
        this, QStringLiteral("NOTI_CURRENT_OWNER_INDEX_CHANGED"), "currentOwnerChanged(int,bool)");
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_PETS_LIST_RELOADED"), "followCurrentPet()");
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_OWNERS_LIST_RELOADED_LAST"), "followCurrentPet()");
}

// Mirrors the constructor: each observer added there is removed here by the same name. The child
// widgets deleted by hand leave their parent's list, so the base class does not delete them twice.
Manuallnput::~Manuallnput()
{
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_CURRENT_PET_INDEX_CHANGED"));
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_CURRENT_OWNER_INDEX_CHANGED"));
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_PETS_LIST_RELOADED"));
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_OWNERS_LIST_RELOADED_LAST"));
    delete m_rows;
    m_rows = nullptr;
    delete calendarButton;
    delete hoursTimeSpinBox;
    delete minuteTimeSpinBox;
    delete ui;
}

void Manuallnput::showWarning(const QString &text)
{
    UIBalloonAlertView::showMessage(text, 0, 2000, false, 14);
}

// Cancel follows the same flag as Save, so both buttons must exist before the first call.
void Manuallnput::setModified(bool value)
{
    modified = value;
    saveButton->setEnabled(value);
    cancelButton->setEnabled(value);
}

// Drops whatever was typed for the pet before. The index passed in is merely logged; the pet
// itself is read from VetData. setModified(false) follows clearUi() because clearing runs the
// change slots.
void Manuallnput::currentPetChanged(int petIndex)
{
    qDebug() << petIndex;
    m_petIdx = VetData::instance()->currentPetIdx();
    clearUi();
    setModified(false);
    getinsulinsInDB();
}

void Manuallnput::currentOwnerChanged(int, bool)
{
    followCurrentPet();
}

// Owner changes and reloaded lists may or may not bring another pet, so the ids decide. With
// m_petIdx "12" and "12" still current nothing happens; with "15" current the form is emptied and
// the names for "15" are requested.
void Manuallnput::followCurrentPet()
{
    // The same pet after a reload keeps what was typed for it.
    if (VetData::instance()->currentPetIdx() != m_petIdx)
        currentPetChanged(VetData::instance()->currentPetIndex());
}

// Overwriting m_insulinRequest is what retires an earlier request: its answer and its timeout no
// longer match and are ignored.
void Manuallnput::getinsulinsInDB()
{
    m_insulinRequestPet = VetData::instance()->currentPetIdx();
    auto *request = new SLObject;
    m_insulinRequest = request;
    connect(request, &SLObject::executeCmd, this, &Manuallnput::on_finished_getinsulinsInDB);
    // Without the pet's insulin names the page would look ready with none to offer.
    connect(request, &SLObject::notAnsweredInTime, this, [this, request] {
        // A retired request that runs out of time says nothing about the one now awaited, so it
        // must not raise the notice.
        if (request == m_insulinRequest)
            m_notice->showNotYet();
    });
    request->sendJsonCmd(agentCommand("getHealthinfo", { { QStringLiteral("pet_idx"), m_insulinRequestPet } }));
}

void Manuallnput::on_finished_getinsulinsInDB(QJsonObject *result)
{
    // Only the latest request counts, and only while its pet is current.
    if (sender() != m_insulinRequest || m_insulinRequestPet != VetData::instance()->currentPetIdx()) {
        qDebug() << "insulin names for" << m_insulinRequestPet << "come too late";
        return;
    }
    // From here on the answer counts, even a failed one: the notice goes, and checkReply() gets
    // the result. A null result leaves the names and the controls as they are.
    m_insulinRequest = nullptr;
    m_notice->hide();
    PopupHandler::instance()->checkReply(result, QString());
    if (!result)
        return;
    insulinNamesIn(result, &glucoseData.insulinsInDB);
    setUi();
}

// Runs when the insulin names arrive. An untouched form opened at 14:03 moves on to 14:05 if they
// come then, while a changed one keeps 14:03.
void Manuallnput::setUi()
{
    // A late answer leaves what the user changed meanwhile, date and time too.
    const bool changed = modified;
    if (!changed)
        showCurrentTime();

    // Without names there is nothing to add, so the button and the combo box are disabled
    // together.
    const bool offered = !glucoseData.insulinsInDB.isEmpty();
    addInsulinButton->setEnabled(offered);
    ui->insulinComboBox->setEnabled(offered);
    if (offered) {
        insulinStringListatDB = glucoseData.insulinsInDB.split(QLatin1Char('|'));
        const QStringList names = offeredInsulinNames(glucoseData.insulinsInDB);
        qDebug() << names;
        offerInsulinNames(ui->insulinComboBox, names);
    }
    // Puts back the state from before: showCurrentTime() may have run the change slots, and a form
    // the user had already changed must keep its Save button.
    setModified(changed);
}

// Sets dateEdit, and a changed date reaches the calendar button through on_dateEdit_dateChanged().
// The setters can mark the form modified, so the mark has to be set again afterwards, here or by
// whoever calls clearUi().
void Manuallnput::showCurrentTime()
{
    ui->dateEdit->setDate(QDate::currentDate());
    const QTime now = QTime::currentTime();
    hoursTimeSpinBox->setValue(now.hour());
    minuteTimeSpinBox->setValue(now.minute());
}

void Manuallnput::clearUi()
{
    // Set directly as well, since dateEdit signals nothing when it already shows today.
    calendarButton->setDate(QDate::currentDate());
    showCurrentTime();
    ui->glucoseValueLineEdit->clear();
    ui->insulinComboBox->clear();
    mealAmountRadio->setChecked(0);
    exerciseRadio->setChecked(0);
    m_rows->clear();
    ui->memoTextEdit->clear();
    // The new model has no insulin names either, so whoever calls clearUi() must also call
    // getinsulinsInDB(), or the next reading could not be given insulin.
    glucoseData = GlucoseDataModel();
}

void Manuallnput::onClickedAddInsulin()
{
    m_rows->addChosen(ui->insulinComboBox->currentText());
}

void Manuallnput::on_DeleteList_clicked(UIButton *sender)
{
    if (m_rows->removeRow(sender))
        setModified(true);
}

// The first failing check shows its warning and ends the attempt with nothing sent. Unlike an edit
// of a stored reading, the time is checked on every save, as there is no earlier time that could
// be kept.
void Manuallnput::on_saveButton_clicked()
{
    // The reading before is still on its way; storing this one beside it
    // waits until the user knows whether that one was stored.
    if (m_saveRequest) {
        PopupHandler::instance()->showNotAnsweredYet();
        return;
    }
    // A value out of range is removed so that a new one can be typed at once. clear() does not
    // emit textEdited, so the modified mark stays as it was.
    const GlucoseCheck check = checkGlucose(ui->glucoseValueLineEdit->text());
    if (check != GlucoseCheck::Ok) {
        if (check == GlucoseCheck::OutOfRange)
            ui->glucoseValueLineEdit->clear();
        showWarning(tr(glucoseMessageKey(check)));
        return;
    }
    // A position from 0 upwards names a row without an amount; a negative result means that no
    // amount is missing.
    if (firstMissingAmount(m_rows->amounts()) >= 0) {
        showWarning(tr("MANUALINPUT_INSULIN_VALUE_INSERT_POPUP"));
        return;
    }
    // Checked before toInt() is used below, which would read an empty field as 0 and store
    // midnight.
    if (const char *key = emptyTimeMessageKey(hoursTimeSpinBox->valueText(), minuteTimeSpinBox->valueText())) {
        showWarning(tr(key));
        return;
    }
    if (const char *key = timeMessageKey(
            ui->dateEdit->date(), hoursTimeSpinBox->valueText().toInt(), minuteTimeSpinBox->valueText().toInt())) {
        showWarning(tr(key));
        return;
    }
    // The form stays as typed until the agent has stored the reading.
    setGlucoseinfo();
}

// clearUi() has dropped the insulin names, hence the new request, and the mark is reset after the
// clearing has run the change slots. A save already on its way is not called back; its answer is
// still handled.
void Manuallnput::on_cancelButton_clicked()
{
    clearUi();
    getinsulinsInDB();
    setModified(false);
}

// Builds a record from the controls without changing anything. Both getUi() and the comparison in
// on_finished_setGlucoseinfo() use it, so a field added here is sent and compared alike.
GlucoseDataModel Manuallnput::shownReading() const
{
    GlucoseDataModel reading;
    reading.setValue(QStringLiteral("time"),
        timeText(ui->dateEdit->date(), hoursTimeSpinBox->valueText().toInt(), minuteTimeSpinBox->valueText().toInt()));
    reading.setValue(QStringLiteral("glucose_data"), LocaleNumbers::toStored(ui->glucoseValueLineEdit->text()));
    reading.setValue(QStringLiteral("glucose_unit"), Settings::instance()->getGlucoseUnit());
    const QString exercise = checkedChoice(exerciseRadio);
    if (!exercise.isEmpty())
        reading.setValue(QStringLiteral("exercise"), exercise);
    const QString mealAmount = checkedChoice(mealAmountRadio);
    if (!mealAmount.isEmpty())
        reading.setValue(QStringLiteral("mealAmount"), mealAmount);
    reading.setValue(QStringLiteral("insulin_type"), m_rows->typeText());
    reading.setValue(QStringLiteral("insulin_amount"), m_rows->amountText());
    // This exact mark is what later lets ManualinputDialog change every field of the reading and
    // delete it.
    reading.setValue(QStringLiteral("manual"), QStringLiteral("Y"));
    reading.setValue(QStringLiteral("memo"), ui->memoTextEdit->toPlainText());
    return reading;
}

void Manuallnput::getUi()
{
    // Each save starts from an empty reading, so nothing of an earlier try stays.
    const QString insulins = glucoseData.insulinsInDB;
    // Replaces the whole model, insulin names included, so they are saved before and put back
    // after. Otherwise a save that fails would leave the model without the names still on offer.
    glucoseData = shownReading();
    glucoseData.insulinsInDB = insulins;
    qDebug() << QJsonDocument(glucoseData.toJson()).toJson(QJsonDocument::Compact);
}

// Works in the order guard, record, copies, request. It always adds a reading; changing a stored
// one is not done on this page.
void Manuallnput::setGlucoseinfo()
{
    const QString current = VetData::instance()->currentPetIdx();
    // Keeps a reading from going to the wrong pet if the current one changed without the form
    // following. Form for "12" with "15" current: nothing is sent and the pet-changed text shows;
    // with no current pet it is the no-pet text.
    if (m_petIdx.isEmpty() || m_petIdx != current) {
        qWarning() << "no reading stored: the form belongs to pet" << m_petIdx << "- the current pet is" << current;
        // The form stays as typed: the user chooses the pet and saves again,
        // told long enough to read what to do.
        UIBalloonAlertView::showMessage(
            current.isEmpty() ? tr("MANUALINPUT_NO_PET_POPUP") : tr("MANUALINPUT_PET_CHANGED_POPUP"), 0,
            AgentTrouble::kBalloonMs, false, 14);
        return;
    }
    getUi();
    QJsonObject reading = glucoseData.toJson(true, true);
    reading.insert(QStringLiteral("pet_idx"), m_petIdx);
    // Copies are needed because m_petIdx and glucoseData can both be replaced, by a change of pet
    // or by Cancel, before the answer arrives.
    m_savePet = m_petIdx;
    m_sentReading = glucoseData;
    const QJsonObject command = agentCommand("addGlucose", reading);
    qDebug() << QJsonDocument(command).toJson(QJsonDocument::Compact);
    auto *request = new SLObject;
    // Noted before sending; while it is set, on_saveButton_clicked() refuses another save.
    m_saveRequest = request;
    connect(request, &SLObject::executeCmd, this, &Manuallnput::on_finished_setGlucoseinfo);
    request->sendJsonCmd(command);
}

// Clears m_saveRequest first on every path, so Save works again after a failure. The form is then
// still marked modified, and a click sends it once more.
void Manuallnput::on_finished_setGlucoseinfo(QJsonObject *result)
{
    m_saveRequest = nullptr;
    PopupHandler::instance()->checkReply(result, QString());
    if (!isStored(result)) {
        // Kept as typed; the message says why.
        if (result && !PopupHandler::verdictFor(result, QString()).showMessage)
            showWarning(tr("MANUALINPUT_SAVE_FAIL_POPUP"));
        return;
    }
    // Shown before the form is looked at, because the reading is stored whether or not the form
    // has moved on.
    UIBalloonAlertView::showMessage(tr("POPUPHANDLER_GLUCOSE_DATA_ADDED_POPUP"), 2, 2000, false, 14);
    // The form already follows another pet, or the user changed it after
    // Save (the answer came late): what it shows is not the reading stored.
    // The reading's values are compared; the pet's insulin names are no part
    // of it.
    if (m_savePet != m_petIdx || shownReading() != m_sentReading) {
        // Sent with 14:05 and set to 14:20 before the answer, the time texts differ, so the form
        // stays and Save would add it as a second reading. An edit taken back in time compares
        // equal and counts as no change.
        qDebug() << "the form changed while the reading was on its way; it stays as typed";
        return;
    }
    clearUi();
    // Ask for the names again so the next reading can carry insulin too.
    getinsulinsInDB();
    setModified(false);
}

void Manuallnput::on_glucoseValueLineEdit_textEdited(QString text)
{
    if (isCleanNumberEdit(ui->glucoseValueLineEdit, text))
        setModified(true);
}

// The slots of the six pictures just mark the form; which picture is checked is read by
// shownReading().
void Manuallnput::on_exerciseGoodRadio_toggled()
{
    setModified(true);
}

void Manuallnput::on_exerciseNormalRadio_toggled()
{
    setModified(true);
}

void Manuallnput::on_exerciseBadRadio_toggled()
{
    setModified(true);
}

void Manuallnput::on_mealAmountGoodRadio_toggled()
{
    setModified(true);
}

void Manuallnput::on_mealAmountNormalRadio_toggled()
{
    setModified(true);
}

void Manuallnput::on_mealAmountBadRadio_toggled()
{
    setModified(true);
}

// The limit is fixed here, as this page never loads a stored memo that might be longer.
void Manuallnput::on_memoTextEdit_textChanged()
{
    if (keepMemoWithin(ui->memoTextEdit, kMemoMaxLength))
        setModified(true);
}

// Also runs when showCurrentTime() sets the hour, which is why the mark is put right after each
// such call.
void Manuallnput::on_hoursTimeSpinBox_valueChanged()
{
    setModified(true);
}

void Manuallnput::on_minuteTimeSpinBox_valueChanged()
{
    setModified(true);
}

// The characters are stripped through m_rows because the text alone does not tell which row it
// came from. An edit that brought them does not count as a change.
void Manuallnput::on_insulinLine_textEdited(QString text)
{
    if (hasExponentCharacters(text))
        m_rows->stripExponentCharacters();
    else
        setModified(true);
}

// Needs no setModified(): a date that differs makes dateEdit emit dateChanged, and
// on_dateEdit_dateChanged() marks the form.
void Manuallnput::on_calendarButtonTextchanged()
{
    ui->dateEdit->setDate(calendarButton->date());
}

// The meeting point for both date controls. Blocking the calendar button keeps its dateChanged
// from sending the same date back to dateEdit.
void Manuallnput::on_dateEdit_dateChanged(QDate date)
{
    setModified(true);
    calendarButton->blockSignals(true);
    calendarButton->setDate(date);
    calendarButton->blockSignals(false);
}
