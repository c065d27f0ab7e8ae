#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QWidget>

class UIButton;
class UICalendarFromToView;
class Ownermanagement;
class Petmanagement;
namespace Ui {
class UserManagement;
}

// Owner search over a list in memory: by a part of the name, whatever its
// letter case, or by the date of registration within an inclusive range of
// local days. Returns the matching owners in list order.
QJsonArray searchOwnersByName(const QJsonArray &owners, const QString &text);
QJsonArray searchOwnersByDate(const QJsonArray &owners, const QDate &from, const QDate &to);
// The records of a list reply: "count" under prefix, then prefix0.. in order.
QJsonArray readListReply(const QJsonObject &reply, const QString &prefix);

// The list page of the owners-and-pets section: every owner, the pets of one
// owner, the owner search, adding owners and pets, and deleting them.
class UserManagement : public QWidget {
    Q_OBJECT

public:
    explicit UserManagement(QWidget *parent = nullptr);
    ~UserManagement() override;

    Ownermanagement *ownerTable() const { return m_ownerTable; }
    Petmanagement *petTable() const { return m_petTable; }
    UIButton *searchButton() const { return m_searchButton; }
    UIButton *addOwnerButton() const { return m_addOwnerButton; }
    UIButton *addPetButton() const { return m_addPetButton; }
    UICalendarFromToView *calendarView() const { return m_calendarView; }
    const QJsonArray &allOwners() const { return m_allOwners; }
    const QJsonArray &ownerList() const { return m_ownerList; }
    const QJsonArray &petList() const { return m_petList; }

public slots:
    // Called by the page holder as the page leaves.
    void stopObserving();

private slots:
    void on_comboBox_currentIndexChanged(int index);
    void on_addOwner_clicked(UIButton *);
    void on_addPet_clicked(UIButton *);
    void on_searchVetData_clicked(UIButton *);
    void on_lineEdit_returnPressed();
    void customDurationChanged(QDate fDate, QDate tDate);
    void finished_deletePetData(QJsonObject *result);
    void finished_deleteOwnerandPetData(QJsonObject *result);
    void finished_getOwnersList(QJsonObject *result);
    void finished_getAllPetsList(QJsonObject *result);
    void selectedOwner(QString ownerid);
    void selectedPet();
    void deleteowneritem(int index);
    void deletepetitem(int index);
    void currentOwnerComboboxChanged(int, bool byUser);
    void currentPetComboboxChanged(int row);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void getOwnersList();
    void getOwnersPetsList(QString ownerIdx);
    void deletePetData(QString petIdx);
    void deleteOwnerandPetData(QString ownerIdx);
    void resetSearchControls();
    // Asks before deleting the record whose identifier was taken when its
    // button was pressed; the question is asked after the button's handler.
    void confirmDeletion(const QString &text, const QString &idx, bool owner);
    QObject *sendCommand(const QString &cmd, const QJsonArray &data, const char *replySlot);

    UIButton *m_searchButton;
    UIButton *m_addPetButton;
    UIButton *m_addOwnerButton;
    Ownermanagement *m_ownerTable;
    Petmanagement *m_petTable;
    Ui::UserManagement *ui;
    UICalendarFromToView *m_calendarView;
    QJsonArray m_allOwners;
    QJsonArray m_ownerList;
    QJsonArray m_petList;
    QString m_shownOwnerIdx;
    // The last pets request; an earlier one's answer is for another owner.
    QObject *m_petsRequest = nullptr;
    bool m_ownerSelectedHere = false;
    bool m_petSelectedHere = false;
    int m_pendingPetRow = -1;
    bool m_observing = false;
};
