/*
 * Shows one owner's pets in a table and keeps the highlighted row in step with VetData's current
 * pet. A fill only stores the array and two pending marks, then reloads; the highlight is settled
 * later, as cells are built. A preselected row goes first, then the current pet, then the first
 * pet of the list. A press on a row bypasses this and makes that pet current at once.
 */
#include "Petmanagement.h"

#include "OwnerPetRecords.h"
#include "UserManageTableCells.h"
#include "app/NotificationCenter.h"
#include "app/VetData.h"
#include "ui_Petmanagement.h"
#include "uikit/UITableView.h"

#include <QDebug>
#include <QJsonObject>

Petmanagement::Petmanagement(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::Petmanagement)
{
    ui->setupUi(this);
    m_tableView = new UITableView(nullptr);
    ui->verticalLayout->addWidget(m_tableView);
    m_tableView->setDelegate(this);
    m_selectedRow = -1;
    m_pendingRow = -1;
}

Petmanagement::~Petmanagement()
{
    delete ui;
}

void Petmanagement::setPetList(const QJsonArray &pets, int preselectRow)
{
    m_pets = pets;
    // A negative row asks for no preselection and leaves a row still pending from an earlier fill
    // as it is.
    if (preselectRow >= 0)
        m_pendingRow = preselectRow;
    m_firstPetPending = true;
    m_tableView->reloadData();
}

int Petmanagement::firstRow(int)
{
    return m_pets.isEmpty() ? -1 : 0;
}

void Petmanagement::setHighlight(int row, bool on)
{
    if (UITableViewCellAbstract *cell = m_tableView->cellAtRow(row)) {
        cell->selected = on;
        cell->repaint();
    }
}

// Moves only the highlight: VetData is not told and no notification goes out, unlike a press on a
// row.
void Petmanagement::selectRow(int row)
{
    setHighlight(m_selectedRow, false);
    m_selectedRow = row;
    setHighlight(row, true);
}

int Petmanagement::currentPetRow() const
{
    const QString current = VetData::instance()->currentPetIdx();
    // Without this check, an empty current idx would match the first pet whose pet_idx is missing,
    // since that reads as empty text too.
    if (current.isEmpty())
        return -1;
    for (int i = 0; i < m_pets.size(); ++i) {
        if (m_pets.at(i).toObject().value(QLatin1String("pet_idx")).toString() == current)
            return i;
    }
    return -1;
}

int Petmanagement::numberOfRows()
{
    return m_pets.size();
}

QWidget *Petmanagement::cellForRowAtIndex(int row)
{
    const QJsonObject pet = m_pets.at(row).toObject();
    auto *cell = new PetManageTableViewCell(nullptr);
    cell->setText(0, pet.value(QLatin1String("pet_name")).toString());
    cell->setText(1, petSpeciesText(pet.value(QLatin1String("pet_species")).toString()));
    cell->setText(2, birthdayDisplayText(pet, QStringLiteral("pet")));
    cell->setText(3, petSexText(pet.value(QLatin1String("pet_sex")).toString()));

    // Building a cell happens on every fill, scroll and resize; only the
    // highlight follows it. The first pet becomes current at most once per
    // fill, and only when no pet of this list is current already.
    bool highlight = false;
    // While a row is pending, VetData is not consulted. With row 2 pending and cells built from
    // the top, rows 0 and 1 stay plain, row 2 lights up and clears the mark, and later cells
    // follow the current pet.
    if (m_pendingRow >= 0) {
        if (row == m_pendingRow) {
            m_pendingRow = -1;
            highlight = true;
        }
    } else {
        const int current = currentPetRow();
        if (current >= 0) {
            highlight = row == current;
            // A current pet found in this list uses up the fill's one chance to choose the first
            // pet.
            m_firstPetPending = false;
        } else if (row == 0 && m_firstPetPending) {
            // Cleared before the notification, which is delivered directly: if a receiver caused
            // cells to be built again, row 0 would otherwise choose the first pet a second time.
            m_firstPetPending = false;
            highlight = true;
            VetData *vet = VetData::instance();
            // Keeps VetData's own signals quiet while the first pet is set; the notification below
            // tells the receivers once the selection here is complete.
            const bool blocked = vet->blockSignals(true);
            vet->presetCurrentPetIndex(0);
            vet->blockSignals(blocked);
            m_selectedRow = 0;
            cell->selected = true;
            NotificationCenter::postNotification(
                this, QStringLiteral("NOTI_UPDATE_CURRENT_PET_INDEX_CHANGED"), Qt::DirectConnection);
        }
    }
    if (highlight) {
        m_selectedRow = row;
        cell->selected = true;
        cell->update();
    }
    connect(cell, &PetManageTableViewCell::onClickedDeleteButton, this, &Petmanagement::onClickedDeleteButton);
    return cell;
}

bool Petmanagement::canEditRowAtIndex(int row)
{
    qDebug() << "row" << row;
    return false;
}

void Petmanagement::commitEditRowAtIndex(TableViewEditingStyle style, int row)
{
    qDebug() << "style" << style << "row" << row;
}

int Petmanagement::heightForRowAtIndex(int)
{
    return 30;
}

int Petmanagement::heightForHeader()
{
    return 30;
}

QWidget *Petmanagement::viewForHeader()
{
    m_header = new PetManageTableViewHeader(nullptr);
    m_header->setText(0, tr("PET_INFO_NAME"));
    m_header->setText(1, tr("PET_INFO_SPEICES"));
    m_header->setText(2, tr("PET_INFO_BIRTHDAY"));
    m_header->setText(3, tr("PET_INFO_SEX"));
    return m_header;
}

void Petmanagement::didSelectRowAtIndex(int row)
{
    qDebug() << "row" << row;
    // Goes out before VetData changes, so a directly connected slot still sees the previous pet.
    emit SelectedPet();
    if (m_selectedRow != -1)
        setHighlight(m_selectedRow, false);
    // By idx: this list may be in before VetData holds the same owner's pets.
    VetData *vet = VetData::instance();
    const bool blocked = vet->blockSignals(true);
    vet->choosePetIdx(m_pets.at(row).toObject().value(QLatin1String("pet_idx")).toString());
    vet->blockSignals(blocked);
    NotificationCenter::postNotification(
        this, QStringLiteral("NOTI_UPDATE_CURRENT_PET_INDEX_CHANGED"), Qt::DirectConnection);
    m_selectedRow = row;
    setHighlight(row, true);
    // The user has chosen, so a cell built later for row 0 must not make the first pet current
    // instead.
    m_firstPetPending = false;
}

void Petmanagement::didDeselectRowAtIndex(int) { }

void Petmanagement::onClickedDeleteButton(int index)
{
    emit DeleteItem(index);
}
