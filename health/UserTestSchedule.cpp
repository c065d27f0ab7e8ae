/*
 * Loads the test times of the current pet, lets the user step them with arrows and sends them
 * back. A time lives as text in m_schedule and as minutes after midnight in m_slotMinutes; steps
 * change the minutes, and a save turns them into text again. Requests are asynchronous, so each
 * carries its pet as a property and the answer is checked against the page's state before it is
 * used. m_loadedPet is the gate for editing: it is emptied when a load starts and set when a
 * usable answer arrives.
 */
#include "UserTestSchedule.h"

#include "UserTestScheduleForm.h"
#include "app/NotificationCenter.h"
#include "app/PopupHandler.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiRecordNotice.h"
#include "uikit/UiSpinbox.h"

#include <QDebug>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Name of the property that ties a request to its pet. It stays on the local request object, so an
// answer can be matched even after the user has moved to another pet.
const char kPetProperty[] = "kanoroPet";
// Shown while no pet is chosen.
const char *const kNoPetTimes[TestSchedule::kSlots] = { "06:00", "12:00", "06:00", "10:00", "04:00" };

// The button is created without a parent; adding it to one of the form's layouts gives it one.
UiHIconTextButton *imageButton(const char *name, const QString &icon)
{
    auto *button = new UiHIconTextButton(QStringLiteral(":/images/common/button/button_normal.png"),
        QStringLiteral(":/images/common/button/button_over.png"), true, false, nullptr);
    button->setObjectName(QLatin1String(name));
    button->setIcon(icon);
    return button;
}

} // namespace

UserTestSchedule::UserTestSchedule(QWidget *parent)
    : QWidget(parent)
    , ui(new UserTestScheduleForm)
{
    ui->setupUi(this);
    m_notice = new UiRecordNotice(this);
    // Fills the slots before anything is shown, since showSlotTime falls back on these minutes
    // when a time cannot be read. "06:00" becomes 6 * 60 + 0 = 360.
    for (int i = 0; i < TestSchedule::kSlots; ++i) {
        int hour = 0;
        int minute = 0;
        TestTimeRules::readTime(QLatin1String(kNoPetTimes[i]), &hour, &minute);
        m_slotMinutes[i] = hour * 60 + minute;
    }

    // A box's position in the list is its slot number. The stepping slots rely on this when they
    // look up the sender with indexOf, so the boxes must be appended in slot order.
    for (int i = 0; i < TestSchedule::kSlots; ++i) {
        auto *box = new UiSpinbox(true, nullptr);
        box->setObjectName(QStringLiteral("hourSpinBox%1").arg(i + 1));
        ui->hourLayouts.at(i)->addWidget(box);
        m_hourBoxes << box;
    }
    for (int i = 0; i < TestSchedule::kSlots; ++i) {
        auto *box = new UiSpinbox(false, nullptr);
        box->setObjectName(QStringLiteral("minuteSpinBox%1").arg(i + 1));
        ui->minuteLayouts.at(i)->addWidget(box);
        m_minuteBoxes << box;
    }
    for (UiSpinbox *box : qAsConst(m_hourBoxes))
        connect(box, &UiSpinbox::onClickedSpinButton, this, &UserTestSchedule::onHourSpinBoxValueChanged);
    for (UiSpinbox *box : qAsConst(m_minuteBoxes))
        connect(box, &UiSpinbox::onClickedSpinButton, this, &UserTestSchedule::onMinuteSpinBoxValueChanged);

    m_initButton = imageButton("initButton", QStringLiteral(":/images/users/button_initialize.png"));
    ui->initializeLayout->addWidget(m_initButton);
    m_saveButton = imageButton("saveButton", QStringLiteral(":/images/common/button/button_save.png"));
    ui->saveBtnLayout->addWidget(m_saveButton);
    m_cancelButton = imageButton("cancelButton", QStringLiteral(":/images/common/button/button_cancel.png"));
    ui->cancelBtnLayout->addWidget(m_cancelButton);
    connect(m_initButton, &UiHIconTextButton::onClickedButton, this, &UserTestSchedule::on_initTestschedule_clicked);
    connect(m_saveButton, &UiHIconTextButton::onClickedButton, this, &UserTestSchedule::on_setTestschedule_clicked);
    connect(m_cancelButton, &UiHIconTextButton::onClickedButton, this, &UserTestSchedule::on_getTestschedule_clicked);

    // Only the arrows change a time.
    for (UiSpinbox *box : m_hourBoxes + m_minuteBoxes)
        box->edit()->setEnabled(false);

    // Korean puts the half of the day before the time, other languages after it. Both labels get
    // the same text and only their visibility differs, so the hidden one stays usable for
    // isShownAsPm.
    const bool korean = Settings::languageCode() == QLatin1String("ko_KR");
    for (int i = 0; i < TestSchedule::kSlots; ++i) {
        ui->beforeTimeLabels.at(i)->setVisible(korean);
        ui->afterTimeLabels.at(i)->setVisible(!korean);
    }

    // Nothing can be stepped or sent before a schedule has arrived.
    setEnableSpinbox(false);
    setEnableButtons(false);
    getTestschedule();

    // Both notifications lead to the same slot, which takes no notice of its argument and asks
    // VetData for the current pet.
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_CURRENT_PET_INDEX_CHANGED"), "currentPetChanged(int)");
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_PETS_LIST_RELOADED"), "currentPetChanged(int)");
}

