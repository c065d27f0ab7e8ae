/*
 * Shows one pet's health record in a form, lets it be edited and stores it through JSON commands.
 * Loading clears the widgets or closes the page, sends a request tagged with the pet, and fills
 * m_record and the widgets from the reply. Saving runs the other way: the widgets are read back
 * into m_record, which is sent, and a stored save ends in a fresh load. m_loadedPet gates saving
 * and is empty from the start of a load until its record has arrived, while m_loadRequest and
 * m_saveRequest tell which replies and clicks still count. The insulin names, their labels and
 * their delete buttons are held in lists that are addressed by the same row number.
 */
#include "UserHealth.h"

#include "UserHealthForm.h"
#include "app/LocaleNumbers.h"
#include "app/NotificationCenter.h"
#include "app/PopupHandler.h"
#include "app/RecordReply.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "uikit/KitInput.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UIButton.h"
#include "uikit/UICalendarButton.h"
#include "uikit/UiDoubleEdit.h"
#include "uikit/UiGlucoseEdit.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiRadio2Group.h"
#include "uikit/UiRecordNotice.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Key of the dynamic property that ties a request to its pet. sendForPet() writes it and
// askedPet() reads it back in the reply slots.
const char kPetProperty[] = "kanoroPet";

// A request that remembers the pet it asked for.
SLObject *sendForPet(
    QObject *page, const QString &cmd, const QJsonObject &params, const char *replySlot, const QString &pet)
{
    // The pet travels on the request itself, because the current pet may have changed by the time
    // the reply comes. The pointer returned to the page is kept only to be compared or tested for
    // null, never to reach into the request.
    auto *request = new SLObject(nullptr);
    request->setProperty(kPetProperty, pet);
    // The reply slot arrives as a string, so callers must wrap it in SLOT() with the exact
    // signature. It is connected before the command is sent, so that no reply can come before
    // someone listens.
    QObject::connect(request, SIGNAL(executeCmd(QJsonObject *)), page, replySlot);
    QJsonObject command { { QStringLiteral("ver"), QStringLiteral("1.0") }, { QStringLiteral("cmd"), cmd } };
    // The parameters go in as the single element of an array, so the command reads {"ver": "1.0",
    // "cmd": ..., "data": [{...}]}.
    command.insert(QStringLiteral("data"), QJsonArray { params });
    request->sendJsonCmd(command);
    return request;
}

QString askedPet(QObject *request)
{
    // Without a sender, as when a reply slot is called directly, the answer is an empty string.
    return request ? request->property(kPetProperty).toString() : QString();
}

UiHIconTextButton *imageButton(const char *name, const QString &normal, const QString &over, const QString &icon)
{
    auto *button = new UiHIconTextButton(normal, over, true, false, nullptr);
    button->setObjectName(QLatin1String(name));
    button->setIcon(icon);
    return button;
}

QString isoDate(const QDate &date)
{
    return Settings::dateToIsoDateString(date);
}

// Reads year-month-day: "2024-03-05" gives 5 March 2024. Anything else ends as today: an empty
// text has one part instead of three, "2024-02-30" is no valid date, and a part that is no number
// becomes 0, which QDate rejects. The record itself is not changed here.
QDate dateOrToday(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() == 3) {
        const QDate date(parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt());
        if (date.isValid())
            return date;
    }
    return QDate::currentDate();
}

} // namespace

