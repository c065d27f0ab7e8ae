#include "VetData.h"

#include "AgentTrouble.h"
#include "NotificationCenter.h"
#include "RecordReply.h"
#include "SLObject.h"
#include "Settings.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

VetData::VetData(QObject *parent)
    : QObject(parent)
{
    connect(AgentTrouble::instance(), &AgentTrouble::changed, this, &VetData::troubleChanged);
}

VetData *VetData::instance()
{
    static VetData *data = nullptr;
    if (!data) {
        data = new VetData(nullptr);
        data->getOwnersList();
    }
    return data;
}

void VetData::getOwnersList()
{
    m_initialLoad = true;
    auto *client = new SLObject(nullptr);
    const quint64 request = ++m_ownersRequest;
    connect(client, &SLObject::executeCmd, this, [this, request](QJsonObject *result) {
        m_ownersAnswered = qMax(m_ownersAnswered, request);
        finished_getOwnersList(result, request == m_ownersRequest);
    });
    connect(client, &SLObject::notAnsweredInTime, this, [this, request] {
        if (request == m_ownersRequest)
            setListsMissing(true, true);
    });
    const QJsonObject command { { "ver", "1.0" }, { "cmd", "getOwnerslist" }, { "data", QJsonArray() } };
    qDebug() << QJsonDocument(command).toJson(QJsonDocument::Compact);
    client->sendJsonCmd(command);
}

void VetData::reloadOwnersList()
{
    getOwnersList();
}

void VetData::getPetsList()
{
    auto *client = new SLObject(nullptr);
    const quint64 request = ++m_petsRequest;
    const QString owner = m_currentOwnerIdx;
    connect(client, &SLObject::executeCmd, this, [this, request, owner](QJsonObject *result) {
        // Only the answer to the last request, for the owner still current,
        // may replace the list; an earlier one would bring back pets that
        // belong to another owner or are out of date.
        if (request != m_petsRequest || owner != m_currentOwnerIdx) {
            qDebug() << "pets answer for owner" << owner << "dropped, the owner is" << m_currentOwnerIdx;
            return;
        }
        m_petsOwnerIdx = owner;
        finished_getPetsList(result);
    });
    connect(client, &SLObject::notAnsweredInTime, this, [this, request] {
        if (request == m_petsRequest)
            setListsMissing(true, true);
    });
    const QJsonObject parameters { { "owner_idx", owner }, { "glucose_unit", Settings::instance()->getGlucoseUnit() } };
    const QJsonObject command { { "ver", "1.0" }, { "cmd", "getPetslist" }, { "data", QJsonArray { parameters } } };
    qDebug() << QJsonDocument(command).toJson(QJsonDocument::Compact);
    client->sendJsonCmd(command);
}

void VetData::reloadLists()
{
    m_currentOwnerRow = -1;
    m_currentPetRow = -1;
    getOwnersList();
}

void VetData::chooseOwnerIdx(const QString &ownerIdx)
{
    for (int row = 0; row < ownerCount(); ++row) {
        if (ownerIdxAt(row) == ownerIdx) {
            setCurrentOwnerIndex(row);
            return;
        }
    }
    presetCurrentOwnerIdx(ownerIdx);
    reloadOwnersList();
}

void VetData::choosePetIdx(const QString &petIdx)
{
    if (!petsAreCurrentOwners() || petRowOf(petIdx) >= 0) {
        setCurrentPetIdx(petIdx);
        return;
    }
    presetCurrentPetIdx(petIdx);
    reloadPetsList();
}

void VetData::reloadPetsList()
{
    m_initialLoad = false;
    m_currentPetRow = -1;
    getPetsList();
}

QJsonObject VetData::readList(const QJsonObject &answer, const QString &prefix)
{
    QJsonObject list;
    bool ok = false;
    const int count = answer.value(prefix).toObject().value(QStringLiteral("count")).toString().toInt(&ok);
    if (!ok)
        return list;
    for (int i = 0; i < count; ++i) {
        const QString key = prefix + QString::number(i);
        const QJsonValue item = answer.value(key);
        list.insert(key, item.isUndefined() ? QJsonValue(QJsonValue::Null) : item);
    }
    return list;
}

QString VetData::ownerIdxAt(int row) const
{
    return m_owners.value(QStringLiteral("owner%1").arg(row)).toObject().value(QStringLiteral("owner_idx")).toString();
}

QString VetData::petIdxAt(int row) const
{
    return m_pets.value(QStringLiteral("pet%1").arg(row)).toObject().value(QStringLiteral("pet_idx")).toString();
}

