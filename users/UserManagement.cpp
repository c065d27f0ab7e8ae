/*
 * Runs the owner and pet lists: it loads them by command, searches the loaded owners, deletes
 * entries after a question and follows the current owner and pet. A load is a chain:
 * getOwnersList, its answer, then getOwnersPetsList for the current owner, whose answer fills the
 * pet table and passes it m_pendingPetRow. That row therefore has to be set before the chain
 * starts. m_allOwners keeps the full answer, while m_ownerList and m_petList mirror the rows on
 * show, so that a row index from a table finds its record.
 */
#include "UserManagement.h"

#include "OwnerPetRecords.h"
#include "Ownermanagement.h"
#include "Petmanagement.h"
#include "app/NotificationCenter.h"
#include "app/PopupHandler.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "shell/ExitConfirmDialog.h"
#include "ui_UserManagement.h"
#include "uikit/UIButton.h"
#include "uikit/UICalendarFromToView.h"

#include <QDebug>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QTimer>

// Matches any part of the name without regard to case: "ann" finds "Joanna". An empty text would
// match every owner; the search handler reloads the list instead of passing one.
QJsonArray searchOwnersByName(const QJsonArray &owners, const QString &text)
{
    QJsonArray result;
    for (const QJsonValue &owner : owners) {
        if (owner.toObject().value(QLatin1String("owner_name")).toString().contains(text, Qt::CaseInsensitive))
            result.append(owner);
    }
    return result;
}

QJsonArray searchOwnersByDate(const QJsonArray &owners, const QDate &from, const QDate &to)
{
    QJsonArray result;
    for (const QJsonValue &owner : owners) {
        // The date the lists show, in every zone.
        const QJsonObject o = owner.toObject();
        const QDate day = birthdayDate(
            jsonText(o.value(QLatin1String("owner_birthday"))), jsonText(o.value(QLatin1String("owner_birthdayNum"))));
        // Both ends count, so a range of one day finds that day. If from lies after to, nothing
        // matches. An owner without a valid date sorts before every valid day and so stays out
        // when from is valid.
        if (from <= day && day <= to)
            result.append(owner);
    }
    return result;
}

QJsonArray readListReply(const QJsonObject &reply, const QString &prefix)
{
    QJsonArray items;
    // The count is read as text, and the items follow under numbered keys: a count of "2" with the
    // prefix "owner" reads "owner0" and "owner1". A missing, unreadable or non-text count gives 0
    // and an empty list; a missing item still adds an empty object, so positions hold.
    const int count = reply.value(prefix).toObject().value(QLatin1String("count")).toString().toInt(nullptr, 10);
    for (int i = 0; i < count; ++i)
        items.append(reply.value(prefix + QString::number(i)).toObject());
    return items;
}

namespace {

UIButton *imageButton(const char *normal, const char *over)
{
    auto *button = new UIButton(nullptr, false);
    button->setImage(QImage(QString::fromLatin1(normal)), 0);
    button->setImage(QImage(QString::fromLatin1(over)), 1);
    return button;
}

} // namespace

UserManagement::UserManagement(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::UserManagement)
{
    ui->setupUi(this);
    resize(700, 500);

    m_calendarView = new UICalendarFromToView(27, nullptr);
    ui->calendarLayout->addWidget(m_calendarView);
    m_calendarView->hide();
    connect(m_calendarView, &UICalendarFromToView::rangeChanged, this, &UserManagement::customDurationChanged);

    m_searchButton = imageButton(
        ":/images/users/user_management/search_normal.png", ":/images/users/user_management/search_over.png");
    connect(m_searchButton, &UIButton::onClicked, this, &UserManagement::on_searchVetData_clicked);
    ui->searchLayout->addWidget(m_searchButton);

    m_addOwnerButton = imageButton(
        ":/images/users/user_management/plus_owner_normal.png", ":/images/users/user_management/plus_owner_over.png");
    connect(m_addOwnerButton, &UIButton::onClicked, this, &UserManagement::on_addOwner_clicked);
    ui->addOwnerBtnLayout->addWidget(m_addOwnerButton);

    m_addPetButton = imageButton(
        ":/images/users/user_management/plus_pet_normal.png", ":/images/users/user_management/plus_pet_over.png");
    connect(m_addPetButton, &UIButton::onClicked, this, &UserManagement::on_addPet_clicked);
    ui->addPetBtnLayout->addWidget(m_addPetButton);

    m_ownerTable = new Ownermanagement(nullptr);
    ui->verticalLayout_owner->addWidget(m_ownerTable);
    connect(m_ownerTable, &Ownermanagement::SelectedOwner, this, &UserManagement::selectedOwner);
    connect(m_ownerTable, &Ownermanagement::DeleteItem, this, &UserManagement::deleteowneritem);

    m_petTable = new Petmanagement(nullptr);
    ui->verticalLayout_pet->addWidget(m_petTable);
    connect(m_petTable, &Petmanagement::SelectedPet, this, &UserManagement::selectedPet);
    connect(m_petTable, &Petmanagement::DeleteItem, this, &UserManagement::deletepetitem);

    ui->lineEdit->show();
    ui->lineEdit->setPlaceholderText(tr("USER_MANAGER_INSERT_NAME"));

    // Set before the first request, because the pets answer at the end of the chain passes this
    // row to the pet table.
    m_pendingPetRow = VetData::instance()->currentPetIndex();
    getOwnersList();

    NotificationCenter::addObserver(
        this, QStringLiteral("NOTI_CURRENT_OWNER_INDEX_CHANGED"), "currentOwnerComboboxChanged(int, bool)");
    NotificationCenter::addObserver(
        this, QStringLiteral("NOTI_CURRENT_PET_INDEX_CHANGED"), "currentPetComboboxChanged(int)");
    m_observing = true;
}

