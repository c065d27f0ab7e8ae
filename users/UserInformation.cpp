/*
 * Runs the page on which an owner and one of the owner's pets are shown, entered and saved.
 * Loading an owner closes both halves, and the pet is asked for from the handler of the owner's
 * reply. m_owner and m_pet hold the records while the fields hold what is typed; pressing Save
 * copies the changed halves into the records and hands them to a ProfileSave, which reports on
 * each half by a signal. VetData names the current owner and pet, and list notifications make the
 * page compare its own records with them and load again where they differ.
 */
#include "UserInformation.h"

#include "ProfileSave.h"
#include "app/DayBounds.h"
#include "app/NotificationCenter.h"
#include "app/PopupHandler.h"
#include "app/RecordReply.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "ui_UserInformation.h"
#include "uikit/KitInput.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UiCalendarOnlyButton.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiRadio2Group.h"
#include "uikit/UiRadio2by2Group.h"
#include "uikit/UiRadioButton.h"
#include "uikit/UiRecordNotice.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QSignalBlocker>
#include <initializer_list>

namespace {

// Plain signatures, which sendCommand() completes for a connect() by string. Such a connect() is
// resolved at run time, so a renamed slot or changed parameter must be followed here by hand; the
// compiler does not notice.
const char kOwnerReplySlot[] = "on_finished_getOwnerinfo(QJsonObject*)";
const char kPetReplySlot[] = "on_finished_getPetinfo(QJsonObject*)";

// Texts set by code mark nothing modified.
void setTextsQuietly(std::initializer_list<QPair<QLineEdit *, QString>> texts)
{
    for (const auto &entry : texts) {
        const QSignalBlocker blocker(entry.first);
        entry.first->setText(entry.second);
        // A text longer than its field is shown from its beginning instead of its end.
        entry.first->setCursorPosition(0);
    }
}

void showBalloon(const QString &text)
{
    UIBalloonAlertView::showMessage(text, 0, 2000, false, 14);
}

// A date edit holds a date whatever it shows: with no record it shows none.
void showNoDate(QDateEdit *edit)
{
    // QDateEdit shows its special text in place of the date while it holds its minimum date, and
    // an empty text switches this off, hence the single space. The blocker keeps dateChanged from
    // marking the page modified.
    const QSignalBlocker blocker(edit);
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDate(edit->minimumDate());
}

// Shows dates again, today's until a record's is set.
void showDates(QDateEdit *edit)
{
    // The special text doubles as the sign that showNoDate() blanked this edit. An edit that was
    // not blanked keeps its date.
    if (edit->specialValueText().isEmpty())
        return;
    const QSignalBlocker blocker(edit);
    edit->setDate(QDate::currentDate());
    edit->setSpecialValueText(QString());
}

} // namespace

