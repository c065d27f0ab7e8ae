/*
 * Numbers each command and gives it a client of its own whose handlers remember that number, so a
 * reply can be checked against the newest one. Receivers wait as connections to an internal
 * signal; they outlast superseded commands and are cut after the newest reply has been taken in.
 */
#include "LatestReplyLoader.h"

#include "app/SLObject.h"

#include <QDebug>

LatestReplyLoader::LatestReplyLoader(std::function<void(QJsonObject *)> takeIn, QObject *parent)
    : QObject(parent)
    , m_takeIn(std::move(takeIn))
{
}

LatestReplyLoader::~LatestReplyLoader() = default;

void LatestReplyLoader::send(const QJsonObject &command, QObject *receiver, const char *slot)
{
    const quint64 serial = ++m_serial;
    if (receiver && slot) {
        const QMetaObject::Connection waiting
            = connect(this, SIGNAL(newestTakenIn(QJsonObject *)), receiver, slot, Qt::DirectConnection);
        if (waiting)
            m_waiting << waiting;
        else
            qWarning() << "receiver slot not connectable:" << slot;
    }
    auto *client = new SLObject(nullptr);
    connect(client, &SLObject::executeCmd, this, [this, serial](QJsonObject *reply) { finished(serial, reply); });
    connect(client, &SLObject::notAnsweredInTime, this, [this, serial] {
        if (serial == m_serial)
            emit newestNotAnsweredInTime();
    });
    ++m_inFlight;
    client->sendJsonCmd(command);
}

void LatestReplyLoader::finished(quint64 serial, QJsonObject *reply)
{
    // Dropped replies count as well, so this comes before the serial check.
    --m_inFlight;
    if (serial != m_serial) {
        qDebug() << "dropped the reply to an older request" << serial << "newest" << m_serial;
        return;
    }
    m_takeIn(reply);
    // Taking it in may have asked for newer data (an observer reloading us);
    // the receivers then wait for that.
    if (serial != m_serial)
        return;
    // Receivers that a receiver adds now wait for a later reply.
    const QList<QMetaObject::Connection> due = m_waiting;
    // Emptied before the signal goes out, so that a receiver's own send() fills a fresh list and
    // its connection is not cut by the loop below.
    m_waiting.clear();
    emit newestTakenIn(reply);
    for (const QMetaObject::Connection &c : due)
        disconnect(c);
}