UserManagement::~UserManagement()
{
    stopObserving();
    delete ui;
}

void UserManagement::stopObserving()
{
    // Both an explicit call and the destructor come through here, so a second call has to do
    // nothing.
    if (!m_observing)
        return;
    // The two notification handlers test this flag as well, so one that still reaches them after
    // this point is ignored.
    m_observing = false;
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_CURRENT_OWNER_INDEX_CHANGED"));
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_CURRENT_PET_INDEX_CHANGED"));
}

// Sends one command and connects its answer to the slot named by replySlot. That text has to be
// the slot's signature without spaces or the SLOT macro; a misspelt one compiles and fails only
// when the connection is made. The returned sender lets a caller recognise the answer to its own
// request.
QObject *UserManagement::sendCommand(const QString &cmd, const QJsonArray &data, const char *replySlot)
{
    const QJsonObject command { { "ver", "1.0" }, { "cmd", cmd }, { "data", data } };
    qDebug() << QJsonDocument(command).toJson(QJsonDocument::Compact);
    auto *client = new SLObject(nullptr);
    // Builds by hand what the SLOT macro would produce, the code digit followed by the signature,
    // because the name is known only at run time.
    const QByteArray member = QByteArray::number(QSLOT_CODE) + replySlot;
    // Connected before sending, so that the answer cannot come before there is a slot for it.
    connect(client, SIGNAL(executeCmd(QJsonObject *)), this, member.constData());
    client->sendJsonCmd(command);
    return client;
}

// ---- lists ----

void UserManagement::getOwnersList()
{
    sendCommand(QStringLiteral("getOwnerslist"), QJsonArray(), "finished_getOwnersList(QJsonObject*)");
}

void UserManagement::finished_getOwnersList(QJsonObject *result)
{
    // Without an answer the lists on show stay as they are.
    if (!result)
        return;
    // Each answer replaces the list, so answers to requests that crossed
    // each other never add up.
    m_allOwners = readListReply(*result, QStringLiteral("owner"));
    m_ownerTable->setOwnerList(m_allOwners, false);
    m_ownerList = m_allOwners;
    // With no owner there is nobody to add a pet to, and pets left from an earlier list have to
    // go.
    if (m_allOwners.isEmpty()) {
        m_addPetButton->setEnabled(false);
        m_petList = QJsonArray();
        m_petTable->setPetList(m_petList, -1);
        return;
    }
    m_addPetButton->setEnabled(true);
    // The index belongs to VetData's list but is used as a row of this answer, so both lists need
    // the same order. An index outside the list, such as -1, gives an empty identifier and no pets
    // request.
    const int row = VetData::instance()->currentOwnerIndex();
    const QString ownerIdx = row >= 0 && row < m_allOwners.size()
        ? m_allOwners.at(row).toObject().value(QLatin1String("owner_idx")).toString()
        : QString();
    getOwnersPetsList(ownerIdx);
}