int VetData::petRowOf(const QString &petIdx) const
{
    const int count = petCount();
    for (int row = 0; row < count; ++row) {
        if (petIdxAt(row) == petIdx)
            return row;
    }
    return -1;
}

void VetData::finished_getOwnersList(QJsonObject *result, bool newest)
{
    m_owners = QJsonObject();
    // An answer without a "return" block is no agent's (another program on
    // its port), and one with the agent's own failure code holds no list:
    // taking either as no owners would look like an empty database.
    if (!RecordReply::loaded(result)) {
        setListsMissing(true);
        return;
    }
    setListsMissing(false);
    m_owners = readList(*result, QStringLiteral("owner"));
    const int count = m_owners.count();
    if (count <= 0) {
        clearSelection();
        // Without owners there are no pets; an answer still on its way for
        // an owner that has gone is not applied either.
        m_pets = QJsonObject();
        m_petsOwnerIdx.clear();
        ++m_petsRequest;
        if (m_initialLoad) {
            NotificationCenter::postNotification(this, QStringLiteral("NOTI_NO_OWNER"), Qt::AutoConnection);
        } else {
            const int row = m_currentPetRow;
            NotificationCenter::postNotification(
                this, QStringLiteral("NOTI_PETS_LIST_RELOADED"), Qt::AutoConnection, Q_ARG(int, row));
        }
        return;
    }
    if (m_currentOwnerRow == -1) {
        if (!m_currentOwnerIdx.isEmpty()) {
            // The owner's pet stays current while the owner is still there.
            const QString pet = m_currentPetIdx;
            presetCurrentOwnerIdx(m_currentOwnerIdx);
            if (m_currentOwnerRow >= 0)
                m_currentPetIdx = pet;
            else if (newest)
                // The owner has gone: no page may go on asking for it. An
                // earlier answer may predate an owner just added.
                clearSelection();
        } else {
            m_currentOwnerRow = 0;
            m_currentOwnerIdx = ownerIdxAt(0);
        }
    } else if (m_currentOwnerRow >= count) {
        m_currentOwnerRow = 0;
        m_currentOwnerIdx = ownerIdxAt(0);
    }
    NotificationCenter::postNotification(this, QStringLiteral("NOTI_OWNERS_LIST_RELOADED"), Qt::AutoConnection);
    const int row = m_currentOwnerRow;
    const bool byUser = false;
    NotificationCenter::postNotification(this, QStringLiteral("NOTI_CURRENT_OWNER_INDEX_CHANGED"), Qt::DirectConnection,
        Q_ARG(int, row), Q_ARG(bool, byUser));
    getPetsList();
}

void VetData::finished_getPetsList(QJsonObject *result)
{
    m_pets = QJsonObject();
    if (!RecordReply::loaded(result)) {
        setListsMissing(true);
        return;
    }
    setListsMissing(false);
    m_pets = readList(*result, QStringLiteral("pet"));
    // The current pet is found again by its idx; one that is not among this
    // owner's pets (gone, or preset from another owner's list) gives way to
    // the first pet, so the current pet always belongs to the current owner.
    int row = m_currentPetIdx.isEmpty() ? -1 : petRowOf(m_currentPetIdx);
    if (row < 0 && petCount() > 0)
        row = 0;
    m_currentPetRow = row;
    m_currentPetIdx = row >= 0 ? petIdxAt(row) : QString();
    if (m_initialLoad) {
        NotificationCenter::postNotification(this, QStringLiteral("NOTI_OWNERS_LIST_RELOADED"), Qt::AutoConnection);
        NotificationCenter::postNotification(
            this, QStringLiteral("NOTI_OWNERS_LIST_RELOADED_LAST"), Qt::AutoConnection);
    } else {
        const int row = m_currentPetRow;
        NotificationCenter::postNotification(
            this, QStringLiteral("NOTI_PETS_LIST_RELOADED"), Qt::AutoConnection, Q_ARG(int, row));
    }
}

void VetData::setListsMissing(bool missing, bool late)
{
    m_listsMissing = missing;
    m_listsLate = missing && late;
    if (missing)
        NotificationCenter::postNotification(this, QStringLiteral("NOTI_LISTS_NOT_LOADED"), Qt::AutoConnection);
}

