/*
 * Shows a list of owners in a table and turns a press on a row into VetData's current owner. A
 * fill stores the array and reloads the table, which then asks this delegate for counts, heights,
 * header and cells. The highlighted row is forgotten on a fill, found again while cells are built,
 * and moved by a press.
 */
#include "Ownermanagement.h"

#include "OwnerPetRecords.h"
#include "UserManageTableCells.h"
#include "app/NotificationCenter.h"
#include "app/VetData.h"
#include "ui_Ownermanagement.h"
#include "uikit/UITableView.h"

#include <QDebug>
#include <QJsonObject>

Ownermanagement::Ownermanagement(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::Ownermanagement)
{
    ui->setupUi(this);
    m_tableView = new UITableView(nullptr);
    // The table is made without a parent; adding it to the form's layout gives it one, which then
    // deletes it.
    ui->verticalLayout->addWidget(m_tableView);
    m_tableView->setDelegate(this);
    m_selectedRow = -1;
}

Ownermanagement::~Ownermanagement()
{
    delete ui;
}

void Ownermanagement::setOwnerList(const QJsonArray &owners, bool searchResult)
{
    // The three members are set before the reload because the delegate methods read them while the
    // table is rebuilt.
    m_selectedRow = -1;
    m_searchResult = searchResult;
    m_owners = owners;
    m_tableView->reloadData();
}

int Ownermanagement::firstRow(int)
{
    return m_owners.isEmpty() ? -1 : 0;
}

void Ownermanagement::setHighlight(int row, bool on)
{
    // A row without a cell at the moment is skipped.
    if (UITableViewCellAbstract *cell = m_tableView->cellAtRow(row)) {
        cell->selected = on;
        cell->repaint();
    }
}

int Ownermanagement::numberOfRows()
{
    return m_owners.size();
}

QWidget *Ownermanagement::cellForRowAtIndex(int row)
{
    const QJsonObject owner = m_owners.at(row).toObject();
    auto *cell = new UserManageTableviewCell(nullptr);
    cell->setText(0, owner.value(QLatin1String("owner_name")).toString());
    cell->setText(1, birthdayDisplayText(owner, QStringLiteral("owner")));
    cell->setText(2, ownerGenderText(owner.value(QLatin1String("owner_gender")).toString()));
    // Search results start without a highlight, even if the current owner is among them.
    if (!m_searchResult
        && owner.value(QLatin1String("owner_idx")).toString() == VetData::instance()->currentOwnerIdx()) {
        m_selectedRow = row;
        cell->selected = true;
        cell->update();
    }
    connect(cell, &UserManageTableviewCell::onClickedDeleteButton, this, &Ownermanagement::onClickedDeleteButton);
    return cell;
}

bool Ownermanagement::canEditRowAtIndex(int row)
{
    qDebug() << "row" << row;
    return false;
}

void Ownermanagement::commitEditRowAtIndex(TableViewEditingStyle style, int row)
{
    qDebug() << "style" << style << "row" << row;
}

int Ownermanagement::heightForRowAtIndex(int)
{
    return 30;
}

int Ownermanagement::heightForHeader()
{
    return 30;
}

QWidget *Ownermanagement::viewForHeader()
{
    m_header = new UserManageTableViewHeader(nullptr);
    m_header->setText(0, tr("USER_INFO_NAME"));
    m_header->setText(1, tr("USER_MANAGER_BIRTHDAY"));
    m_header->setText(2, tr("USER_INFO_SEX"));
    return m_header;
}

void Ownermanagement::didSelectRowAtIndex(int row)
{
    qDebug() << "row" << row;
    const QString ownerIdx = m_owners.at(row).toObject().value(QLatin1String("owner_idx")).toString();
    // Sent before VetData changes, so a directly connected slot still finds the previous owner
    // there.
    emit SelectedOwner(ownerIdx);
    if (m_selectedRow != -1)
        setHighlight(m_selectedRow, false);
    m_selectedRow = row;
    setHighlight(row, true);

    VetData *vet = VetData::instance();
    // VetData's own signals are held back during the choice, and the notification below announces
    // it instead. Restoring the earlier state, not plain false, keeps a block set by a caller in
    // force.
    const bool blocked = vet->blockSignals(true);
    vet->chooseOwnerIdx(ownerIdx);
    vet->blockSignals(blocked);
    NotificationCenter::postNotification(
        this, QStringLiteral("NOTI_UPDATE_CURRENT_OWNER_INDEX_CHANGED"), Qt::DirectConnection);
}

void Ownermanagement::didDeselectRowAtIndex(int) { }

void Ownermanagement::onClickedDeleteButton(int index)
{
    emit DeleteItem(index);
}