void UserManagement::getOwnersPetsList(QString ownerIdx)
{
    if (ownerIdx.isEmpty())
        return;
    // Remembered so that the pets of this same owner can be loaded again after one of them is
    // deleted.
    m_shownOwnerIdx = ownerIdx;
    const QJsonObject parameters { { "owner_idx", ownerIdx },
        { "glucose_unit", Settings::instance()->getGlucoseUnit() } };
    m_petsRequest = sendCommand(
        QStringLiteral("getPetslist"), QJsonArray { parameters }, "finished_getAllPetsList(QJsonObject*)");
}

void UserManagement::finished_getAllPetsList(QJsonObject *result)
{
    // When owner A and then owner B is picked quickly, m_petsRequest already points to B's request
    // as A's answer arrives. That answer is dropped, so A's pets never appear under B.
    if (sender() != m_petsRequest) {
        qDebug() << "answer to an earlier pets request dropped";
        return;
    }
    // Cleared before the null check, so a failed request does not remain the expected one.
    m_petsRequest = nullptr;
    if (!result)
        return;
    m_petList = readListReply(*result, QStringLiteral("pet"));
    m_petTable->setPetList(m_petList, m_pendingPetRow);
}

// ---- search ----

void UserManagement::on_comboBox_currentIndexChanged(int index)
{
    ui->lineEdit->clear();
    // Index 1 searches by date and starts with today at both ends; the other choice searches by
    // name.
    if (index == 1) {
        ui->lineEdit->hide();
        m_calendarView->show();
        m_calendarView->setRange(QDate::currentDate(), QDate::currentDate());
    } else {
        ui->lineEdit->show();
        m_calendarView->hide();
        ui->lineEdit->setFocus();
        ui->lineEdit->setPlaceholderText(tr("USER_MANAGER_INSERT_NAME"));
    }
    // Switching the kind of search brings back the full list and so undoes an earlier search.
    getOwnersList();
}

void UserManagement::on_searchVetData_clicked(UIButton *)
{
    QJsonArray result;
    switch (ui->comboBox->currentIndex()) {
    case 0: {
        const QString text = ui->lineEdit->text();
        if (text.isEmpty()) {
            // An empty name means no filter, so the full list is loaded anew, together with the
            // current owner's pets.
            getOwnersList();
            return;
        }
        // Searches the full list and not the rows on show, so a second search does not merely
        // narrow the first. No command is sent for it.
        result = searchOwnersByName(m_allOwners, text);
        break;
    }
    case 1:
        result = searchOwnersByDate(m_allOwners, m_calendarView->fromDate(), m_calendarView->toDate());
        break;
    default:
        break;
    }
    // Has to change together with the table, because deleteowneritem looks up the clicked row
    // here.
    m_ownerList = result;
    m_ownerTable->setOwnerList(result, true);
    // The owner whose pets were on show may not be among those found, so the pet table is emptied
    // and no pet can be added.
    m_petList = QJsonArray();
    m_petTable->setPetList(m_petList, -1);
    m_addPetButton->setEnabled(false);
}

void UserManagement::on_lineEdit_returnPressed()
{
    on_searchVetData_clicked(m_searchButton);
}

void UserManagement::customDurationChanged(QDate fDate, QDate tDate)
{
    qDebug() << "from" << fDate << "to" << tDate;
}

// ---- adding ----

void UserManagement::on_addOwner_clicked(UIButton *)
{
    // The section replaces this page in answer; the holder deletes it later.
    NotificationCenter::postNotification(this, QStringLiteral("NOTI_ADD_NEW_OWNER"), Qt::AutoConnection);
}

void UserManagement::on_addPet_clicked(UIButton *)
{
    // UserMain answers this by putting a new-pet profile page in place of this one.
    NotificationCenter::postNotification(this, QStringLiteral("NOTI_ADD_NEW_PET"), Qt::AutoConnection);
}

// ---- deleting ----

void UserManagement::deleteowneritem(int index)
{
    // An index outside the list yields an undefined value and from it an empty identifier, so no
    // question is asked.
    const QString ownerIdx = m_ownerList.at(index).toObject().value(QLatin1String("owner_idx")).toString();
    if (ownerIdx.isEmpty())
        return;
    confirmDeletion(tr("MANAGEMENT_DEL_OWNER"), ownerIdx, true);
}

void UserManagement::deletepetitem(int index)
{
    const QString petIdx = m_petList.at(index).toObject().value(QLatin1String("pet_idx")).toString();
    if (petIdx.isEmpty())
        return;
    confirmDeletion(tr("MANAGEMENT_DELETE_PET"), petIdx, false);
}