// Takes back the two registrations of the constructor, so that no notification is sent to a page
// that is gone.
UserTestSchedule::~UserTestSchedule()
{
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_CURRENT_PET_INDEX_CHANGED"));
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_PETS_LIST_RELOADED"));
    delete ui;
}

// ---- loading and saving ----

void UserTestSchedule::getTestschedule()
{
    const QString pet = VetData::instance()->currentPetIdx();
    // Closes the page for editing at once: with no loaded pet, editsCurrentPet is false. Clearing
    // m_loadRequest as well makes the answer to any earlier load count as outdated.
    m_loadedPet.clear();
    m_loadRequest = nullptr;
    m_notice->hide();
    setEnableSpinbox(false);
    setEnableButtons(false);
    // Without a pet there is nothing to ask for, so fixed times are shown and the whole page is
    // disabled until a later load succeeds. m_shownPet is emptied so that the next pet counts as a
    // different one and the boxes are cleared for it.
    if (pet.isEmpty()) {
        for (int i = 0; i < TestSchedule::kSlots; ++i)
            m_schedule.times[i] = QLatin1String(kNoPetTimes[i]);
        showTestschedule();
        m_shownPet.clear();
        setEnabled(false);
        return;
    }
    // A reload of the same pet keeps its times visible while the request is on its way.
    if (pet != m_shownPet) {
        // The times on show belong to another pet.
        for (UiSpinbox *box : m_hourBoxes + m_minuteBoxes)
            box->edit()->clear();
    }
    auto *request = new SLObject(nullptr);
    m_loadRequest = request;
    request->setProperty(kPetProperty, pet);
    connect(request, &SLObject::executeCmd, this, &UserTestSchedule::finished_getTestschedule);
    // Past the bound the closed times say they are on their way.
    connect(request, &SLObject::notAnsweredInTime, this, [this, request] {
        // A load that has been answered or replaced no longer equals m_loadRequest, so its late
        // signal cannot put the notice over newer times.
        if (request == m_loadRequest)
            m_notice->showNotYet();
    });
    request->sendJsonCmd(QJsonObject { { QStringLiteral("ver"), QStringLiteral("1.0") },
        { QStringLiteral("cmd"), QStringLiteral("getTestschedule") },
        { QStringLiteral("data"), QJsonArray { QJsonObject { { QStringLiteral("pet_idx"), pet } } } } });
}

void UserTestSchedule::finished_getTestschedule(QJsonObject *result)
{
    const QString pet = sender()->property(kPetProperty).toString();
    // Two separate checks: the first drops the answer to a load that has been replaced, the second
    // an answer that arrives after the current pet has changed but before this page has started
    // its new load.
    if (sender() != m_loadRequest || pet != VetData::instance()->currentPetIdx()) {
        qDebug() << "test schedule of pet" << pet << "came after a newer load; dropped";
        return;
    }
    m_loadRequest = nullptr;
    // A refusal still carries a whole default schedule for the pet; an answer
    // without one leaves nothing that may be edited or saved.
    if (!result || !result->value(QLatin1String("testschedule")).isObject()) {
        qWarning() << "test schedule of pet" << pet << "did not load; the page is not editable";
        PopupHandler::instance()->checkReply(result, QString());
        m_notice->showNotice();
        // m_loadedPet is still empty on this path, so stepping and saving stay blocked.
        return;
    }
    m_notice->hide();
    setEnabled(true);
    setEnableSpinbox(true);
    m_schedule.readFrom(result->value(QLatin1String("testschedule")).toObject());
    if (m_schedule.pet_idx != pet) {
        // A save must name the pet asked for, never another record.
        m_schedule.pet_idx = pet;
        // The record number came with the other pet's schedule, so it must not be sent along under
        // this pet.
        m_schedule.idx.clear();
    }
    m_loadedPet = pet;
    m_shownPet = pet;
    showTestschedule();
    // The times now equal the stored ones, so the buttons wait for a first step.
    setEnableButtons(false);
}