UserHealth::UserHealth(QWidget *parent)
    : QWidget(parent)
    , ui(new UserHealthForm)
{
    // Must come first, since the layouts filled below belong to the form. The widgets made without
    // a parent get one when they are added to those layouts.
    ui->setupUi(this);
    m_notice = new UiRecordNotice(this);

    m_heightUnitGroup = new UiRadio2Group(QStringLiteral("cm"), QStringLiteral("ft"), true, nullptr);
    m_heightUnitGroup->setObjectName(QStringLiteral("heightUnitGroup"));
    ui->heightRadioLayout->addWidget(m_heightUnitGroup);
    connect(m_heightUnitGroup, SIGNAL(radio1Toggled()), this, SLOT(on_cmRadio_clicked()));
    connect(m_heightUnitGroup, SIGNAL(radio2Toggled()), this, SLOT(on_ftRadio_clicked()));
    // Both groups drive one unit system.
    m_weightUnitGroup = new UiRadio2Group(QStringLiteral("kg"), QStringLiteral("lbs"), true, nullptr);
    m_weightUnitGroup->setObjectName(QStringLiteral("weightUnitGroup"));
    ui->weightRadioLayout->addWidget(m_weightUnitGroup);
    connect(m_weightUnitGroup, SIGNAL(radio1Toggled()), this, SLOT(on_cmRadio_clicked()));
    connect(m_weightUnitGroup, SIGNAL(radio2Toggled()), this, SLOT(on_ftRadio_clicked()));
    // The first option stands for No and the second for Yes. setChecked(true) picks the first and
    // setChecked(false) the second, so isChecked(false) asks whether insulin is on; in the unit
    // groups the same call asks for ft or lbs.
    m_insulinGroup = new UiRadio2Group(QStringLiteral("NO"), QStringLiteral("YES"), true, nullptr);
    m_insulinGroup->setObjectName(QStringLiteral("insulinGroup"));
    ui->insulinRadioLayout->addWidget(m_insulinGroup);
    connect(m_insulinGroup, SIGNAL(radio1Toggled()), this, SLOT(on_insulinNoRadio_clicked()));
    connect(m_insulinGroup, SIGNAL(radio2Toggled()), this, SLOT(on_insulinYesRadio_clicked()));

    m_diagnosisCalendar = new UICalendarButton(nullptr);
    m_diagnosisCalendar->setObjectName(QStringLiteral("diagnosisCalendar"));
    m_diagnosisCalendar->setFixedWidth(140);
    ui->diagnosisCalenderLayout->addWidget(m_diagnosisCalendar);
    connect(m_diagnosisCalendar, &UICalendarButton::dateChanged, this, &UserHealth::getDateFromCalendar_diagnosis);
    m_insulinCalendar = new UICalendarButton(nullptr);
    m_insulinCalendar->setObjectName(QStringLiteral("insulinCalendar"));
    m_insulinCalendar->setFixedWidth(140);
    ui->insulinCalendarLayout->addWidget(m_insulinCalendar);
    connect(m_insulinCalendar, &UICalendarButton::dateChanged, this, &UserHealth::getDateFromCalendar_insulin);

    const QString plusNormal = QStringLiteral(":/images/users/plus_normal.png");
    const QString plusOver = QStringLiteral(":/images/manualEntry/plus_over.png");
    const QString plusIcon = QStringLiteral(":/images/manualEntry/insulin_plus_normal.png");
    m_insulinAddButton = imageButton("insulinAddButton", plusNormal, plusOver, plusIcon);
    m_insulinTextAddButton = imageButton("insulinTextAddButton", plusNormal, plusOver, plusIcon);
    for (UiHIconTextButton *button : { m_insulinAddButton, m_insulinTextAddButton }) {
        button->disabledImage = QStringLiteral(":/images/manualEntry/plus_disabled.png");
        button->disabledIconImage = QStringLiteral(":/images/manualEntry/insulin_plus_disabled.png");
    }
    ui->insulinAddLayout->addWidget(m_insulinAddButton);
    ui->insulinTextAddLayout->addWidget(m_insulinTextAddButton);
    connect(m_insulinAddButton, &UiHIconTextButton::onClickedButton, this, &UserHealth::on_insulinAddButton_clicked);
    connect(m_insulinTextAddButton, &UiHIconTextButton::onClickedButton, this,
        &UserHealth::on_insulinTextAddButton_clicked);

    const QString buttonNormal = QStringLiteral(":/images/common/button/button_normal.png");
    const QString buttonOver = QStringLiteral(":/images/common/button/button_over.png");
    m_saveButton
        = imageButton("saveButton", buttonNormal, buttonOver, QStringLiteral(":/images/common/button/button_save.png"));
    ui->saveBtnLayout->addWidget(m_saveButton);
    m_cancelButton = imageButton(
        "cancelButton", buttonNormal, buttonOver, QStringLiteral(":/images/common/button/button_cancel.png"));
    ui->cancelBtnLayout->addWidget(m_cancelButton);
    connect(m_saveButton, &UiHIconTextButton::onClickedButton, this, &UserHealth::on_saveButton_clicked);
    connect(m_cancelButton, &UiHIconTextButton::onClickedButton, this, &UserHealth::on_cancelButton_clicked);

    ui->targetLabel->setText(tr("USER_HEALTH_BLOOD_SUGAR_TARGET") + QLatin1Char('(')
        + Settings::instance()->getGlucoseUnit() + QLatin1Char(')'));
    ui->userheightEdit->setRange(0, 1000, 2);
    ui->userweightEdit->setRange(0, 1000, 1);
    ui->insulinDirectinputLineEdit->setPlaceholderText(tr("USER_HEALTH_DIRECT_INPUT"));
    for (UiGlucoseEdit *edit :
        { ui->beginPreMealLineEdit, ui->endPreMealLineEdit, ui->hyperglycemiaLineEdit, ui->hypoglycemiaLineEdit })
        edit->updateMaxLength();

    // Has to wait until the groups, calendars, buttons and the notice exist, because starting a
    // load blanks, disables or hides them.
    getHealthinfo();

    // Both notifications end in the same slot. It ignores the index it is handed and asks VetData
    // for the current pet, so a reloaded list also refreshes the record when the pet is still the
    // same.
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_CURRENT_PET_INDEX_CHANGED"), "currentPetChanged(int)");
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_PETS_LIST_RELOADED"), "currentPetChanged(int)");
}

