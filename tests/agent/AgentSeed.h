#pragma once

// Small builders for the agent tests: owners, pets, readings and queries.
#include "AgentProcess.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace seed {

// For the agent a test starts itself, or the one the program starts.
template <typename Agent> QString addOwner(Agent &agent, const QString &name = QStringLiteral("Owner"))
{
    const QJsonObject r = agent.command(
        QStringLiteral("addOwnerinfo"), { { "owner_idx", "" }, { "owner_name", name }, { "owner_gender", "F" } });
    return r.value("owner").toObject().value("owner_idx").toString();
}

template <typename Agent>
QString addPet(Agent &agent, const QString &owner, const QString &name = QStringLiteral("Pet"),
    const QString &species = QStringLiteral("Dog"))
{
    const QJsonObject r = agent.command(QStringLiteral("addPetinfo"),
        { { "pet_idx", "" }, { "owner_idx", owner }, { "pet_name", name }, { "pet_species", species },
            { "pet_sex", "M" } });
    return r.value("pet").toObject().value("pet_idx").toString();
}

inline int ownerCount(AgentProcess &agent)
{
    return agent.command(QStringLiteral("getOwnerslist"), {})
        .value("owner")
        .toObject()
        .value("count")
        .toString()
        .toInt();
}

// A reading as the application sends it for storage; extra keys override.
inline QJsonObject reading(
    const QString &pet, const QString &value, const QString &time, const QJsonObject &extra = QJsonObject())
{
    QJsonObject o { { "pet_idx", pet }, { "glucose_data", value }, { "glucose_unit", "mg/dL" }, { "time", time },
        { "dDate", "" }, { "manual", "Y" } };
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

inline QJsonObject upload(AgentProcess &agent, const QJsonArray &readings)
{
    return agent.command(QJsonObject { { "ver", "1.0" }, { "cmd", "uploadData" }, { "data", readings } });
}

// All data of a pet.
inline QJsonObject allData(
    const QString &pet, const QString &order = QStringLiteral("asc"), const QString &unit = QStringLiteral("mg/dL"))
{
    return { { "pet_idx", pet }, { "days", "-1" }, { "order", order }, { "glucose_unit", unit } };
}

inline QJsonObject period(const QString &pet, const QString &from, const QString &to,
    const QString &order = QStringLiteral("asc"), const QString &unit = QStringLiteral("mg/dL"))
{
    return { { "pet_idx", pet }, { "from_date", from }, { "to_date", to }, { "order", order },
        { "glucose_unit", unit } };
}

// The readings of a data reply, in reply order.
inline QList<QJsonObject> readings(const QJsonObject &reply)
{
    QList<QJsonObject> list;
    const int n = reply.value("glucose").toObject().value("count").toString().toInt();
    for (int i = 0; i < n; ++i)
        list << reply.value(QStringLiteral("glucose%1").arg(i)).toObject();
    return list;
}

inline QStringList column(const QJsonObject &reply, const char *key)
{
    QStringList values;
    for (const QJsonObject &r : readings(reply))
        values << r.value(QLatin1String(key)).toString();
    return values;
}

// True when every value below the object is a string (nulls allowed where named).
inline bool allStrings(const QJsonObject &o, QString *where, const QString &path = QString())
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString here = path + QLatin1Char('/') + it.key();
        if (it.value().isObject()) {
            if (!allStrings(it.value().toObject(), where, here))
                return false;
        } else if (!it.value().isString()) {
            *where = here;
            return false;
        }
    }
    return true;
}

} // namespace seed