UserInformation::UserInformation(UserInfoInvokeReason reason, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::UserInformation)
    , m_invokeReason(reason)
{
    // Besides creating the fields, setupUi() connects slots by name: on_userNameEdit_textEdited()
    // and others like it have no connect() here. Renaming such a field or slot cuts the connection
    // without a compile error.
    ui->setupUi(this);
    m_notice = new UiRecordNotice(this);
    // Nothing typed here could be stored while the data service cannot be
    // reached: the page says why instead of taking what the user enters.
    new UiStoreLock(this, this);

    const QString dateFormat = Settings::instance()->getDateFormat();
    ui->birthdayEdit_owner->setDisplayFormat(dateFormat);
    ui->birthdayEdit_pet->setDisplayFormat(dateFormat);
    // Whole days in UTC: on a local day without midnight the edit would turn
    // a date into the day before.
    ui->birthdayEdit_owner->setTimeSpec(Qt::UTC);
    ui->birthdayEdit_pet->setTimeSpec(Qt::UTC);

    m_calendarButton_owner = new UiCalendarOnlyButton(nullptr);
    m_calendarButton_owner->setFixedWidth(80);
    ui->birthCalendarLayout_owner->addWidget(m_calendarButton_owner);
    connect(m_calendarButton_owner, &UiCalendarOnlyButton::dateChanged, this,
        &UserInformation::on_calendarButtonChanged_owner);
    m_calendarButton_pet = new UiCalendarOnlyButton(nullptr);
    m_calendarButton_pet->setFixedWidth(80);
    ui->birthCalendarLayout_pet->addWidget(m_calendarButton_pet);
    connect(
        m_calendarButton_pet, &UiCalendarOnlyButton::dateChanged, this, &UserInformation::on_calendarButtonChanged_pet);

    m_genderRadioGroup_owner = new UiRadio2Group(tr("USER_INFO_MALE"), tr("USER_INFO_FEMALE"), true, nullptr);
    ui->genderRadioLayout_owner->addWidget(m_genderRadioGroup_owner);
    connect(m_genderRadioGroup_owner, SIGNAL(radio1Toggled()), this, SLOT(on_maleRadio_toggled()));
    connect(m_genderRadioGroup_owner, SIGNAL(radio2Toggled()), this, SLOT(on_femaleRadio_toggled()));

    m_speciesRadioGroup = new UiRadio2Group(tr("PET_SPEICES_DOG"), tr("PET_SPEICES_CAT"), true, nullptr);
    ui->speciesRadioLayout->addWidget(m_speciesRadioGroup);
    connect(m_speciesRadioGroup, SIGNAL(radio1Toggled()), this, SLOT(on_radioButton_species_dog_toggled()));
    connect(m_speciesRadioGroup, SIGNAL(radio2Toggled()), this, SLOT(on_radioButton_species_cat_toggled()));

    // The order of these labels fixes the numbers 1 to 4 that setPetUi() and getPetUi() translate
    // to and from M, F, MN and FS. Reordering them means changing both methods.
    m_genderRadioGroup_pet = new UiRadio2by2Group(
        tr("PET_SEX_MALE"), tr("PET_SEX_FEMALE"), tr("PET_SEX_MALE_M"), tr("PET_SEX_FEMALE_M"), nullptr);
    ui->genderRadioLayout_pet->addWidget(m_genderRadioGroup_pet);
    connect(m_genderRadioGroup_pet, SIGNAL(radio1Toggled()), this, SLOT(on_genderRadioGroup_pet_toggled()));
    connect(m_genderRadioGroup_pet, SIGNAL(radio2Toggled()), this, SLOT(on_genderRadioGroup_pet_toggled()));
    connect(m_genderRadioGroup_pet, SIGNAL(radio3Toggled()), this, SLOT(on_genderRadioGroup_pet_toggled()));
    connect(m_genderRadioGroup_pet, SIGNAL(radio4Toggled()), this, SLOT(on_genderRadioGroup_pet_toggled()));

    m_btnEdit_owner = new UiHIconTextButton(QStringLiteral(":/images/users/edit_normal.png"),
        QStringLiteral(":/images/users/edit_over.png"), false, false, nullptr);
    m_btnEdit_owner->disabledImage = QStringLiteral(":/images/users/edit_disabled.png");
    connect(m_btnEdit_owner, &UiHIconTextButton::onClickedButton, this, &UserInformation::on_btnEdit_owner_clicked);
    ui->editLayout_owner->addWidget(m_btnEdit_owner);
    m_btnEdit_owner->setEnabled(false);

    m_btnAddPetInfo = new UiHIconTextButton(QStringLiteral(":/images/users/pet_plus_normal.png"),
        QStringLiteral(":/images/users/pet_plus_over.png"), false, false, nullptr);
    m_btnAddPetInfo->disabledImage = QStringLiteral(":/images/users/pet_plus_disabled.png");
    connect(m_btnAddPetInfo, &UiHIconTextButton::onClickedButton, this, &UserInformation::on_btnAddPetInfo_clicked);
    ui->editLayout_pet->addWidget(m_btnAddPetInfo);
    m_btnAddPetInfo->setEnabled(true);

    const QString buttonNormal = QStringLiteral(":/images/common/button/button_normal.png");
    const QString buttonOver = QStringLiteral(":/images/common/button/button_over.png");
    m_saveButton = new UiHIconTextButton(buttonNormal, buttonOver, true, false, nullptr);
    m_saveButton->setIcon(QStringLiteral(":/images/common/button/button_save.png"));
    ui->saveBtnLayout->addWidget(m_saveButton);
    connect(m_saveButton, &UiHIconTextButton::onClickedButton, this, &UserInformation::on_saveButton_clicked);
    m_cancelButton = new UiHIconTextButton(buttonNormal, buttonOver, true, false, nullptr);
    m_cancelButton->setIcon(QStringLiteral(":/images/common/button/button_cancel.png"));
    ui->cancelBtnLayout->addWidget(m_cancelButton);
    connect(m_cancelButton, &UiHIconTextButton::onClickedButton, this, &UserInformation::on_cancelButton_clicked);

    ui->userNameComboBox->hide();
    ui->comboBox_petlist->hide();

    VetData *vet = VetData::instance();
    // No owners for want of the list (its file removed, say) is no first
    // owner to enter, nor is an owner chosen while the lists load again.
    if (vet->ownerCount() < 1 && !vet->listsMissing() && vet->currentOwnerIdx().isEmpty())
        m_invokeReason = NewOwner;
    qDebug() << "invokeReason = " << int(m_invokeReason);

    // Nothing has been typed yet, so Save and Cancel start out grey.
    setOwnerModified(false);
    setPetModified(false);

    // There are four ways to start: a blank form for a new owner, a request for the current owner,
    // the failure notice when the lists are missing, and an empty closed page when no owner is
    // chosen.
    if (m_invokeReason == NewOwner) {
        setNewOwnerUi();
    } else if (!vet->currentOwnerIdx().isEmpty()) {
        setOwnerViewMode();
        getOwnerinfo(kOwnerReplySlot);
    } else if (vet->listsMissing()) {
        setOwnerLoaded(false, true);
    } else {
        showNoOwner();
    }

    // Code that refills this box blocks its signals first, so that a refill does not pass for a
    // choice of pet.
    connect(ui->comboBox_petlist, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &UserInformation::changePetIndex);

    // Both pet notifications lead to one slot, which ignores its argument and reads the current
    // owner and pet from VetData. The three names added here must match those removed in
    // stopObserving().
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_PETS_LIST_RELOADED"), "currentPetChanged(int)");
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_CURRENT_PET_INDEX_CHANGED"), "currentPetChanged(int)");
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_OWNERS_LIST_RELOADED_LAST"), "listsLoadedAtLast()");
    m_observing = true;
}

// stopObserving() may already have run when the page was taken out of its holder, and then does
// nothing. The save overlay is created without this page as its parent, so it is closed by hand.
UserInformation::~UserInformation()
{
    stopObserving();
    closeSaveOverlay();
    delete m_calendarButton_owner;
    delete m_calendarButton_pet;
    delete ui;
}

void UserInformation::showEvent(QShowEvent *event)
{
    // The pet's sex options need more than the pet box's fixed minimums leave
    // them in wide fonts and in Korean; the owner box, which has room to spare,
    // gives way. Measured here, once the window's fonts apply.
    ui->widget_5->setMinimumWidth(
        qMax(ui->widget_5->minimumWidth(), m_genderRadioGroup_pet->minimumSizeHint().width()));
    // Measured after the width of the sex options has been raised. qMax() keeps the larger value,
    // so showing the page again does not narrow the box.
    ui->widgetPet->setMinimumWidth(qMax(ui->widgetPet->minimumWidth(), ui->widgetPet->minimumSizeHint().width()));
    QWidget::showEvent(event);
}

