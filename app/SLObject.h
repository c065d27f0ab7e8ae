#pragma once

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

class QNetworkReply;
class UIAlertView;

// The one-shot agent client: posts one JSON command to the agent, hands the
// parsed answer to the connected slots (null when the transfer failed), closes
// its own waiting overlay and deletes itself.
class SLObject : public QObject {
    Q_OBJECT

public:
    explicit SLObject(QObject *parent = nullptr);
    ~SLObject() override;

    bool sendJsonCmd(QJsonObject command);
    // The same for a command already written as compact JSON text (an object
    // without "snd"), so that a large request is not parsed only to be written again.
    bool sendJsonText(const QByteArray &command);

    // A hung agent ends as a failed transfer after this time (30 s).
    static int transferTimeout();
    static void setTransferTimeout(int msecs);
    // The non-loopback IPv4 addresses of the machine joined by "|".
    static QString senderAddresses();

signals:
    void executeCmd(QJsonObject *jobj);

public slots:
    void on_finished_AgentRequest(QNetworkReply *reply);

private:
    bool post(const QByteArray &body);

    QNetworkAccessManager m_manager;
    bool m_answered = false;
    QPointer<UIAlertView> m_overlay;
};
