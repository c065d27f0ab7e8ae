#pragma once

#include "uikit/UITableViewDelegate.h"

#include <QJsonArray>
#include <QWidget>

class UITableView;
class PetManageTableViewHeader;
namespace Ui {
class Petmanagement;
}

// The pet list of the list page: the pets of one owner, in VetData's order.
// A row the user selects becomes VetData's current pet; after a fill without
// a row to highlight, the first pet becomes current unless one already is.
class Petmanagement : public QWidget, public UITableViewDelegate {
    Q_OBJECT

public:
    explicit Petmanagement(QWidget *parent = nullptr);
    ~Petmanagement() override;

    void setPetList(const QJsonArray &pets, int preselectRow);
    int firstRow(int);
    void selectRow(int row);
    int selectedRow() const { return m_selectedRow; }
    UITableView *tableView() const { return m_tableView; }

    int numberOfRows() override;
    QWidget *cellForRowAtIndex(int row) override;
    bool canEditRowAtIndex(int row) override;
    void commitEditRowAtIndex(TableViewEditingStyle style, int row) override;
    int heightForRowAtIndex(int row) override;
    int heightForHeader() override;
    QWidget *viewForHeader() override;
    void didSelectRowAtIndex(int row) override;
    void didDeselectRowAtIndex(int row) override;

signals:
    void SelectedPet();
    void DeleteItem(int index);

private slots:
    void onClickedDeleteButton(int index);

private:
    void setHighlight(int row, bool on);
    // The row of VetData's current pet in this list, -1 when it has none.
    int currentPetRow() const;

    Ui::Petmanagement *ui;
    UITableView *m_tableView;
    PetManageTableViewHeader *m_header = nullptr;
    QJsonArray m_pets;
    int m_selectedRow = -1;
    int m_pendingRow = -1;
    // Set by a fill; the first pet is made current at most once per fill.
    bool m_firstPetPending = false;
};