// The observers go first, so that no notification starts a load on a page being torn down. The
// insulin rows must be removed before the form is deleted, because removeInsulinRow() works on a
// layout reached through it.
UserHealth::~UserHealth()
{
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_CURRENT_PET_INDEX_CHANGED"));
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_PETS_LIST_RELOADED"));
    m_insulinNames.clear();
    while (!m_insulinLabels.isEmpty())
        removeInsulinRow(m_insulinLabels.size() - 1);
    delete m_diagnosisCalendar;
    delete m_insulinCalendar;
    delete ui;
}

// ---- loading and saving ----

void UserHealth::currentPetChanged(int)
{
    clearInsulinList();
    getHealthinfo();
}

// Starts a load and makes any earlier one stale. When the pet is the one already shown, its values
// stay visible on the closed page until the reply; when it is another pet, the widgets are blanked
// at once, so that no record stands under the wrong pet.
void UserHealth::getHealthinfo()
{
    const QString pet = VetData::instance()->currentPetIdx();
    // Nothing may be saved until this pet's record has arrived.
    m_loadedPet.clear();
    m_loadRequest = nullptr;
    m_notice->hide();
    if (pet.isEmpty() || pet != m_shownPet) {
        // The record on show belongs to no pet, or to another one.
        m_shownPet.clear();
        m_record = HealthRecord();
        setUi();
    }
    // With no pet there is nothing to ask for. The page stays closed, and since m_loadRequest is
    // null by now, a late reply to an earlier load is dropped.
    if (pet.isEmpty()) {
        setEnabled(false);
        setEnableRecordControls(false);
        return;
    }
    // Closed until the record has arrived: what was typed meanwhile would
    // be replaced by it.
    setEnabled(false);
    // Lifts the explicit disabling left by a time without a pet. The page itself is closed, so
    // these children stay unusable until the reply opens it.
    setEnableRecordControls(true);
    setModified(false);
    SLObject *request = sendForPet(this, QStringLiteral("getHealthinfo"),
        { { QStringLiteral("pet_idx"), pet },
            { QStringLiteral("glucose_unit"), Settings::instance()->getGlucoseUnit() } },
        SLOT(on_finished_getHealthinfo(QJsonObject *)), pet);
    m_loadRequest = request;
    // A closed blank page past the bound says its record is on its way,
    // rather than passing for one that cannot be changed.
    connect(request, &SLObject::notAnsweredInTime, this, [this, request] {
        if (request == m_loadRequest)
            m_notice->showNotYet();
    });
}

void UserHealth::on_finished_getHealthinfo(QJsonObject *result)
{
    const QString pet = askedPet(sender());
    // Both tests are needed. After switching from pet A to B and back to A, the first and the
    // third request both carry A, and only the pointer tells the newest; the pet test drops a
    // reply when the current pet has moved on without a new load.
    if (sender() != m_loadRequest || pet != VetData::instance()->currentPetIdx()) {
        qDebug() << "health record of pet" << pet << "came after a newer load; dropped";
        return;
    }
    m_loadRequest = nullptr;
    if (!RecordReply::holds(result, QStringLiteral("healthinfo"))) {
        // What the page shows is no stored record: it is closed, so that no
        // save can store it over the real one.
        qWarning() << "health record of pet" << pet << "did not load; the page is not editable";
        PopupHandler::instance()->checkReply(result, QString());
        m_shownPet.clear();
        m_record = HealthRecord();
        setUi();
        setEnabled(false);
        m_notice->showNotice();
        return;
    }
    m_notice->hide();
    setEnabled(true);
    // The reply was checked for a record above, so it can be dereferenced here. m_loadedPet is set
    // only from this point on, which is what allows saving again.
    m_record.readFrom(*result);
    m_loadedPet = pet;
    m_shownPet = pet;
    setUi();
}

