/*
 * Gathers the bytes of each connection until a whole request is there, records it, and then picks
 * its fate. The order matters: a wrong key is refused first, then dropIf and holding or holdIf get
 * their turn, and only then does the handler or the fixed answer reply. A held request keeps its
 * socket in m_held until respond() is called or the client disconnects.
 */
#include "TinyHttpServer.h"

#include <QJsonDocument>
#include <QTcpSocket>

QByteArray TinyHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

int TinyHttpServer::Request::headerCount(const QByteArray &name) const
{
    int n = 0;
    for (const auto &h : headers)
        n += h.first.compare(name, Qt::CaseInsensitive) == 0;
    return n;
}

QJsonObject TinyHttpServer::Request::command() const
{
    // A body that is not a JSON object gives an empty object, which is then what dropIf, holdIf
    // and handler receive.
    return QJsonDocument::fromJson(body).object();
}

TinyHttpServer::TinyHttpServer(quint16 port)
{
    m_server.listen(QHostAddress::LocalHost, port);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] { m_held.remove(socket); });
        }
    });
}

QString TinyHttpServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort());
}

void TinyHttpServer::respond(const Request &request, int code, const QByteArray &body)
{
    m_held.remove(request.socket);
    const QByteArray reason = code == 200 ? "OK" : "Error";
    request.socket->write("HTTP/1.1 " + QByteArray::number(code) + " " + reason
        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n" + body);
    request.socket->disconnectFromHost();
}

void TinyHttpServer::readFrom(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // A request can arrive in pieces: until the blank line is there, the bytes stay in m_buffers
    // for the next readyRead.
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    Request request;
    request.socket = socket;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        request.headers.append({ lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed() });
    }
    // A missing Content-Length counts as 0. With the headers ending at 100 and a length of 20, the
    // request is whole at 124 bytes, the blank line taking 4.
    const int length = request.header("Content-Length").toInt();
    if (buffer.size() < end + 4 + length)
        return;
    request.body = buffer.mid(end + 4, length);
    // The buffer reference dies here, so the body is copied out before.
    m_buffers.remove(socket);
    // Recorded ahead of the checks below, so refused, dropped and held requests are in the list
    // too.
    requests.append(request);
    if (!requiredKey.isEmpty() && request.header("X-Kanoro-Key") != requiredKey) {
        respond(request, 403, R"({"return":{"code":"re003"}})");
        return;
    }
    if (dropIf && dropIf(request.command())) {
        socket->abort();
        return;
    }
    if (holding || (holdIf && holdIf(request.command()))) {
        m_held.insert(socket);
        return;
    }
    if (handler)
        respond(request, 200, handler(request.command()));
    else
        respond(request, status, answer);
}
