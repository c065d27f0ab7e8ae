/*
 * Answers HTTP requests from a table of prepared replies. Each connection gathers its bytes in a
 * property of its socket until a request is complete; the request is then parsed, recorded, looked
 * up by its exact target and answered, and the connection is closed. The signal goes out last, so
 * a listener finds the request already recorded.
 */
#include "StubHttpServer.h"

#include <QTcpSocket>

StubHttpServer::StubHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool StubHttpServer::listen(quint16 port, const QString &address)
{
    return m_server.listen(QHostAddress(address), port);
}

void StubHttpServer::setReply(
    const QByteArray &target, int status, const QByteArray &body, const QByteArray &contentType)
{
    m_replies.insert(target, { status, body, contentType });
}

void StubHttpServer::serve(QTcpSocket *socket)
{
    // Wait for the whole request: head, then as many body bytes as announced.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    // Kept on the socket, so that requests arriving in pieces on several connections do not mix.
    socket->setProperty("buffer", buffer);
    const int headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    Request request;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    // A missing header gives 0, so a request without a body is served once its head is complete.
    const int length = request.headers.value("content-length").toInt();
    // With the head ending at 100 and a length of 20, 124 bytes are needed.
    if (buffer.size() - headEnd - 4 < length)
        return;
    request.body = buffer.mid(headEnd + 4, length);
    socket->setProperty("buffer", QByteArray());
    m_requests.append(request);

    const auto found = m_replies.constFind(request.target);
    const Reply reply
        = found == m_replies.constEnd() ? Reply { 404, QByteArray("not here"), QByteArray("text/plain") } : *found;
    QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " Stub\r\n";
    response += "Content-Type: " + reply.contentType + "\r\nContent-Length: " + QByteArray::number(reply.body.size());
    response += "\r\nConnection: close\r\n\r\n" + reply.body;
    socket->write(response);
    // Closes only after the waiting bytes are written.
    socket->disconnectFromHost();
    emit requestReceived();
}