void UserHealth::on_saveButton_clicked()
{
    const QString pet = VetData::instance()->currentPetIdx();
    // The buttons are already off without a loaded record, but the current pet may have changed
    // without the page having started its load yet. Saving then would store what is shown for a
    // pet that is no longer current.
    if (m_loadedPet.isEmpty() || m_loadedPet != pet)
        return;
    // One save at a time: the agent may store two in either order.
    if (m_saveRequest) {
        PopupHandler::instance()->showNotAnsweredYet();
        return;
    }
    if (!clearOutOfRangeTargets())
        return;
    setHealthinfo();
}

// Returns true when the save may go on. Otherwise the refused targets are emptied, a message says
// why, and the save is dropped so that the user can type them again.
bool UserHealth::clearOutOfRangeTargets()
{
    // The order is a contract with HealthRules::checkTargets(): the entries it reports as cleared
    // are positions in this list. An entry of 2 empties the hypoglycemia edit, so swapping two
    // edits here would clear the wrong one.
    QList<QLineEdit *> edits
        = { ui->beginPreMealLineEdit, ui->endPreMealLineEdit, ui->hypoglycemiaLineEdit, ui->hyperglycemiaLineEdit };
    QStringList texts;
    for (QLineEdit *edit : edits)
        texts << edit->text();
    Settings *settings = Settings::instance();
    const QString unit = settings->getGlucoseUnit();
    const SettingRules::TargetResult result = HealthRules::checkTargets(
        texts, [settings, unit](double value) { return settings->isGlucoseInRange(value, unit); });
    if (result.check == SettingRules::TargetCheck::Passed)
        return true;
    for (int entry : result.cleared)
        edits.at(entry)->clear();
    showMessage(HealthRules::targetMessageKey(result.check, settings->isMmolUnit()));
    return false;
}

void UserHealth::setHealthinfo()
{
    // m_record takes over the widgets before the snapshot and the request are made, so that both
    // describe the same record. The snapshot is what the reply is later compared with.
    collectHealthinfo();
    m_sentState = shownState();
    m_saveRequest = sendForPet(this, QStringLiteral("setHealthinfo"),
        m_record.saveParameters(m_loadedPet, Settings::instance()->getGlucoseUnit()),
        SLOT(on_finished_setHealthinfo(QJsonObject *)), m_loadedPet);
}

void UserHealth::on_finished_setHealthinfo(QJsonObject *result)
{
    // Released before any of the returns below, since a pointer left here would block each later
    // save and cancel. The reply is also checked before the pet is compared, so a failure is
    // handled even when the user has moved on to another pet.
    m_saveRequest = nullptr;
    const bool stored = PopupHandler::instance()->checkReply(result, QString());
    if (askedPet(sender()) != VetData::instance()->currentPetIdx())
        return;
    // A refused or unanswered save keeps the edits for another try.
    if (!stored) {
        qDebug() << "setHealthinfo failed; the edits stay";
        setModified(true);
        return;
    }
    // Changed after Save while the answer was on its way: what the page
    // shows is not what was stored, and stays for a Save of its own.
    if (shownState() != m_sentState) {
        qDebug() << "the record changed while its save was on its way; it stays as typed";
        setModified(true);
        return;
    }
    setModified(false);
    clearInsulinList();
    fillInsulinTypes();
    ui->insulinDirectinputLineEdit->clear();
    // The stored record is fetched again, so that the page shows what the agent holds and not
    // merely what was sent.
    getHealthinfo();
}

void UserHealth::on_cancelButton_clicked()
{
    // The record shown again must be the one the save on its way leaves.
    if (m_saveRequest) {
        PopupHandler::instance()->showNotAnsweredYet();
        return;
    }
    // Cancel has no local copy to go back to: picking a date, switching units or a refused save
    // has already changed m_record. The old values therefore come from a new load.
    clearInsulinList();
    ui->insulinTypeCombo->setCurrentIndex(0);
    ui->insulinCombo->setCurrentIndex(0);
    ui->insulinDirectinputLineEdit->clear();
    getHealthinfo();
    setModified(false);
}

void UserHealth::usersListReloaded()
{
    m_record.pet_idx = VetData::instance()->currentPetIdx();
}

// ---- showing and collecting ----

