#include "VetData.h"

#include "NotificationCenter.h"
#include "SLObject.h"
#include "Settings.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

VetData::VetData(QObject *parent)
    : QObject(parent)
{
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
    connect(client, &SLObject::executeCmd, this, &VetData::finished_getOwnersList);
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
    connect(client, &SLObject::executeCmd, this, &VetData::finished_getPetsList);
    const QJsonObject parameters { { "owner_idx", m_currentOwnerIdx },
        { "glucose_unit", Settings::instance()->getGlucoseUnit() } };
    const QJsonObject command { { "ver", "1.0" }, { "cmd", "getPetslist" }, { "data", QJsonArray { parameters } } };
    qDebug() << QJsonDocument(command).toJson(QJsonDocument::Compact);
    client->sendJsonCmd(command);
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

void VetData::finished_getOwnersList(QJsonObject *result)
{
    m_owners = QJsonObject();
    if (!result)
        return;
    m_owners = readList(*result, QStringLiteral("owner"));
    const int count = m_owners.count();
    if (count <= 0) {
        clearSelection();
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
            presetCurrentOwnerIdx(m_currentOwnerIdx);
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
    if (!result)
        return;
    m_pets = readList(*result, QStringLiteral("pet"));
    const int count = m_pets.count();
    if (m_currentPetRow == -1) {
        if (!m_currentPetIdx.isEmpty()) {
            presetCurrentPetIdx(m_currentPetIdx);
        } else if (count > 0) {
            m_currentPetRow = 0;
            m_currentPetIdx = petIdxAt(0);
        }
    } else if (m_currentPetRow >= count) {
        m_currentPetRow = count > 0 ? 0 : -1;
        m_currentPetIdx = count > 0 ? petIdxAt(0) : QString();
    }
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

void VetData::presetCurrentPetIndex(int row)
{
    m_currentPetRow = row;
    m_currentPetIdx = petIdxAt(row);
}

void VetData::presetCurrentPetIdx(QString petIdx)
{
    m_currentPetRow = -1;
    m_currentPetIdx = petIdx;
    const int count = petCount();
    for (int row = 0; row < count; ++row) {
        if (petIdxAt(row) == petIdx) {
            m_currentPetRow = row;
            break;
        }
    }
}

void VetData::clearCurrentPet()
{
    m_currentPetRow = -1;
    m_currentPetIdx.clear();
}
