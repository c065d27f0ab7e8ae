/*
 * Shows owners in a table and serves as that table's delegate, so the table pulls its rows from
 * here and reports presses back. Callers fill it with setOwnerList and learn of selections and
 * delete requests through its signals.
 */
#pragma once

#include "uikit/UITableViewDelegate.h"

#include <QJsonArray>
#include <QWidget>

class UITableView;
class UserManageTableViewHeader;
namespace Ui {
class Ownermanagement;
}

// The owner list of the list page: one row per owner with a delete button.
// A row the user selects becomes VetData's current owner.
class Ownermanagement : public QWidget, public UITableViewDelegate {
    Q_OBJECT

public:
    explicit Ownermanagement(QWidget *parent = nullptr);
    ~Ownermanagement() override;

    // Replaces the whole list and drops the selection; searchResult keeps the current owner's row
    // from being highlighted.
    void setOwnerList(const QJsonArray &owners, bool searchResult);
    // Gives 0 for a filled list and -1 for an empty one; the argument is ignored.
    int firstRow(int);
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
    void SelectedOwner(QString ownerid);
    void DeleteItem(int index);

private slots:
    void onClickedDeleteButton(int index);

private:
    void setHighlight(int row, bool on);

    Ui::Ownermanagement *ui;
    UITableView *m_tableView;
    UserManageTableViewHeader *m_header = nullptr;
    QJsonArray m_owners;
    // Index into m_owners, or -1 when no row is selected.
    int m_selectedRow = -1;
    bool m_searchResult = false;
};