void UserHealth::setUi()
{
    // Height and weight must be in their edits before the units are looked at, because
    // convertBodyUnits() reads the numbers back from there.
    ui->userheightEdit->setText(LocaleNumbers::toShown(m_record.height));
    ui->userweightEdit->setText(LocaleNumbers::toShown(m_record.weight));
    const QString cm = tr("cm");
    const QString kg = tr("kg");
    const QString no = tr("N");
    // An empty unit counts as metric and an empty insulin flag as No, so a blank record shows cm,
    // kg and NO. The strings compared are the same translated ones that shownRecord() writes.
    m_heightUnitGroup->setChecked(m_record.height_unit.isEmpty() || m_record.height_unit == cm);
    m_weightUnitGroup->setChecked(m_record.weight_unit.isEmpty() || m_record.weight_unit == kg);
    m_insulinGroup->setChecked(m_record.is_insulin.isEmpty() || m_record.is_insulin == no);
    if (m_heightUnitGroup->isChecked(false)) {
        // A weight stored in kilograms is shown in pounds beside feet, so
        // the number always matches the unit it is saved under.
        convertBodyUnits(HealthRules::BodySystem::Imperial);
        setUnitRadios(QStringLiteral("ft"));
    }
    // The handlers are called directly to bring the insulin controls in line with the flag. They
    // also mark the page as modified, which the last line of this method takes back.
    if (m_insulinGroup->isChecked(false))
        on_insulinYesRadio_clicked();
    else
        on_insulinNoRadio_clicked();
    // Rows left from an earlier showing would stand twice.
    while (!m_insulinLabels.isEmpty())
        removeInsulinRow(m_insulinLabels.size() - 1);
    m_insulinNames = HealthRules::splitInsulins(m_record.insulins);
    // Set anew at each showing, so the edits follow the unit chosen in the settings at that time,
    // before their texts are filled in.
    setGlucoseUnits();
    // Each target keeps the mg/dL value it was shown from, so a save that
    // leaves it alone stores it unchanged.
    ui->beginPreMealLineEdit->setTextWithMgdl(
        LocaleNumbers::toShown(m_record.begin_propose), m_record.begin_propose_mgdl);
    ui->endPreMealLineEdit->setTextWithMgdl(LocaleNumbers::toShown(m_record.end_propose), m_record.end_propose_mgdl);
    ui->hyperglycemiaLineEdit->setTextWithMgdl(
        LocaleNumbers::toShown(m_record.hyperglycemia), m_record.hyperglycemia_mgdl);
    ui->hypoglycemiaLineEdit->setTextWithMgdl(
        LocaleNumbers::toShown(m_record.hypoglycemia), m_record.hypoglycemia_mgdl);
    fillInsulinTypes();
    fillInsulinNames(ui->insulinTypeCombo->currentIndex());
    setInsulinListToUi();
    setCalendarDates();
    // Must stay last: the steps above run handlers that mark the page as modified, and merely
    // showing a record is no edit.
    setModified(false);
}

HealthRecord UserHealth::shownRecord() const
{
    // Starts from a copy, so that fields not read from a widget below, such as the two dates and
    // the pet index, keep their values.
    HealthRecord shown = m_record;
    shown.height = LocaleNumbers::toStored(ui->userheightEdit->text());
    shown.weight = LocaleNumbers::toStored(ui->userweightEdit->text());
    shown.height_unit = m_heightUnitGroup->isChecked(false) ? tr("ft") : tr("cm");
    shown.weight_unit = m_weightUnitGroup->isChecked(false) ? tr("lbs") : tr("kg");
    shown.is_insulin = m_insulinGroup->isChecked(false) ? tr("Y") : tr("N");
    const bool mmol = Settings::instance()->isMmolUnit();
    // Prefers the mg/dL value the edit still holds and converts the text only when there is none.
    // Converting back and forth would drift in mmol/L: 100 mg/dL shown as 5.6 would come back near
    // 101.
    const auto toMgdl = [mmol](const UiGlucoseEdit *edit) {
        const QString exact = edit->exactMgdl();
        return exact.isEmpty() ? HealthRules::targetToMgdl(edit->text(), mmol) : exact;
    };
    shown.begin_propose = toMgdl(ui->beginPreMealLineEdit);
    shown.end_propose = toMgdl(ui->endPreMealLineEdit);
    shown.hypoglycemia = toMgdl(ui->hypoglycemiaLineEdit);
    shown.hyperglycemia = toMgdl(ui->hyperglycemiaLineEdit);
    // Taken from the list of names and not from the labels, whose text may be a display form of
    // the name.
    shown.insulins = HealthRules::joinInsulins(m_insulinNames);
    return shown;
}