// Called by name from UserContentView when the page is replaced, and again by the destructor; the
// flag turns the second call into a no-op. It is cleared first, so that a notification still
// reaching currentPetChanged() is dropped there.
void UserInformation::stopObserving()
{
    if (!m_observing)
        return;
    m_observing = false;
    leaveSavedOwner();
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_PETS_LIST_RELOADED"));
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_CURRENT_PET_INDEX_CHANGED"));
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_OWNERS_LIST_RELOADED_LAST"));
}

QString UserInformation::shortenedOwnerName(const QString &text)
{
    // A name of 25 characters stays whole; one of 26 becomes its first 25 followed by three dots,
    // 28 in all.
    return text.length() > 25 ? text.left(25) + QStringLiteral("...") : text;
}

// ---- agent requests ----

void UserInformation::sendCommand(const QString &cmd, const QJsonObject &parameters, const char *replySlot)
{
    // The parameters travel as the single element of the data array: asking for a pet gives cmd
    // getPetinfo and a data array holding one object with pet_idx.
    const QJsonObject command { { "ver", "1.0" }, { "cmd", cmd }, { "data", QJsonArray { parameters } } };
    qDebug() << QJsonDocument(command).toJson(QJsonDocument::Compact);
    auto *client = new SLObject(nullptr);
    // SLOT() puts the digit of QSLOT_CODE before a signature. Building the same string here lets
    // the caller choose the slot while connect() still accepts it.
    const QByteArray member = QByteArray::number(QSLOT_CODE) + replySlot;
    connect(client, SIGNAL(executeCmd(QJsonObject *)), this, member.constData());
    // A half still waiting past the bound is greyed and blank: the page says
    // its record is on its way rather than passing for an empty one.
    const bool owner = cmd == QLatin1String("getOwnerinfo");
    connect(client, &SLObject::notAnsweredInTime, this, [this, owner] {
        // Neither loaded nor failed means that the half is still waiting. One that has been
        // answered by now gets no such notice. With the page as context object, the connection
        // ends when the page is destroyed.
        if (owner ? !m_ownerLoaded && !m_ownerFailed : !m_petLoaded && !m_petFailed)
            m_notice->showNotYet();
    });
    client->sendJsonCmd(command);
}

// The two flags give three states: false and false while there is no record yet, true and false
// once one is shown, false and true after a failed load. In the first state the pet box is left as
// it is; getOwnerinfo() closes the pet fields itself through setPetLoaded().
void UserInformation::setOwnerLoaded(bool loaded, bool failed)
{
    m_ownerLoaded = loaded;
    m_ownerFailed = failed;
    ui->widgetOwner->setEnabled(loaded);
    // Without its owner no pet can be stored: the pet half closes with it.
    if (loaded || failed)
        ui->widgetPet->setEnabled(loaded);
    updateNotice();
}

// Takes the same flag pairs as setOwnerLoaded(), but closes the single pet fields and not the
// whole box. The button for adding a pet therefore stays usable after a pet has failed to load.
void UserInformation::setPetLoaded(bool loaded, bool failed)
{
    m_petLoaded = loaded;
    m_petFailed = failed;
    setPetFieldsEnabled(loaded);
    updateNotice();
}

// Runs at each change of a half's state, so the notice that a record is still on its way goes when
// the answer is taken. One failed half is enough to keep the failure notice up.
void UserInformation::updateNotice()
{
    if (m_ownerFailed || m_petFailed)
        m_notice->showNotice();
    else
        m_notice->hide();
}

// Tells the last save that the page no longer shows its owner. Call it before another owner is
// loaded or the fields are cleared: ownerSaveAnswered() asks ownerShown() before it touches the
// page.
void UserInformation::leaveSavedOwner()
{
    if (m_save)
        m_save->pageLeftOwner();
}

void UserInformation::leaveSavedPet()
{
    if (m_save)
        m_save->pageLeftPet();
}

void UserInformation::getOwnerinfo(const char *replySlot)
{
    // Both halves are closed before the request goes out, so nothing can be typed over a record
    // about to be replaced. The pet is not asked for here; on_finished_getOwnerinfo() does that
    // once the owner is known.
    leaveSavedOwner();
    setOwnerLoaded(false, false);
    setPetLoaded(false, false);
    sendCommand(QStringLiteral("getOwnerinfo"), QJsonObject { { "owner_idx", VetData::instance()->currentOwnerIdx() } },
        replySlot);
}

void UserInformation::getPetinfo(const char *replySlot)
{
    leaveSavedPet();
    // Blanks the fields first, so the previous pet's values do not stand there while the next pet
    // is on its way. An index of -1 means that no pet is chosen, and then there is nothing to ask
    // for.
    resetPetUi();
    VetData *vet = VetData::instance();
    if (vet->currentPetIndex() == -1)
        return;
    setPetLoaded(false, false);
    sendCommand(QStringLiteral("getPetinfo"), QJsonObject { { "pet_idx", vet->currentPetIdx() } }, replySlot);
}

// ---- owner half ----

