#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

// The process-wide owner and pet lists with the current owner and pet. Both
// lists come from the agent; every change is announced on the notification bus.
class VetData : public QObject {
    Q_OBJECT

public:
    static VetData *instance();

    void getOwnersList();
    void reloadOwnersList();
    void reloadPetsList();
    // Loads both lists again after another user removed an owner or pet they
    // hold. The current owner and pet are found again by idx: a pet that has
    // gone gives way to its owner's first pet, an owner that has gone leaves
    // no owner chosen.
    void reloadLists();
    // Makes current an owner or pet chosen from a list a page loaded itself,
    // which may hold one another user added since these lists were loaded:
    // then these are loaded again first.
    void chooseOwnerIdx(const QString &ownerIdx);
    void choosePetIdx(const QString &petIdx);

    void setCurrentOwnerIndex(int row);
    void setCurrentOwnerIdx(QString ownerIdx);
    void presetCurrentOwnerIdx(QString ownerIdx);
    void clearSelection();
    void setCurrentPetIndex(int row);
    // Makes the pet with this idx current when it is in the current owner's
    // list; while that list is still on its way, the idx waits for it.
    void setCurrentPetIdx(QString petIdx);
    void presetCurrentPetIndex(int row);
    void presetCurrentPetIdx(QString petIdx);
    void clearCurrentPet();

    QJsonObject ownersList() const { return m_owners; }
    QJsonObject petsList() const { return m_pets; }
    int ownerCount() const { return m_owners.count(); }
    int petCount() const { return m_pets.count(); }
    int currentOwnerIndex() const { return m_currentOwnerRow; }
    QString currentOwnerIdx() const { return m_currentOwnerIdx; }
    int currentPetIndex() const { return m_currentPetRow; }
    QString currentPetIdx() const { return m_currentPetIdx; }
    bool isInitialLoad() const { return m_initialLoad; }
    // Whether the last load of the owners or the pets list brought no list:
    // it failed, or it still waits past the bound (listsLate). Then no pet is
    // current for want of the list, not of pets. Each time it comes to pass,
    // "NOTI_LISTS_NOT_LOADED" is posted. So it is, with both lists emptied
    // and no row current, once the agent's database file was removed or
    // replaced.
    bool listsMissing() const { return m_listsMissing; }
    bool listsLate() const { return m_listsLate; }

public slots:
    void getPetsList();

private slots:
    // newest: the answer to the last request sent.
    void finished_getOwnersList(QJsonObject *result, bool newest);
    void finished_getPetsList(QJsonObject *result);

private:
    explicit VetData(QObject *parent = nullptr);
    // Reads "count" of the answer's list object and copies prefix0.. prefixN-1.
    static QJsonObject readList(const QJsonObject &answer, const QString &prefix);
    QString ownerIdxAt(int row) const;
    QString petIdxAt(int row) const;
    int petRowOf(const QString &petIdx) const;
    // True when the pets held are the current owner's; rows into a list of
    // another owner are refused, so the current pet is always the owner's.
    bool petsAreCurrentOwners() const { return m_petsOwnerIdx == m_currentOwnerIdx; }
    void setListsMissing(bool missing, bool late = false);
    // Follows a lasting failure of the data service: the lists of a file
    // removed or replaced under the agent go, and lists that could not be
    // loaded are loaded once the failure has ended.
    void troubleChanged();

    bool m_initialLoad = true;
    QJsonObject m_owners;
    int m_currentOwnerRow = -1;
    QString m_currentOwnerIdx;
    QJsonObject m_pets;
    int m_currentPetRow = -1;
    QString m_currentPetIdx;
    // Whose pets m_pets holds, and the last pets request sent: only the
    // answer to that request is applied, so a late answer for an owner
    // chosen before cannot bring back that owner's pets.
    QString m_petsOwnerIdx;
    quint64 m_petsRequest = 0;
    bool m_listsMissing = false;
    bool m_listsLate = false;
    quint64 m_ownersRequest = 0;
    // The newest owners request answered so far.
    quint64 m_ownersAnswered = 0;
};