void UserTestSchedule::on_initTestschedule_clicked()
{
    if (!editsCurrentPet())
        return;
    // Remembers the times at the moment of the request. The answer compares them with the current
    // ones to find out whether the user has stepped in the meantime.
    m_initMinutes = m_slotMinutes;
    auto *request = new SLObject(nullptr);
    request->setProperty(kPetProperty, m_loadedPet);
    connect(request, &SLObject::executeCmd, this, &UserTestSchedule::finished_initTestschedule);
    request->sendJsonCmd(QJsonObject { { QStringLiteral("ver"), QStringLiteral("1.0") },
        { QStringLiteral("cmd"), QStringLiteral("initTestschedule") } });
}

// Puts the default times on show without storing them; they reach the agent when the user saves.
// They are dropped if another pet has been loaded since, or if a slot has changed, say from 360 to
// 370.
void UserTestSchedule::finished_initTestschedule(QJsonObject *result)
{
    PopupHandler::instance()->checkReply(result, QString());
    if (!result)
        return;
    if (sender()->property(kPetProperty).toString() != m_loadedPet || !editsCurrentPet())
        return;
    if (m_slotMinutes != m_initMinutes) {
        qDebug() << "times stepped while the defaults were on their way; they stay";
        return;
    }
    m_schedule.readTimesFrom(result->value(QLatin1String("testschedule")).toObject());
    showTestschedule();
    setEnableButtons(true);
}

// The checks come before storeSlotTimes, so a refused click leaves m_schedule as it was.
void UserTestSchedule::on_setTestschedule_clicked()
{
    if (!editsCurrentPet())
        return;
    // One save at a time: the agent may store two in either order.
    if (m_saveRequest) {
        PopupHandler::instance()->showNotAnsweredYet();
        return;
    }
    // A schedule stored out of order is shown as it is, and kept so until
    // the user has put it in order.
    if (!TestTimeRules::inRingOrder(m_slotMinutes)) {
        UIBalloonAlertView::showMessage(tr("USER_TESTSCHEDULE_OUT_OF_ORDER_POPUP"), 0, 2000, false, 14);
        return;
    }
    storeSlotTimes();
    setTestschedule();
}

void UserTestSchedule::setTestschedule()
{
    // The minutes sent are kept for comparison with those on show when the answer comes, because
    // the user can go on stepping during the save.
    m_savedMinutes = m_slotMinutes;
    auto *request = new SLObject(nullptr);
    m_saveRequest = request;
    request->setProperty(kPetProperty, m_schedule.pet_idx);
    connect(request, &SLObject::executeCmd, this, &UserTestSchedule::finished_setTestschedule);
    request->sendJsonCmd(QJsonObject { { QStringLiteral("ver"), QStringLiteral("1.0") },
        { QStringLiteral("cmd"), QStringLiteral("setTestschedule") },
        { QStringLiteral("data"), QJsonArray { m_schedule.saveParameters() } } });
}

void UserTestSchedule::finished_setTestschedule(QJsonObject *result)
{
    // Cleared for a refusal as well as for a success, otherwise the check for a running save would
    // block the retry.
    m_saveRequest = nullptr;
    // A refused save keeps the times as stepped and Save on, so that the
    // retry its message asks for stores them.
    const bool stored = PopupHandler::instance()->checkReply(result, QString());
    // The buttons go off only if the stored times are still the ones on show for the same pet. If
    // 360 was sent and the slot has since moved to 370, they stay on, as that step is not saved
    // yet.
    if (stored && sender()->property(kPetProperty).toString() == m_loadedPet && m_slotMinutes == m_savedMinutes)
        setEnableButtons(false);
}

// Cancelling drops the steps by loading the stored schedule again; the page keeps no copy to go
// back to.
void UserTestSchedule::on_getTestschedule_clicked()
{
    // The times shown again must be the ones the save on its way leaves.
    if (m_saveRequest) {
        PopupHandler::instance()->showNotAnsweredYet();
        return;
    }
    getTestschedule();
}

void UserTestSchedule::currentPetChanged(int)
{
    getTestschedule();
}

// Asked before each step, save and request for defaults. It is false during a load, after a failed
// one, and in the moment when the current pet has changed but the page has not yet followed.
bool UserTestSchedule::editsCurrentPet() const
{
    return !m_loadedPet.isEmpty() && m_loadedPet == VetData::instance()->currentPetIdx()
        && m_schedule.pet_idx == m_loadedPet;
}

// ---- showing ----

void UserTestSchedule::storeSlotTimes()
{
    // The one place where stepped minutes go back into m_schedule. Until a save, the texts there
    // are still those of the last load or of the defaults.
    for (int i = 0; i < TestSchedule::kSlots; ++i)
        m_schedule.times[i] = TestTimeRules::timeText(m_slotMinutes[i]);
}