void UserInformation::on_finished_getOwnerinfo(QJsonObject *result)
{
    qDebug() << "on_finished_getOwnerinfo";
    if (!RecordReply::holds(
            result, QStringLiteral("owner"), QStringLiteral("owner_idx"), VetData::instance()->currentOwnerIdx())) {
        // What the page shows is no stored owner: saving it would store it
        // over the real one, or as a new one.
        qWarning() << "owner record did not load; the page is not editable";
        PopupHandler::instance()->checkReply(result, QString());
        // With the record emptied, its owner_idx no longer matches a current owner, so the next
        // list notification makes currentPetChanged() ask for the owner again.
        m_owner = OwnerRecord();
        m_pet = PetRecord();
        setOwnerModified(false);
        setPetModified(false);
        setOwnerLoaded(false, true);
        return;
    }
    // Has to come before setOwnerUi(): when the page showed no owner, this puts today's date into
    // the edits, which would otherwise replace the record's birthday.
    leaveNoOwner();
    setOwnerLoaded(true, false);
    setOwnerdata(result);
    setOwnerUi();
    setOwnerModified(false);
    // A new-owner form that has taken the current owner instead shows that one.
    if (m_invokeReason == NewOwner)
        m_invokeReason = ShowCurrent;
    // A page opened to add a pet, or an owner without a current pet, gets a blank pet form. The
    // cleared pet_idx marks it as a new pet, and the add button is grey because the form it would
    // open is already there.
    if (m_invokeReason != NewPet && !VetData::instance()->currentPetIdx().isEmpty()) {
        getPetinfo(kPetReplySlot);
    } else {
        m_pet.pet_idx.clear();
        m_btnAddPetInfo->setEnabled(false);
        resetPetUi();
        setPetLoaded(true, false);
    }
}

void UserInformation::setOwnerdata(QJsonObject *result)
{
    setOwnerModified(false);
    if (!result)
        return;
    m_owner.readFrom(*result);
}

void UserInformation::setOwnerUi()
{
    ui->userNameComboBox->clear();
    ui->userNameComboBox->addItem(m_owner.owner_name);
    ui->userNameEdit->setText(m_owner.owner_name);
    ui->userNameEdit->setCursorPosition(0);
    ui->userEmailEdit->setText(m_owner.owner_email);
    ui->userEmailEdit->setCursorPosition(0);
    {
        const QSignalBlocker blocker(ui->birthdayEdit_owner);
        // A text that is no yyyy-MM-dd date leaves the edit as it was. The calendar button copies
        // the edit and not the record, so the two agree either way.
        const QDate date = QDate::fromString(m_owner.owner_birthday, QStringLiteral("yyyy-MM-dd"));
        if (date.isValid())
            ui->birthdayEdit_owner->setDate(date);
        m_calendarButton_owner->setDate(ui->birthdayEdit_owner->date());
    }
    // True stands for M, as in getOwnerUi(), which reads the group back. A text other than M is
    // passed as false.
    m_genderRadioGroup_owner->setChecked(m_owner.owner_gender == QLatin1String("M"));
    setTextsQuietly({ { ui->doctorNameEdit, m_owner.owner_dr_name }, { ui->doctorEmailEdit, m_owner.owner_dr_number },
        { ui->hospitalEdit, m_owner.owner_hospital_name } });
}

// Overwrites m_owner with the typed values before the agent has accepted them, but leaves
// owner_idx alone. An empty owner_idx therefore still tells a new owner from a stored one.
void UserInformation::getOwnerUi()
{
    m_owner.owner_name = ui->userNameEdit->text();
    m_owner.owner_email = ui->userEmailEdit->text();
    m_owner.owner_gender = m_genderRadioGroup_owner->isChecked(true) ? QStringLiteral("M") : QStringLiteral("F");
    const QDate date = ui->birthdayEdit_owner->date();
    m_owner.owner_birthday = Settings::dateToIsoDateString(date);
    // The birthday is kept twice, as ISO text and as the milliseconds of the day's start. Both
    // come from the one date read above and must change together.
    m_owner.owner_birthdayNum = QString::number(DayBounds::dayStartMsecs(date));
    m_owner.owner_dr_name = ui->doctorNameEdit->text();
    m_owner.owner_dr_number = ui->doctorEmailEdit->text();
    m_owner.owner_hospital_name = ui->hospitalEdit->text();
}

// Save and Cancel serve both halves and follow whichever of the two setters ran last, so the order
// of calls to setOwnerModified() and setPetModified() counts.
void UserInformation::setOwnerModified(bool modified)
{
    m_ownerModified = modified;
    m_saveButton->setEnabled(modified);
    m_cancelButton->setEnabled(modified);
}

void UserInformation::setPetModified(bool modified)
{
    qDebug() << "petModified =" << (modified ? "true" : "false");
    m_petModified = modified;
    m_saveButton->setEnabled(modified);
    m_cancelButton->setEnabled(modified);
}

bool UserInformation::isPetModified() const
{
    qDebug() << "isPetModified =" << (m_petModified ? "true" : "false");
    return m_petModified;
}

// Locks the name until the edit icon is pressed; the other owner fields are not touched. It also
// clears the modified mark, so a caller that still needs the mark reads it beforehand.
void UserInformation::setOwnerViewMode()
{
    ui->userNameComboBox->setEnabled(false);
    setOwnerNameEditable(false);
    {
        const QSignalBlocker blocker(ui->birthdayEdit_owner);
        m_calendarButton_owner->setDate(ui->birthdayEdit_owner->date());
    }
    m_btnEdit_owner->setEnabled(true);
    setOwnerModified(false);
}

void UserInformation::setNewOwnerUi()
{
    leaveSavedOwner();
    {
        const QSignalBlocker blocker(ui->userNameComboBox);
        ui->userNameComboBox->clear();
        addOwnerComboItem(tr("OWNER_INFO_ADD_NEWOWNER"));
    }
    ui->userNameComboBox->setEnabled(false);
    ui->userNameEdit->clear();
    {
        const QSignalBlocker blocker(ui->birthdayEdit_owner);
        ui->birthdayEdit_owner->setDate(QDate::currentDate());
    }
    m_calendarButton_owner->setDate(ui->birthdayEdit_owner->date());
    m_genderRadioGroup_owner->setChecked(true);
    ui->userEmailEdit->clear();
    ui->doctorNameEdit->clear();
    ui->doctorEmailEdit->clear();
    ui->hospitalEdit->clear();
    setOwnerModified(false);
    // The blank form counts as a loaded owner, which opens its fields. That opens the pet box as
    // well, so the pet fields and the add button are closed separately below, until
    // ownerSaveAnswered() opens them for the stored owner.
    setOwnerLoaded(true, false);
    setPetLoaded(false, false);
    resetPetUi();
    setPetUiEnabled(false);
}