// Two equal results mean that nothing changed between them. The loaded pet is part of the state,
// so a load begun after the save also makes them differ.
QJsonObject UserHealth::shownState() const
{
    const HealthRecord shown = shownRecord();
    QJsonObject state = shown.saveParameters(m_loadedPet, Settings::instance()->getGlucoseUnit());
    // Kept while insulin is off, and typed but not yet added to the list.
    state.insert(QStringLiteral("insulins"), shown.insulins);
    state.insert(QStringLiteral("insulin_starting_period"), shown.insulin_starting_period);
    state.insert(QStringLiteral("typedInsulin"), ui->insulinDirectinputLineEdit->text());
    return state;
}

void UserHealth::collectHealthinfo()
{
    m_record = shownRecord();
}

// The page can count as modified while both buttons stay off, as during a load. The buttons are
// refreshed only here, so code that changes m_loadedPet has to call this afterwards.
void UserHealth::setModified(bool modified)
{
    m_modified = modified;
    // Save and cancel wait for the current pet's record.
    const bool enable = modified && !m_loadedPet.isEmpty();
    m_saveButton->setEnabled(enable);
    m_cancelButton->setEnabled(enable);
}

void UserHealth::setEnableRecordControls(bool enable)
{
    m_diagnosisCalendar->setEnabled(enable);
    // Enabled here whether or not the pet gets insulin; the Yes or No handler run by setUi()
    // settles it once the record is shown.
    m_insulinCalendar->setEnabled(enable);
    m_heightUnitGroup->setEnabled(enable);
    m_weightUnitGroup->setEnabled(enable);
    m_insulinGroup->setEnabled(enable);
}

void UserHealth::setGlucoseUnits()
{
    const QString unit = Settings::instance()->isMmolUnit() ? QStringLiteral("mmol/L") : QStringLiteral("mg/dL");
    for (UiGlucoseEdit *edit :
        { ui->beginPreMealLineEdit, ui->endPreMealLineEdit, ui->hypoglycemiaLineEdit, ui->hyperglycemiaLineEdit })
        edit->setUnit(unit);
}

// Takes the numbers from the edits, so typed but unsaved values are converted too, and their units
// from m_record. The new units must be written back with the numbers: if 10 kg became about 22 lbs
// while m_record still said kg, the next conversion would take 22 for kilograms.
void UserHealth::convertBodyUnits(HealthRules::BodySystem target)
{
    const HealthRules::BodyData shown { m_record.height_unit, LocaleNumbers::toStored(ui->userheightEdit->text()),
        m_record.weight_unit, LocaleNumbers::toStored(ui->userweightEdit->text()) };
    const HealthRules::BodyData converted = HealthRules::convertBody(shown, target);
    m_record.height_unit = converted.heightUnit;
    m_record.weight_unit = converted.weightUnit;
    ui->userheightEdit->setText(LocaleNumbers::toShown(converted.height));
    ui->userweightEdit->setText(LocaleNumbers::toShown(converted.weight));
}

void UserHealth::setUnitRadios(const QString &unit)
{
    const bool metric = !HealthRules::isImperialUnit(unit);
    m_heightUnitGroup->setChecked(metric);
    m_weightUnitGroup->setChecked(metric);
}

void UserHealth::setCalendarDates()
{
    m_diagnosisCalendar->setDate(dateOrToday(m_record.time_of_diagnosis));
    m_insulinCalendar->setDate(dateOrToday(m_record.insulin_starting_period));
}

// ---- editing ----

void UserHealth::getDateFromCalendar_diagnosis(QDate date)
{
    setModified(true);
    // Written straight into m_record, as shownRecord() does not ask the calendars. The text edits,
    // in contrast, are read only when the record is collected.
    m_record.time_of_diagnosis = isoDate(date);
}

void UserHealth::getDateFromCalendar_insulin(QDate date)
{
    setModified(true);
    m_record.insulin_starting_period = isoDate(date);
}

// The widget must be a QLineEdit, as the cast is not checked. setText() does not emit textEdited,
// so putting the cleaned text back does not call the slot again.
void UserHealth::filterEdit(QWidget *widget, const QString &text)
{
    auto *edit = qobject_cast<QLineEdit *>(widget);
    QString cleaned = edit->text();
    if (text.contains(QLatin1Char('e')) || text.contains(QLatin1Char('E')) || text.contains(QLatin1Char('+'))) {
        HealthRules::stripExponentChars(&cleaned);
        edit->setText(cleaned);
        return;
    }
    setModified(true);
}

void UserHealth::on_userheightEdit_textEdited(QString text)
{
    filterEdit(ui->userheightEdit, text);
}

