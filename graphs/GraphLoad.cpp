#include "GraphLoad.h"

#include "app/SLObject.h"
#include "app/Settings.h"

#include <QDebug>
#include <QJsonArray>

GraphLoad::GraphLoad(QObject *parent)
    : QObject(parent)
{
}

QJsonObject GraphLoad::request(const QString &cmd, const QJsonObject &data)
{
    return QJsonObject { { "ver", "1.0" }, { "cmd", cmd }, { "data", QJsonArray { data } } };
}

QJsonObject GraphLoad::reportRequest(const QString &cmd, const QString &petIdx, const QDate *from, const QDate *to)
{
    QJsonObject data { { "pet_idx", petIdx } };
    if (from) {
        const QString format = QStringLiteral("yyyy-MM-dd");
        data.insert(QStringLiteral("from_date"), Settings::textToIsoDateTimeString(from->toString(format), format));
        const QDate last = to ? *to : *from;
        data.insert(
            QStringLiteral("to_date"), Settings::textToIsoDateTimeString(last.addDays(1).toString(format), format));
    } else {
        data.insert(QStringLiteral("days"), QStringLiteral("-1"));
    }
    data.insert(QStringLiteral("order"), QStringLiteral("asc"));
    data.insert(QStringLiteral("glucose_unit"), Settings::instance()->getGlucoseUnit());
    return request(cmd, data);
}

void GraphLoad::send(const QJsonObject &command, QObject *receiver, const char *slot)
{
    const quint64 sequence = ++m_sequence;
    if (receiver && slot)
        m_receivers << Receiver { receiver, QByteArray(slot) };
    ++m_inFlight;
    auto *client = new SLObject(nullptr);
    connect(client, &SLObject::executeCmd, this, [this, sequence](QJsonObject *reply) { take(sequence, reply); });
    qDebug() << command;
    client->sendJsonCmd(command);
}

void GraphLoad::take(quint64 sequence, QJsonObject *reply)
{
    --m_inFlight;
    if (sequence != m_sequence) {
        qDebug() << "dropped superseded reply" << sequence << "of" << m_sequence;
        return;
    }
    emit arrived(reply);
    // Receivers run once, in the order given, each after the graph holds the
    // newest data; one that has gone meanwhile is skipped.
    const QList<Receiver> receivers = m_receivers;
    m_receivers.clear();
    for (const Receiver &r : receivers) {
        if (!r.object)
            continue;
        const QMetaObject::Connection c = connect(this, SIGNAL(deliver(QJsonObject *)), r.object, r.slot.constData());
        emit deliver(reply);
        disconnect(c);
    }
}
