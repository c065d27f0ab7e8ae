#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

// One graph's loads from the agent, serialised: every request is numbered, a
// reply to a superseded request is dropped, and every receiver handed to a
// load runs exactly once, after the graph has taken in the newest reply.
class GraphLoad : public QObject {
    Q_OBJECT
public:
    explicit GraphLoad(QObject *parent = nullptr);

    // The request of the report views: pet, period (from midnight of the first
    // day to midnight after the last) or all data, ascending order, the unit of
    // the settings.
    static QJsonObject reportRequest(const QString &cmd, const QString &petIdx, const QDate *from, const QDate *to);
    static QJsonObject request(const QString &cmd, const QJsonObject &data);

    // Sends the command; receiver and slot (a SLOT() signature) may be null.
    void send(const QJsonObject &command, QObject *receiver, const char *slot);
    quint64 sequence() const { return m_sequence; }
    bool isLoading() const { return m_inFlight > 0; }

signals:
    // The reply to the newest request (null after a failed transfer).
    void arrived(QJsonObject *reply);
    void deliver(QJsonObject *reply);

private:
    void take(quint64 sequence, QJsonObject *reply);

    struct Receiver {
        QPointer<QObject> object;
        QByteArray slot;
    };
    quint64 m_sequence = 0;
    int m_inFlight = 0;
    QList<Receiver> m_receivers;
};