void UserTestSchedule::showTestschedule()
{
    for (int i = 0; i < TestSchedule::kSlots; ++i)
        showSlotTime(i, m_schedule.times[i]);
}

// Takes a 24 hour text and sets minutes, labels and boxes together, so that they agree. "18:30" is
// kept as 18 * 60 + 30 = 1110; should a later text be unreadable, 1110 / 60 gives 18 and 1110 % 60
// gives 30 again.
void UserTestSchedule::showSlotTime(int slot, const QString &time)
{
    int hour = 0;
    int minute = 0;
    if (TestTimeRules::readTime(time, &hour, &minute)) {
        m_slotMinutes[slot] = hour * 60 + minute;
    } else {
        // A reply without this time keeps the one the slot had.
        qDebug() << "no time for slot" << slot << time;
        hour = m_slotMinutes[slot] / 60;
        minute = m_slotMinutes[slot] % 60;
    }
    const TestTimeRules::Dial dial = TestTimeRules::dialFor(hour);
    setSlotLabels(slot, dial.pm);
    m_hourBoxes.at(slot)->setValue(dial.hour);
    m_minuteBoxes.at(slot)->setValue(minute);
}

// Sets the minutes and the labels but not the boxes, which applyStep has already set.
void UserTestSchedule::setSlotTime(int slot, bool pm, const QString &hour, const QString &minute)
{
    m_slotMinutes[slot] = TestTimeRules::minutesFromDial(pm, hour.toInt(), minute.toInt());
    setSlotLabels(slot, pm);
}

void UserTestSchedule::setSlotLabels(int slot, bool pm)
{
    const QString text = pm ? tr("USER_TESTSCHEDULE_PM") : tr("USER_TESTSCHEDULE_AM");
    ui->afterTimeLabels.at(slot)->setText(text);
    ui->beforeTimeLabels.at(slot)->setText(text);
}

// Reads the half of the day back from the label, so the texts for AM and PM must differ in every
// translation. If they were equal, each slot would count as PM.
bool UserTestSchedule::isShownAsPm(int slot) const
{
    return ui->afterTimeLabels.at(slot)->text() == tr("USER_TESTSCHEDULE_PM");
}

// Switches the boxes as a whole. Their text edits were disabled on their own in the constructor
// and stay so, because Qt does not enable a child that was disabled explicitly.
void UserTestSchedule::setEnableSpinbox(bool enable)
{
    for (UiSpinbox *box : m_hourBoxes + m_minuteBoxes)
        box->setEnabled(enable);
}

void UserTestSchedule::setEnableButtons(bool enable)
{
    for (UiHIconTextButton *button : { m_initButton, m_saveButton, m_cancelButton })
        button->setEnabled(enable);
}

QString UserTestSchedule::changeToLabelTime(bool pm, const QString &hour, const QString &minute) const
{
    return TestTimeRules::labelTime(
        pm, hour.toInt(), minute.toInt(), tr("USER_TESTSCHEDULE_AM"), tr("USER_TESTSCHEDULE_PM"));
}

// ---- stepping ----

void UserTestSchedule::onHourSpinBoxValueChanged(QString strHour)
{
    // The sender tells which slot was clicked. A sender that is not in the list gives -1 and is
    // treated as slot 0.
    int slot = m_hourBoxes.indexOf(qobject_cast<UiSpinbox *>(sender()));
    if (slot < 0)
        slot = 0;
    if (!editsCurrentPet())
        return;
    const int minute = m_minuteBoxes.at(slot)->valueText().toInt();
    // m_slotMinutes still holds the time before the click, while strHour is the new value, so the
    // rule can compare the two.
    applyStep(slot, TestTimeRules::hourClicked(m_slotMinutes, slot, isShownAsPm(slot), strHour.toInt(), minute));
}

void UserTestSchedule::onMinuteSpinBoxValueChanged(QString strMinute)
{
    int slot = m_minuteBoxes.indexOf(qobject_cast<UiSpinbox *>(sender()));
    if (slot < 0)
        slot = 0;
    if (!editsCurrentPet())
        return;
    const int hour = m_hourBoxes.at(slot)->valueText().toInt();
    applyStep(slot, TestTimeRules::minuteClicked(m_slotMinutes, slot, isShownAsPm(slot), hour, strMinute.toInt()));
}

// The boxes take the values of the step even when it is refused, so they show what the rule
// decided. The minutes, the labels and the buttons change only for an allowed step.
void UserTestSchedule::applyStep(int slot, const TestTimeRules::Step &step)
{
    m_hourBoxes.at(slot)->setValue(step.hourBox);
    m_minuteBoxes.at(slot)->setValue(step.minuteBox);
    if (!step.allowed)
        return;
    setSlotTime(slot, step.pm, QString::number(step.hourBox), QString::number(step.minuteBox));
    setEnableButtons(true);
}