void VetData::troubleChanged()
{
    const AgentTrouble *trouble = AgentTrouble::instance();
    if (!trouble->lasts()) {
        // Asked once the answer that ended it was delivered: that may be the
        // lists' own. A load still on its way brings its lists when it is
        // answered.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!AgentTrouble::instance()->lasts() && m_listsMissing && m_ownersAnswered == m_ownersRequest) {
                    qDebug() << "the data service answers again - loading the owner and pet lists";
                    getOwnersList();
                }
            },
            Qt::QueuedConnection);
        return;
    }
    if (trouble->state() != AgentStartupCheck::DatabaseReplaced)
        return;
    // Every name came from the file that was removed or replaced: none stays
    // to be chosen. The current owner's and pet's idx stay, so that a page
    // asking for them meets the lost file and says so.
    m_owners = QJsonObject();
    m_pets = QJsonObject();
    m_currentOwnerRow = -1;
    m_currentPetRow = -1;
    m_petsOwnerIdx.clear();
    ++m_petsRequest;
    setListsMissing(true);
    NotificationCenter::postNotification(this, QStringLiteral("NOTI_OWNERS_LIST_RELOADED"), Qt::AutoConnection);
}

void VetData::setCurrentOwnerIndex(int row)
{
    if (row >= 0 && row < ownerCount()) {
        m_currentOwnerRow = row;
        m_currentOwnerIdx = ownerIdxAt(row);
        m_currentPetRow = -1;
        m_currentPetIdx.clear();
    } else {
        clearSelection();
    }
    m_initialLoad = false;
    m_currentPetRow = -1;
    getPetsList();
    const int current = m_currentOwnerRow;
    const bool byUser = true;
    NotificationCenter::postNotification(this, QStringLiteral("NOTI_CURRENT_OWNER_INDEX_CHANGED"), Qt::DirectConnection,
        Q_ARG(int, current), Q_ARG(bool, byUser));
}

void VetData::setCurrentOwnerIdx(QString ownerIdx)
{
    int row = 0;
    const int count = ownerCount();
    while (row < count && ownerIdxAt(row) != ownerIdx)
        ++row;
    setCurrentOwnerIndex(row);
}

void VetData::presetCurrentOwnerIdx(QString ownerIdx)
{
    clearSelection();
    m_currentOwnerIdx = ownerIdx;
    const int count = ownerCount();
    for (int row = 0; row < count; ++row) {
        if (ownerIdxAt(row) == ownerIdx) {
            m_currentOwnerRow = row;
            break;
        }
    }
}

void VetData::clearSelection()
{
    m_currentOwnerRow = -1;
    m_currentOwnerIdx.clear();
    m_currentPetRow = -1;
    m_currentPetIdx.clear();
}

void VetData::setCurrentPetIndex(int row)
{
    if (!petsAreCurrentOwners()) {
        qDebug() << "pet row" << row << "refused: the pets of owner" << m_currentOwnerIdx << "are not loaded yet";
        return;
    }
    if (row >= 0 && row < petCount()) {
        m_currentPetRow = row;
        m_currentPetIdx = petIdxAt(row);
    } else {
        clearCurrentPet();
    }
    const int current = m_currentPetRow;
    NotificationCenter::postNotification(
        this, QStringLiteral("NOTI_CURRENT_PET_INDEX_CHANGED"), Qt::DirectConnection, Q_ARG(int, current));
}

void VetData::setCurrentPetIdx(QString petIdx)
{
    if (!petsAreCurrentOwners()) {
        // The owner's pets are on their way; their answer finds the pet, or
        // the first pet when it is not the owner's.
        presetCurrentPetIdx(petIdx);
        return;
    }
    const int row = petRowOf(petIdx);
    if (row < 0) {
        qDebug() << "pet" << petIdx << "refused: not a pet of owner" << m_currentOwnerIdx;
        return;
    }
    setCurrentPetIndex(row);
}

void VetData::presetCurrentPetIndex(int row)
{
    if (!petsAreCurrentOwners()) {
        qDebug() << "pet row" << row << "refused: the pets of owner" << m_currentOwnerIdx << "are not loaded yet";
        return;
    }
    m_currentPetRow = row;
    m_currentPetIdx = petIdxAt(row);
}

void VetData::presetCurrentPetIdx(QString petIdx)
{
    m_currentPetRow = -1;
    m_currentPetIdx = petIdx;
    if (petsAreCurrentOwners())
        m_currentPetRow = petRowOf(petIdx);
}

void VetData::clearCurrentPet()
{
    m_currentPetRow = -1;
    m_currentPetIdx.clear();
}
