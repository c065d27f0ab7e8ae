#pragma once

#include "uikit/UITableViewDelegate.h"

#include <QJsonArray>
#include <QList>
#include <QStringList>
#include <QWidget>

class UITableView;
class UITableViewHeaderCommon5Column;
class QComboBox;
class QLabel;
namespace Ui {
class GlucosedownloadList;
}

// The downloaded readings of one meter pet slot: a check box per row and a
// chooser of the current owner's pets of that species. The marks live only
// in this list's own copies of the readings.
class GlucosedownloadList : public QWidget, public UITableViewDelegate {
    Q_OBJECT

public:
    explicit GlucosedownloadList(QWidget *parent = nullptr);
    ~GlucosedownloadList() override;

    void setData(int breed, QJsonArray pets, QJsonArray readings);
    int breedCode() const { return breed; }
    QString selectedPetIdx() const;
    QList<int> checkedRows() const;
    // Shows the pet of that pet_idx when the chooser offers it.
    void choosePet(const QString &petIdx);
    // Per row, whether it is checked.
    void setMarks(const QList<bool> &marked);
    // Per row, why the agent did not store it (its code), empty for rows not
    // refused. Refused rows show their reason; their marks stay as they are.
    void setRefusals(const QStringList &reasons);
    QString refusalText(int row) const;
    static QString refusalTextFor(const QString &code);
    // The line above the table that says why rows were not stored; empty when none was refused.
    QString refusalNotice() const;

    int numberOfRows() override;
    QWidget *cellForRowAtIndex(int row) override;
    bool canEditRowAtIndex(int row) override;
    void commitEditRowAtIndex(TableViewEditingStyle style, int row) override;
    int heightForRowAtIndex(int row) override;
    int heightForHeader() override;
    QWidget *viewForHeader() override;
    void didSelectRowAtIndex(int row) override;
    void didDeselectRowAtIndex(int row) override;

    UITableView *table() const { return tableView; }
    UITableViewHeaderCommon5Column *header() const { return headerView; }
    QComboBox *petChooser() const;
    // "Dog1" to "Dog4", "Cat1" to "Cat4" in English.
    QString speciesText() const;

public slots:
    void checkBoxStateChanged(int rowIndex, int columnIndex);
    void headercheckBoxStateChanged(int value);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Widens the time column of the heading and the rows where the locale's
    // times need more than the form gives; known once the list's labels
    // have their font, when the list is shown.
    void fitTimeColumn();

    UITableView *tableView;
    Ui::GlucosedownloadList *ui;
    UITableViewHeaderCommon5Column *headerView = nullptr;
    int breed = 0;
    QJsonArray petList;
    QJsonArray dataList;
    QStringList m_refusals;
    QLabel *m_refusalNotice = nullptr;
    int checkedCount = 0;
    int m_timeWidth = 0; // 0 until the list is shown
};
