#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QTcpServer>
#include <functional>

class QTcpSocket;

// A small HTTP server on a free loopback port that stands in for the agent
// where a test needs to control the answer exactly (status, broken bodies,
// silence). It reads one request per connection and answers it with the
// handler's body, or with the fixed status and answer, unless holding is set.
class TinyHttpServer : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray method, path, body;
        QList<QPair<QByteArray, QByteArray>> headers;
        QTcpSocket *socket = nullptr;
        QByteArray header(const QByteArray &name) const;
        int headerCount(const QByteArray &name) const;
        // The body parsed as a JSON object (an agent command).
        QJsonObject command() const;
    };

    // On a free loopback port, or on the given one (another program on the
    // port where the application looks for its agent).
    explicit TinyHttpServer(quint16 port = 0);
    bool isListening() const { return m_server.isListening(); }
    QString url() const;

    int status = 200;
    QByteArray answer = R"({"return":{"code":""}})";
    // When set, answers every request with the returned body and status 200.
    std::function<QByteArray(const QJsonObject &command)> handler;
    bool holding = false;
    // When set, a request whose X-Kanoro-Key is not this is refused (403)
    // before anything else, as an agent refuses it.
    QByteArray requiredKey;
    // When set, a request for which it returns true is kept unanswered, as
    // with holding; the test answers it later with respond().
    std::function<bool(const QJsonObject &command)> holdIf;
    // When set, a request for which it returns true gets no answer: its
    // connection is closed, as by an agent that stopped.
    std::function<bool(const QJsonObject &command)> dropIf;
    QList<Request> requests;

    void respond(const Request &request, int code, const QByteArray &body);
    // Requests held and not yet answered whose client still waits.
    int heldCount() const { return m_held.size(); }
    // Takes no more connections, as a port nobody listens on.
    void stopListening() { m_server.close(); }

private:
    void readFrom(QTcpSocket *socket);

    // Before the server: its sockets, closed as it goes, still update it.
    QSet<QTcpSocket *> m_held;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
