#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>

// A loopback HTTP server standing in for the version-information server and
// for whatever listens on the local agent port: it answers every request for a
// path-and-query with what a test set for it (404 otherwise) and keeps every
// request it got.
class StubHttpServer : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QByteArray target; // path and query
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    explicit StubHttpServer(QObject *parent = nullptr);
    bool listen(quint16 port, const QString &address = QStringLiteral("127.0.0.1"));
    quint16 port() const { return m_server.serverPort(); }

    void setReply(const QByteArray &target, int status, const QByteArray &body,
        const QByteArray &contentType = "application/json");
    QList<Request> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

signals:
    void requestReceived();

private:
    void serve(QTcpSocket *socket);

    struct Reply {
        int status;
        QByteArray body;
        QByteArray contentType;
    };
    QTcpServer m_server;
    QHash<QByteArray, Reply> m_replies;
    QList<Request> m_requests;
};