void UserInformation::setOwnerNameEditable(bool editable)
{
    ui->userNameEdit->setEnabled(editable);
    ui->userNameEdit->setReadOnly(!editable);
}

void UserInformation::addOwnerComboItem(const QString &text)
{
    ui->userNameComboBox->addItem(shortenedOwnerName(text));
}

void UserInformation::disableProfileGroups()
{
    ui->widgetOwner->setEnabled(false);
    ui->widgetPet->setEnabled(false);
}

void UserInformation::showNoOwner()
{
    // Neither the values of the record shown last nor a new record's
    // defaults: nothing here belongs to a record until an owner is chosen.
    m_showsNoOwner = true;
    // Fills the fields from m_owner, which is empty at this point: the constructor has loaded
    // nothing yet, and forgetRemovedRecords() has just cleared it.
    setOwnerUi();
    resetPetUi();
    // The dates are blanked after both fills because resetPetUi() puts today's date into the pet's
    // edit.
    showNoDate(ui->birthdayEdit_owner);
    showNoDate(ui->birthdayEdit_pet);
    for (UiRadio2Group *group : { m_genderRadioGroup_owner, m_speciesRadioGroup }) {
        group->radio(1)->setChecked(false);
        group->radio(2)->setChecked(false);
    }
    // The options are numbered 1 to 4, so 0 selects none of them.
    m_genderRadioGroup_pet->setChecked(0);
    // The icons and the radios keep their own look, whatever their group's.
    m_btnEdit_owner->setEnabled(false);
    m_btnAddPetInfo->setEnabled(false);
    m_genderRadioGroup_owner->setEnabled(false);
    m_calendarButton_owner->setEnabled(false);
    setPetFieldsEnabled(false);
    disableProfileGroups();
}

void UserInformation::leaveNoOwner()
{
    // Undoes showNoOwner() once an owner record has arrived, and does nothing on a page that
    // already shows an owner. The pet fields stay closed here; setPetLoaded() opens them.
    if (!m_showsNoOwner)
        return;
    m_showsNoOwner = false;
    showDates(ui->birthdayEdit_owner);
    showDates(ui->birthdayEdit_pet);
    m_genderRadioGroup_owner->setEnabled(true);
    m_calendarButton_owner->setEnabled(true);
    m_btnAddPetInfo->setEnabled(true);
    setOwnerViewMode();
}

// Checks that can refuse the save come first, before an overlay is shown or a record changed.
// After them the typed values are copied into the records, the marks are cleared and the save is
// started.
void UserInformation::on_saveButton_clicked()
{
    // One save at a time: the agent may store two in either order.
    if (m_save && !m_save->hasEnded()) {
        PopupHandler::instance()->showNotAnsweredYet();
        return;
    }
    // The trimmed name is written back, so the user sees what will be stored: spaces around a name
    // go, and a name of spaces alone is refused as empty. This holds even when only the pet was
    // changed.
    ui->userNameEdit->setText(ui->userNameEdit->text().trimmed());
    if (ui->userNameEdit->text().isEmpty()) {
        showBalloon(tr("USER_INFO_NAME_INSERT_POPUP"));
        return;
    }
    // Nobody registers tomorrow and no pet is born after today.
    const QDate today = QDate::currentDate();
    // Today itself passes: on 10 May a birthday of 10 May is accepted and one of 11 May is
    // refused.
    if (m_ownerModified && ui->birthdayEdit_owner->date() > today) {
        showBalloon(tr("USER_INFO_FUTURE_DATE_POPUP"));
        return;
    }
    if (isPetModified()) {
        ui->lineEdit_pet_name->setText(ui->lineEdit_pet_name->text().trimmed());
        if (ui->lineEdit_pet_name->text().isEmpty()) {
            showBalloon(tr("PET_INFO_NAME_INSERT_POPUP"));
            return;
        }
        if (ui->birthdayEdit_pet->date() > today) {
            showBalloon(tr("PET_INFO_FUTURE_DATE_POPUP"));
            return;
        }
    }
    closeSaveOverlay();
    m_saveOverlay = new UIAlertView(3, QColor(Qt::red));
    m_saveOverlay->showAlert();

    ui->userNameComboBox->clear();
    ui->userNameComboBox->addItem(ui->userNameEdit->text());

    // Both halves are taken as they are now; what is changed after this
    // press marks the page modified again and waits for another Save.
    const bool withOwner = m_ownerModified;
    // A new owner's pet half stays closed until the owner is stored.
    const bool withPet = isPetModified() && !(withOwner && m_owner.owner_idx.isEmpty());
    // getOwnerUi() reads the fields before setOwnerViewMode() locks the name and clears
    // m_ownerModified. That is why the mark was copied into withOwner above.
    if (withOwner) {
        getOwnerUi();
        setOwnerViewMode();
        setFocus(Qt::OtherFocusReason);
    }
    // The mark is cleared when the pet is sent, not when it is stored, so typing during the wait
    // sets it afresh. A failed answer sets it again in petSaveAnswered().
    if (withPet) {
        getPetUi();
        setPetModified(false);
    }
    // When the owner is part of the save, ownerSaveAnswered() settles this button once the owner
    // is stored.
    if (!withOwner)
        m_btnAddPetInfo->setEnabled(true);

    auto *save = new ProfileSave(withOwner, m_owner, withPet, m_pet);
    m_save = save;
    connect(save, &ProfileSave::ownerAnswered, this, &UserInformation::ownerSaveAnswered);
    connect(save, &ProfileSave::petAnswered, this, &UserInformation::petSaveAnswered);
    // A save the agent has not answered in time no longer holds the user;
    // its answer still finishes the save when it comes.
    connect(save, &ProfileSave::notAnsweredInTime, this, &UserInformation::closeSaveOverlay);
    // Started last, when m_save is set and the slots are connected, so that even an immediate
    // answer finds the page ready.
    save->start();
}

