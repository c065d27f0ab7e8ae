#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <functional>

// Sends a view's agent commands one after another and lets only the reply to
// the newest command reach the view: a late reply to an older command (another
// pet, another period) is dropped unseen. A receiver handed over with a
// command runs exactly once, right after the view has taken in the newest
// reply, also when that reply is null.
class LatestReplyLoader : public QObject {
    Q_OBJECT

public:
    // takeIn runs with the newest reply (null after a network error).
    LatestReplyLoader(std::function<void(QJsonObject *)> takeIn, QObject *parent);
    ~LatestReplyLoader() override;

    // receiver and slot (a SLOT() signature taking QJsonObject* or nothing)
    // may both be null.
    void send(const QJsonObject &command, QObject *receiver = nullptr, const char *slot = nullptr);

    // Commands sent whose replies have not come back.
    int inFlight() const { return m_inFlight; }
    quint64 latestSerial() const { return m_serial; }

signals:
    // Internal: carries the newest reply to the waiting receivers.
    void newestTakenIn(QJsonObject *reply);
    // The newest command has passed the bound unanswered; its reply is still
    // taken in when it comes.
    void newestNotAnsweredInTime();

private:
    void finished(quint64 serial, QJsonObject *reply);

    std::function<void(QJsonObject *)> m_takeIn;
    QList<QMetaObject::Connection> m_waiting;
    quint64 m_serial = 0;
    int m_inFlight = 0;
};