void UserHealth::on_userweightEdit_textEdited(QString text)
{
    filterEdit(ui->userweightEdit, text);
}

void UserHealth::on_beginPreMealLineEdit_textEdited(QString text)
{
    filterEdit(ui->beginPreMealLineEdit, text);
}

void UserHealth::on_endPreMealLineEdit_textEdited(QString text)
{
    filterEdit(ui->endPreMealLineEdit, text);
}

void UserHealth::on_hypoglycemiaLineEdit_textEdited(QString text)
{
    filterEdit(ui->hypoglycemiaLineEdit, text);
}

void UserHealth::on_hyperglycemiaLineEdit_textEdited(QString text)
{
    filterEdit(ui->hyperglycemiaLineEdit, text);
}

void UserHealth::on_insulinDirectinputLineEdit_textEdited(QString)
{
    setModified(true);
}

void UserHealth::on_ftRadio_clicked()
{
    convertBodyUnits(HealthRules::BodySystem::Imperial);
    setUnitRadios(QStringLiteral("ft"));
    setModified(true);
}

void UserHealth::on_cmRadio_clicked()
{
    convertBodyUnits(HealthRules::BodySystem::Metric);
    setUnitRadios(QStringLiteral("cm"));
    setModified(true);
}

void UserHealth::on_comboBox_activated(int)
{
    setModified(true);
}

void UserHealth::on_insulinNoRadio_toggled(bool)
{
    setModified(true);
}

void UserHealth::on_insulinYesRadio_toggled(bool)
{
    ui->insulinListLayout->setEnabled(true);
    setModified(true);
}

void UserHealth::on_insulinDatecombo_activated(int)
{
    setModified(true);
}

void UserHealth::on_insulinTypeCombo_activated(int)
{
    setModified(true);
}

void UserHealth::on_insulinCombo_activated(int)
{
    setModified(true);
}

void UserHealth::on_userheightEdit_selectionChanged()
{
    setModified(true);
}

// ---- insulins ----

void UserHealth::on_insulinYesRadio_clicked()
{
    ui->insulinTypeCombo->clear();
    ui->insulinCombo->clear();
    ui->insulinTypeCombo->setEnabled(true);
    ui->insulinCombo->setEnabled(true);
    ui->insulinDirectinputLineEdit->setEnabled(true);
    m_insulinAddButton->setEnabled(true);
    m_insulinTextAddButton->setEnabled(true);
    m_insulinCalendar->setEnabled(true);
    fillInsulinTypes();
    for (UIButton *button : qAsConst(m_deleteButtons))
        button->setEnabled(true);
    setModified(true);
}

// Only disables the controls. The names and the starting date are kept, so switching back to Yes
// before saving finds them again.
void UserHealth::on_insulinNoRadio_clicked()
{
    ui->insulinTypeCombo->setEnabled(false);
    ui->insulinCombo->setEnabled(false);
    ui->insulinDirectinputLineEdit->setEnabled(false);
    m_insulinAddButton->setEnabled(false);
    m_insulinTextAddButton->setEnabled(false);
    m_insulinCalendar->setEnabled(false);
    for (UIButton *button : qAsConst(m_deleteButtons))
        button->setEnabled(false);
    setModified(true);
}

void UserHealth::on_insulinTypeCombo_currentIndexChanged(int index)
{
    fillInsulinNames(index);
}

// The position in the combo box is the type number that fillInsulinNames() expects, so the types
// must be added in the order of HealthRules and without gaps.
void UserHealth::fillInsulinTypes()
{
    ui->insulinTypeCombo->clear();
    for (int type = 0; type < HealthRules::insulinTypeCount(); ++type)
        ui->insulinTypeCombo->addItem(tr(HealthRules::insulinTypeKey(type)));
}

void UserHealth::fillInsulinNames(int type)
{
    // A combo box reports index -1 when it is cleared, which happens whenever the types are
    // refilled. The names are then left alone until a real type is chosen.
    if (type < 0 || type >= HealthRules::insulinTypeCount())
        return;
    ui->insulinCombo->clear();
    for (const char *key : HealthRules::insulinNameKeys(type))
        ui->insulinCombo->addItem(tr(key));
}