void UserInformation::closeSaveOverlay()
{
    // Only the overlay this page opened: the newest may be a reload's that
    // the reply just started, and that one closes itself.
    if (m_saveOverlay)
        m_saveOverlay->onClose();
    // Forgetting the overlay lets the owner's answer, the pet's answer and the timeout each call
    // this method for the same save; the later calls find nothing to close.
    m_saveOverlay = nullptr;
}

void UserInformation::ownerSaveAnswered(bool stored)
{
    closeSaveOverlay();
    // A page that has since loaded or cleared another record is left as the
    // user has it.
    const auto *save = qobject_cast<ProfileSave *>(sender());
    // The slot learns which save it belongs to from sender(), so it works only when called through
    // the signal. A direct call gets a null pointer and returns here.
    if (!save || !save->ownerShown())
        return;
    if (!stored && save->recordRemoved()) {
        forgetRemovedRecords();
        return;
    }
    if (!stored) {
        // The typed values stay for another try; a pet that came with them
        // was not sent.
        if (save->addsOwner())
            setOwnerNameEditable(true);
        // The mark was cleared when Save was pressed. Setting it again enables Save and Cancel for
        // the next try.
        setOwnerModified(true);
        if (save->savesPet())
            setPetModified(true);
        return;
    }
    // What was changed since the press stays marked as modified.
    m_owner.owner_idx = save->owner().owner_idx;
    setPetUiEnabled(true);
    // A new owner gets its first pet from the pet fields.
    m_btnAddPetInfo->setEnabled(!save->addsOwner());
    // Cancel looks at this reason: from now on it loads the stored owner again instead of blanking
    // the form.
    m_invokeReason = ShowCurrent;
    // Another owner was chosen while the answer was on its way; the reload
    // this save brings may overtake the pets that would have told the page.
    if (!save->choiceKept() && VetData::instance()->currentOwnerIdx() != m_owner.owner_idx)
        getOwnerinfo(kOwnerReplySlot);
}

void UserInformation::petSaveAnswered(bool stored)
{
    closeSaveOverlay();
    const auto *save = qobject_cast<ProfileSave *>(sender());
    if (!save || !save->petShown())
        return;
    if (!stored && save->recordRemoved()) {
        forgetRemovedRecords();
        return;
    }
    if (!stored) {
        setPetModified(true);
        return;
    }
    // A new pet is now a stored one: a further Save updates it.
    m_pet.pet_idx = save->pet().pet_idx;
    // With pet_idx set, a list reload that follows finds the same pet in currentPetChanged() and
    // leaves alone what has been typed since.
    m_pet.owner_idx = save->pet().owner_idx;
}

void UserInformation::forgetRemovedRecords()
{
    // Nothing typed for an owner or pet another user deleted can be stored,
    // and the page shows neither. The lists, on their way again, bring what
    // is left to show.
    leaveSavedOwner();
    m_owner = OwnerRecord();
    m_pet = PetRecord();
    m_invokeReason = ShowCurrent;
    m_addingPet = false;
    setOwnerViewMode();
    setOwnerLoaded(false, false);
    setPetLoaded(false, false);
    // Comes last because setOwnerViewMode() enables the edit icon, which has to end up grey here.
    // It also relies on the records emptied above, since it fills the fields from them.
    showNoOwner();
}

void UserInformation::on_cancelButton_clicked()
{
    // The record shown again must be the one the save on its way leaves.
    if (m_save && !m_save->hasEnded()) {
        PopupHandler::instance()->showNotAnsweredYet();
        return;
    }
    ui->userNameEdit->setFocus(Qt::OtherFocusReason);
    if (m_invokeReason == NewOwner) {
        setNewOwnerUi();
    } else {
        setOwnerViewMode();
        // The record is fetched again because m_owner cannot restore it: after a failed save it
        // holds the typed values.
        getOwnerinfo(kOwnerReplySlot);
    }
    // Gives up the blank pet form and offers the button again. If the owner turns out to have no
    // current pet, on_finished_getOwnerinfo() greys it once more.
    if (m_addingPet) {
        m_btnAddPetInfo->setEnabled(true);
        m_addingPet = false;
    }
}

void UserInformation::on_calendar_owner_Textchanged()
{
    ui->birthdayEdit_owner->setDate(m_calendarButton_owner->date());
}

// QLineEdit sends textEdited for typing but not for setText(), so filling the fields from a record
// does not come through here. The same holds for the other textEdited slots.
void UserInformation::on_userNameEdit_textEdited(const QString &)
{
    setOwnerModified(true);
}

void UserInformation::on_userEmailEdit_textEdited(const QString &)
{
    setOwnerModified(true);
}

void UserInformation::on_doctorNameEdit_textEdited(const QString &)
{
    setOwnerModified(true);
}

void UserInformation::on_hospitalEdit_textEdited(const QString &)
{
    setOwnerModified(true);
}

void UserInformation::on_doctorEmailEdit_textEdited(const QString &)
{
    setOwnerModified(true);
}

// on_finished_getOwnerinfo() and setNewOwnerUi() fill the radio group without blocking its
// signals, and therefore clear the modified mark after filling.
void UserInformation::on_femaleRadio_toggled()
{
    setOwnerModified(true);
}

