#pragma once

#include <QElapsedTimer>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkReply;
class UIAlertView;

// The one-shot agent client: posts one JSON command to the agent, hands the
// parsed answer to the connected slots (null when the transfer failed), closes
// its own waiting overlay and deletes itself. Once the agent said its database
// file was removed, what it reads from that file is answered as "db004".
class SLObject : public QObject {
    Q_OBJECT

public:
    // Why a null answer came, for the slots it is delivered to.
    enum class Failure {
        None,
        // Nothing of the request reached the agent, or the agent refused it.
        NoAnswer,
        // The request may have reached the agent before the line broke.
        MayHaveArrived,
        // Our own agent is gone and could not be started again.
        ServiceStopped,
        // Another account listens on the local agent's port: nothing was sent.
        PortTaken
    };

    explicit SLObject(QObject *parent = nullptr);
    ~SLObject() override;

    bool sendJsonCmd(QJsonObject command);
    // The same for a command already written as compact JSON text (an object
    // without "snd"), so that a large request is not parsed only to be written
    // again; cmd is its "cmd", by which its answer, late or not, replaces what
    // was said of it.
    bool sendJsonText(const QByteArray &command, const QString &cmd);

    // How long the user waits behind the overlay for an answer (30 s). The
    // request is not given up then: a change may still be stored, and its
    // answer still reaches the page when it comes.
    static int transferTimeout();
    static void setTransferTimeout(int msecs);
    // For a caller that cannot wait past the bound (a read that holds the
    // user): the request then ends there with a null answer.
    void setEndsAtBound(bool ends) { m_endsAtBound = ends; }
    // The non-loopback IPv4 addresses of the machine joined by "|".
    static QString senderAddresses();
    // While a null answer is being delivered: why it came; None otherwise.
    static Failure failureBeingDelivered();
    // Requests sent and not yet answered (or given up), in the whole program:
    // whoever must know that every answer is in waits until this is 0.
    static int unansweredCount();

signals:
    void executeCmd(QJsonObject *jobj);
    // The bound passed without an answer; the overlay is closed and the
    // request goes on waiting.
    void notAnsweredInTime();

public slots:
    void on_finished_AgentRequest(QNetworkReply *reply);

private:
    bool post(const QByteArray &body);
    void send();
    void boundPassed();
    // Whether a refused request may start our local agent again and be sent
    // once more.
    bool mayStartAgentAgain() const;
    bool isLocalAgent() const;
    // Whether the key and the request may go to whoever listens on the
    // address: never to another account on the local agent's port.
    bool mayReachListener() const;
    // Nothing was sent: another account listens on the local agent's port.
    void notSent();
    void retryWhenAgentStarted();
    // The agent said it stops (db005): nothing of the request was done. It
    // goes again once that agent has gone, to the one that takes its place.
    void waitUntilStopped(const QJsonObject &answer);
    void askWhetherStopped();
    void stopAsked(QNetworkReply *probe);
    void deliverFailure(Failure failure);
    // Hands the answer (null for none) to the connected slots.
    void deliver(QJsonObject *answer);
    void markAnswered();
    void closeOverlay();

    QNetworkAccessManager m_manager;
    bool m_answered = false;
    // Counted in unansweredCount() from the first send until answered.
    bool m_counted = false;
    QPointer<UIAlertView> m_overlay;
    QByteArray m_body;
    QUrl m_url;
    QNetworkReply *m_reply = nullptr;
    // Set once any of the body went to the socket: from then on the agent
    // may have the request, whatever error follows.
    bool m_bodySent = false;
    bool m_endsAtBound = false;
    // The command's name, empty for one sent as text.
    QString m_command;
    QTimer m_bound;
    bool m_boundPassed = false;
    // Runs while the local agent is being started again for this request,
    // and from the start of the last agent this request started.
    QElapsedTimer m_restartClock;
    QElapsedTimer m_startClock;
    int m_launchesSeen = 0;
    int m_starts = 0;
    int m_portTakenSeen = 0;
    // Runs from the agent's word that it stops; its answer is delivered
    // when the agent does not go within the wait.
    QElapsedTimer m_stopClock;
    QJsonObject m_stoppingAnswer;
    // The key the request went with, and how often it was sent again because
    // an agent started since wanted its new one.
    QByteArray m_sentKey;
    int m_newKeyResends = 0;
    // Runs from the first refusal of the key by our own agent.
    QElapsedTimer m_keyRefusedClock;
};
