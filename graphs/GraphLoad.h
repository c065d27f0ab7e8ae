#pragma once

#include <QDate>
#include <QJsonObject>
#include <QObject>
#include <QString>

class LatestReplyLoader;

// One graph's loads from the agent: only the reply to the newest request
// arrives, and every receiver handed to a load runs exactly once, after the
// graph has taken in the newest reply.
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

signals:
    // The reply to the newest request (null after a failed transfer).
    void arrived(QJsonObject *reply);
    // The newest request has passed the bound and still waits.
    void notAnsweredInTime();

private:
    LatestReplyLoader *m_loader;
};