void UserInformation::on_maleRadio_toggled()
{
    setOwnerModified(true);
}

// The edit and the calendar button update each other. A day picked on the button sets the edit,
// which comes here and sets the button to that same day. The circle ends there, because QDateEdit
// reports no change when it is given the date it already holds.
void UserInformation::on_birthdayEdit_owner_dateChanged(QDate)
{
    setOwnerModified(true);
    m_calendarButton_owner->setDate(ui->birthdayEdit_owner->date());
}

void UserInformation::on_btnEdit_owner_clicked()
{
    setOwnerNameEditable(true);
}

void UserInformation::on_calendarButtonChanged_owner()
{
    ui->birthdayEdit_owner->setDate(m_calendarButton_owner->date());
}

void UserInformation::changePetIndex(int petIndex)
{
    // The choice is stored before the notification goes out: observers called directly run before
    // this method returns, and must already find the new pet in VetData.
    VetData::instance()->setCurrentPetIndex(petIndex);
    const bool unused = false;
    NotificationCenter::postNotification(
        this, QStringLiteral("NOTI_UPDATE_CURRENT_PET_INDEX_CHANGED"), Qt::DirectConnection, Q_ARG(bool, unused));
}

// Compares the page with VetData and reloads as little as needed: nothing while no owner is
// chosen, both halves for another owner, otherwise just the pet, unless that same pet has unsaved
// typing. The argument is not used.
void UserInformation::currentPetChanged(int)
{
    if (!m_observing)
        return;
    VetData *vet = VetData::instance();
    // Still none chosen: a blank pet form would show a new pet's defaults.
    if (m_showsNoOwner && vet->currentOwnerIdx().isEmpty())
        return;
    if (vet->currentOwnerIdx() != m_owner.owner_idx) {
        getOwnerinfo(kOwnerReplySlot);
        return;
    }
    // The same pet, reloaded after a save that was answered late, keeps
    // what was typed into it since.
    if (m_petModified && !m_pet.pet_idx.isEmpty() && vet->currentPetIdx() == m_pet.pet_idx) {
        qDebug() << "pet" << m_pet.pet_idx << "kept as typed";
        return;
    }
    getPetinfo(kPetReplySlot);
}

// An empty owner_idx is also what a new-owner form has while the user fills it in, so that form is
// excluded by its reason; a reload would wipe what was typed.
void UserInformation::listsLoadedAtLast()
{
    // Only a page that had no owner to show: one shown keeps what is typed.
    if (m_invokeReason != NewOwner && m_owner.owner_idx.isEmpty())
        currentPetChanged(VetData::instance()->currentPetIndex());
}

// ---- pet half ----

void UserInformation::on_finished_getPetinfo(QJsonObject *result)
{
    if (!RecordReply::holds(
            result, QStringLiteral("pet"), QStringLiteral("pet_idx"), VetData::instance()->currentPetIdx())) {
        qWarning() << "pet record did not load; the pet is not editable";
        PopupHandler::instance()->checkReply(result, QString());
        // Only the pet half closes; the owner stays editable. Adding a pet afterwards opens the
        // fields again and clears the failure through setPetLoaded().
        m_pet = PetRecord();
        setPetModified(false);
        setPetLoaded(false, true);
        return;
    }
    setPetLoaded(true, false);
    setPetdata(result);
    setPetUi();
    setPetModified(false);
}

void UserInformation::setPetdata(QJsonObject *result)
{
    if (result)
        m_pet.readFrom(*result);

    VetData *vet = VetData::instance();
    const QJsonObject pets = vet->petsList();
    if (pets.isEmpty())
        return;
    // Without the blocker, clear() would send -1 and the first addItem() 0 to changePetIndex(),
    // replacing the current pet in VetData before it is read below.
    const QSignalBlocker blocker(ui->comboBox_petlist);
    ui->comboBox_petlist->clear();
    for (int i = 0; i < pets.count(); ++i) {
        // Pets are keyed by position: three pets are pet0, pet1 and pet2. The row in the box is
        // thus the same number as the current pet index.
        const QString name
            = jsonText(pets.value(QStringLiteral("pet%1").arg(i)).toObject().value(QLatin1String("pet_name")));
        ui->comboBox_petlist->addItem(name);
        ui->comboBox_petlist->setItemData(i, KitInput::plainToolTip(name), Qt::ToolTipRole);
    }
    ui->comboBox_petlist->setCurrentIndex(vet->currentPetIndex());
}

void UserInformation::setPetUi()
{
    ui->lineEdit_pet_name->setText(m_pet.pet_name);
    ui->lineEdit_pet_name->setCursorPosition(0);
    {
        const QSignalBlocker blocker(ui->birthdayEdit_pet);
        const QDate date = QDate::fromString(m_pet.pet_birthday, QStringLiteral("yyyy-MM-dd"));
        if (date.isValid())
            ui->birthdayEdit_pet->setDate(date);
        m_calendarButton_pet->setDate(ui->birthdayEdit_pet->date());
    }
    m_speciesRadioGroup->setChecked(m_pet.pet_species == QLatin1String("Dog"));
    // M and any text not listed below, an empty one included, select option 1. FS, for example,
    // selects 4, and getPetUi() turns 4 back into FS.
    int sex = 1;
    if (m_pet.pet_sex == QLatin1String("F"))
        sex = 2;
    else if (m_pet.pet_sex == QLatin1String("MN"))
        sex = 3;
    else if (m_pet.pet_sex == QLatin1String("FS"))
        sex = 4;
    m_genderRadioGroup_pet->setChecked(sex);
    setTextsQuietly({ { ui->lineEdit_pet_color, m_pet.pet_color }, { ui->lineEdit_pet_breed, m_pet.pet_breed },
        { ui->lineEdit_pet_size, m_pet.pet_size } });
}

