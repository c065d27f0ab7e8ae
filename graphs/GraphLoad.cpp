/*
 * Builds the JSON commands the graphs send to the agent and hands them to a LatestReplyLoader,
 * whose replies and timeouts come back out as this object's signals.
 */
#include "GraphLoad.h"

#include "app/DayBounds.h"
#include "app/Settings.h"
#include "logbook/LatestReplyLoader.h"

#include <QDebug>
#include <QJsonArray>

GraphLoad::GraphLoad(QObject *parent)
    : QObject(parent)
    , m_loader(new LatestReplyLoader([this](QJsonObject *reply) { emit arrived(reply); }, this))
{
    connect(m_loader, &LatestReplyLoader::newestNotAnsweredInTime, this, &GraphLoad::notAnsweredInTime);
}

QJsonObject GraphLoad::request(const QString &cmd, const QJsonObject &data)
{
    return QJsonObject { { "ver", "1.0" }, { "cmd", cmd }, { "data", QJsonArray { data } } };
}

QJsonObject GraphLoad::reportRequest(const QString &cmd, const QString &petIdx, const QDate *from, const QDate *to)
{
    QJsonObject data { { "pet_idx", petIdx } };
    // A first day without a last one asks for that single day. Without a first day the last one is
    // ignored and "days" is sent as "-1" instead of a period.
    if (from) {
        DayBounds::insertPeriod(data, *from, to ? *to : *from);
    } else {
        data.insert(QStringLiteral("days"), QStringLiteral("-1"));
    }
    data.insert(QStringLiteral("order"), QStringLiteral("asc"));
    data.insert(QStringLiteral("glucose_unit"), Settings::instance()->getGlucoseUnit());
    return request(cmd, data);
}

void GraphLoad::send(const QJsonObject &command, QObject *receiver, const char *slot)
{
    qDebug() << command;
    m_loader->send(command, receiver, slot);
}