void UserHealth::addInsulinRow(const QString &name, const QString &shown)
{
    auto *label = new QLabel;
    // A QLabel otherwise guesses the format, and a typed name containing tags would be rendered as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(shown);
    label->setToolTip(KitInput::plainToolTip(name));
    auto *button = new UIButton(nullptr, false);
    button->setImage(QImage(QStringLiteral(":/images/common/button/delete_normal.png")), 0);
    button->setImage(QImage(QStringLiteral(":/images/common/button/delete_over.png")), 1);
    connect(button, &UIButton::onClicked, this, &UserHealth::on_DeleteList_clicked);
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(button);
    // Goes in just before the last item of the layout, which stays at the end. With two rows and
    // that item the count is 3, so the new row gets position 2, matching its place in the label
    // and button lists.
    ui->insulinListLayout->insertLayout(ui->insulinListLayout->count() - 1, row);
    m_insulinLabels << label;
    m_deleteButtons << button;
}

// Takes the label, the button and the layout of one row away, but not the name: callers that keep
// the list must remove that themselves. The row has to exist in both lists.
void UserHealth::removeInsulinRow(int row)
{
    // The pressed delete button is still inside its click handler.
    QLabel *label = m_insulinLabels.takeAt(row);
    UIButton *button = m_deleteButtons.takeAt(row);
    label->hide();
    button->hide();
    label->deleteLater();
    button->deleteLater();
    // Deleting the row's layout leaves its widgets alone, so the label and button live on until
    // the event loop deletes them. The position is right only because the rows come first in the
    // layout, in list order.
    delete ui->insulinListLayout->takeAt(row);
}

void UserHealth::setInsulinListToUi()
{
    for (const QString &name : qAsConst(m_insulinNames)) {
        if (!name.isEmpty())
            addInsulinRow(name, HealthRules::shownInsulinName(name));
    }
}

// Leaves m_record.insulins as it was, yet a record collected now would have no insulins. Each
// caller therefore goes on to getHealthinfo(), which shuts off saving until the list is filled
// again.
void UserHealth::clearInsulinList()
{
    ui->insulinTypeCombo->clear();
    ui->insulinCombo->clear();
    m_insulinNames.clear();
    while (!m_insulinLabels.isEmpty())
        removeInsulinRow(m_insulinLabels.size() - 1);
}

void UserHealth::on_insulinAddButton_clicked()
{
    // Tested before the duplicate check, so a full list gives the message even for a name that is
    // already in it. Below the limit, a duplicate is ignored silently.
    if (m_insulinNames.size() >= HealthRules::kMaxInsulins) {
        showMessage(QT_TR_NOOP("USER_HEALTH_FULL_INSULIN_LIST_POPUP"));
        return;
    }
    const QString name = ui->insulinCombo->currentText();
    if (m_insulinNames.contains(name))
        return;
    m_insulinNames << name;
    addInsulinRow(name, name);
    ui->insulinListLayout->setSpacing(5);
    setModified(true);
}

void UserHealth::on_insulinTextAddButton_clicked()
{
    const QString text = ui->insulinDirectinputLineEdit->text().trimmed();
    // The trimmed text is put back, so an input of blanks only ends up empty and nothing is added.
    ui->insulinDirectinputLineEdit->setText(text);
    if (text.isEmpty())
        return;
    if (m_insulinNames.size() >= HealthRules::kMaxInsulins) {
        // Nothing can go in: the typed text stays for later.
        showMessage(QT_TR_NOOP("USER_HEALTH_FULL_INSULIN_LIST_POPUP"));
        return;
    }
    // One input can yield several names. Those that fit are returned in added and go in even when
    // full is set, so a partly accepted input still adds rows before the message appears.
    const HealthRules::TypedAdd add = HealthRules::addTypedInsulins(m_insulinNames, text);
    for (const QString &name : add.added) {
        m_insulinNames << name;
        addInsulinRow(name, HealthRules::shownInsulinName(name));
    }
    if (add.full)
        showMessage(QT_TR_NOOP("USER_HEALTH_FULL_INSULIN_LIST_POPUP"));
    ui->insulinDirectinputLineEdit->clear();
    setModified(true);
}

void UserHealth::on_DeleteList_clicked(UIButton *sender)
{
    // The position of the button is the row number for the name, the label and the button alike. A
    // button already taken out of the list gives -1 and is ignored, as it lives on for a moment
    // after its removal.
    const int row = m_deleteButtons.indexOf(sender);
    if (row < 0)
        return;
    m_insulinNames.removeAt(row);
    removeInsulinRow(row);
    setModified(true);
}

void UserHealth::showMessage(const char *key)
{
    // The key is translated only here, so callers pass it raw. Literal keys are wrapped in
    // QT_TR_NOOP so that the translation tools still find them.
    UIBalloonAlertView::showMessage(tr(key), 0, 2000, false, 14);
}