// Clears the fields but not m_pet. The blank form stands for a new pet only where the caller also
// clears pet_idx.
void UserInformation::resetPetUi()
{
    {
        const QSignalBlocker blocker(ui->comboBox_petlist);
        ui->comboBox_petlist->setEditable(false);
        ui->comboBox_petlist->clear();
    }
    ui->lineEdit_pet_name->clear();
    ui->lineEdit_pet_name->setCursorPosition(0);
    {
        const QSignalBlocker blocker(ui->birthdayEdit_pet);
        ui->birthdayEdit_pet->setDate(QDate::currentDate());
        m_calendarButton_pet->setDate(ui->birthdayEdit_pet->date());
    }
    m_calendarButton_pet->setDate(ui->birthdayEdit_pet->date());
    m_speciesRadioGroup->setChecked(true);
    m_genderRadioGroup_pet->setChecked(1);
    for (QLineEdit *edit : { ui->lineEdit_pet_color, ui->lineEdit_pet_breed, ui->lineEdit_pet_size }) {
        const QSignalBlocker blocker(edit);
        edit->clear();
        edit->setCursorPosition(0);
    }
    // Comes last, because the radio groups above are set without blocking their signals. A caller
    // that wants the blank form marked as modified does so afterwards.
    setPetModified(false);
}

void UserInformation::setPetUiEnabled(bool enabled)
{
    m_btnAddPetInfo->setEnabled(enabled);
    ui->comboBox_petlist->setEnabled(enabled);
    // A pet that did not load stays closed until one is added.
    setPetFieldsEnabled(enabled && !m_petFailed);
}

void UserInformation::setPetFieldsEnabled(bool enabled)
{
    ui->lineEdit_pet_name->setEnabled(enabled);
    ui->birthdayEdit_pet->setEnabled(enabled);
    m_calendarButton_pet->setEnabled(enabled);
    m_speciesRadioGroup->setEnabled(enabled);
    m_genderRadioGroup_pet->setEnabled(enabled);
    ui->lineEdit_pet_color->setEnabled(enabled);
    ui->lineEdit_pet_breed->setEnabled(enabled);
    ui->lineEdit_pet_size->setEnabled(enabled);
}

void UserInformation::getPetUi()
{
    // Needs a stored owner, which is why on_saveButton_clicked() leaves the pet out while a new
    // owner still has an empty owner_idx.
    m_pet.owner_idx = m_owner.owner_idx;
    m_pet.pet_name = ui->lineEdit_pet_name->text();
    m_pet.pet_species = m_speciesRadioGroup->isChecked(true) ? QStringLiteral("Dog") : QStringLiteral("Cat");
    const QDate date = ui->birthdayEdit_pet->date();
    m_pet.pet_birthday = Settings::dateToIsoDateString(date);
    m_pet.pet_birthdayNum = QString::number(DayBounds::dayStartMsecs(date));
    qDebug() << m_pet.pet_birthday << m_pet.pet_birthdayNum;
    // The reverse of the mapping in setPetUi(): 1 is M, 2 is F, 3 is MN. Option 4 is not asked
    // for, since FS is what remains.
    if (m_genderRadioGroup_pet->isChecked(1))
        m_pet.pet_sex = QStringLiteral("M");
    else if (m_genderRadioGroup_pet->isChecked(3))
        m_pet.pet_sex = QStringLiteral("MN");
    else if (m_genderRadioGroup_pet->isChecked(2))
        m_pet.pet_sex = QStringLiteral("F");
    else
        m_pet.pet_sex = QStringLiteral("FS");
    m_pet.pet_color = ui->lineEdit_pet_color->text();
    m_pet.pet_breed = ui->lineEdit_pet_breed->text();
    m_pet.pet_size = ui->lineEdit_pet_size->text();
}

void UserInformation::on_btnAddPetInfo_clicked()
{
    qDebug() << "add pet";
    leaveSavedPet();
    // An empty pet_idx makes the next save add a pet instead of updating the one shown before.
    m_pet.pet_idx.clear();
    resetPetUi();
    setPetLoaded(true, false);
    m_btnAddPetInfo->setEnabled(false);
    m_addingPet = true;
    // Has to follow resetPetUi(), which clears the mark. The blank form counts as modified at
    // once, so Save is open, and a missing name is caught by the check in on_saveButton_clicked().
    setPetModified(true);
}

void UserInformation::on_calendarButtonChanged_pet()
{
    ui->birthdayEdit_pet->setDate(m_calendarButton_pet->date());
}

void UserInformation::on_calendar_pet_Textchanged()
{
    on_calendarButtonChanged_pet();
}

// Works as for the owner: a day picked on the calendar button arrives here through the edit, and
// the unchanged date ends the circle.
void UserInformation::on_birthdayEdit_pet_dateChanged(QDate)
{
    setPetModified(true);
    m_calendarButton_pet->setDate(ui->birthdayEdit_pet->date());
}

void UserInformation::on_lineEdit_pet_name_textEdited(const QString &)
{
    setPetModified(true);
}

void UserInformation::on_lineEdit_pet_color_textEdited(const QString &)
{
    setPetModified(true);
}

void UserInformation::on_lineEdit_pet_breed_textEdited(const QString &)
{
    setPetModified(true);
}

void UserInformation::on_lineEdit_pet_size_textEdited(const QString &)
{
    setPetModified(true);
}

void UserInformation::on_radioButton_species_dog_toggled()
{
    setPetModified(true);
}

void UserInformation::on_radioButton_species_cat_toggled()
{
    setPetModified(true);
}

// Serves all four sex options. Which one is chosen does not matter here, because getPetUi() reads
// it from the group when Save is pressed.
void UserInformation::on_genderRadioGroup_pet_toggled()
{
    setPetModified(true);
}