void UserManagement::confirmDeletion(const QString &text, const QString &idx, bool owner)
{
    // Rows may be rebuilt and this page replaced while the question is open,
    // so the question waits for the row's handler to end and carries the
    // identifier itself; an answer for a page that has gone does nothing.
    const QString title = tr("MANAGEMENT_DELETE_TITLE");
    QTimer::singleShot(0, this, [this, title, text, idx, owner]() {
        auto *dialog = new ExitConfirmDialog(0, title, text, nullptr);
        // Only Ok leads to a deletion; another way of closing the question sends nothing from
        // here.
        connect(dialog, &ExitConfirmDialog::onClickedOk, this, [this, idx, owner]() {
            if (owner)
                deleteOwnerandPetData(idx);
            else
                deletePetData(idx);
        });
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->centerOn(window());
        dialog->show();
    });
}

void UserManagement::deleteOwnerandPetData(QString ownerIdx)
{
    sendCommand(QStringLiteral("delOwners"), QJsonArray { QJsonObject { { "owner_idx", ownerIdx } } },
        "finished_deleteOwnerandPetData(QJsonObject*)");
}

void UserManagement::deletePetData(QString petIdx)
{
    sendCommand(QStringLiteral("delPets"), QJsonArray { QJsonObject { { "pet_idx", petIdx } } },
        "finished_deletePetData(QJsonObject*)");
}

void UserManagement::finished_deleteOwnerandPetData(QJsonObject *result)
{
    // A refused deletion ("udl60") or no answer is shown, and nothing changed.
    if (!PopupHandler::instance()->checkReply(result, QStringLiteral("delOwners")))
        return;
    VetData *vet = VetData::instance();
    // The selection goes first, since the deleted owner may be the selected one and the reload
    // should not start from it.
    vet->clearSelection();
    vet->reloadOwnersList();
}

void UserManagement::finished_deletePetData(QJsonObject *result)
{
    if (!PopupHandler::instance()->checkReply(result, QStringLiteral("delPets")))
        return;
    VetData *vet = VetData::instance();
    // The current pet may be the one just deleted, so its identifier is emptied before VetData
    // reloads.
    vet->presetCurrentPetIdx(QString());
    vet->reloadPetsList();
    // VetData reloads its own list; this separate request refreshes the table here, for the owner
    // it shows.
    getOwnersPetsList(m_shownOwnerIdx);
}

// ---- following the current owner and pet ----

void UserManagement::selectedOwner(QString ownerid)
{
    // A newly picked owner starts with no pet row chosen; a row number left from another owner
    // would mean nothing here.
    m_pendingPetRow = -1;
    getOwnersPetsList(ownerid);
    // Makes currentOwnerComboboxChanged skip one notification. The table already shows the choice,
    // and reloading the owners would throw away search results the user is picking from.
    m_ownerSelectedHere = true;
}

void UserManagement::selectedPet()
{
    // Does the same for the next notification of a changed pet.
    m_petSelectedHere = true;
}

void UserManagement::resetSearchControls()
{
    {
        // Without the blocker, setting the index would run the combo box handler, which requests
        // the owners itself; the callers of this method send that request afterwards.
        const QSignalBlocker blocker(ui->comboBox);
        ui->comboBox->setCurrentIndex(0);
    }
    ui->lineEdit->clear();
    ui->lineEdit->show();
    m_calendarView->hide();
    ui->lineEdit->setFocus();
}

void UserManagement::currentOwnerComboboxChanged(int, bool byUser)
{
    if (!m_observing)
        return;
    if (m_ownerSelectedHere) {
        m_ownerSelectedHere = false;
        return;
    }
    // Only a change made by the user resets the search fields; the list is reloaded in both cases.
    if (byUser)
        resetSearchControls();
    m_pendingPetRow = -1;
    getOwnersList();
}

void UserManagement::currentPetComboboxChanged(int row)
{
    if (!m_observing)
        return;
    if (m_petSelectedHere) {
        m_petSelectedHere = false;
        return;
    }
    resetSearchControls();
    // The row travels through the whole chain: for row 2, the owners load, then the current
    // owner's pets, and setPetList receives 2. Set after getOwnersList, it could come too late.
    m_pendingPetRow = row;
    getOwnersList();
}

void UserManagement::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient gradient(0, 0, 0, height() - 1);
    gradient.setColorAt(0, QColor(245, 245, 245));
    gradient.setColorAt(1, QColor(220, 220, 220));
    p.fillRect(rect(), gradient);
}
