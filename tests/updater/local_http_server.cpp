/*
 * Serves canned routes over loopback TCP on a port the system picks. Each connection's bytes
 * collect in a "request" property until a blank line ends the head; the request line's method and
 * path go to respond(), which records them, looks up the route (404 when absent) and writes the
 * head. Bodies go out from timers owned by the socket, one tick every 20 ms: sendBody stops at a
 * limit and sendForever cycles the body. The timers die with their socket.
 */
#include "local_http_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {
constexpr qint64 kChunkBytes = 100'000;
constexpr int kChunkIntervalMs = 20;

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    default:
        return "Error";
    }
}
} // namespace

LocalHttpServer::LocalHttpServer() {
    // Port 0 lets the system choose a free port; url() reads it back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onNewConnection);
}

QUrl LocalHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void LocalHttpServer::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Parenting ties each socket's life to the server; deleteLater on disconnect frees it
        // sooner.
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    }
}

void LocalHttpServer::onReadyRead(QTcpSocket* socket) {
    // One request at a time per connection; the client sends no body.
    QByteArray buffered = socket->property("request").toByteArray() + socket->readAll();
    // Until the head's blank line arrives, the partial request stays on the socket and nothing is
    // answered.
    const qsizetype end = buffered.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("request", buffered);
        return;
    }
    // Bytes after the blank line are kept for the next request on the same connection.
    socket->setProperty("request", buffered.mid(end + 4));
    // The request line, e.g. "GET /Velkora HTTP/1.1", splits into method, path and version.
    const QList<QByteArray> words = buffered.left(buffered.indexOf("\r\n")).split(' ');
    if (words.size() < 2)
        return socket->abort();
    respond(socket, words[0], QString::fromLatin1(words[1]));
}

void LocalHttpServer::respond(QTcpSocket* socket, const QByteArray& method, const QString& path) {
    // Recorded before the lookup, so requests() also lists unknown paths and silent routes.
    m_requests.append(QString::fromLatin1(method) + QLatin1Char(' ') + path);
    const auto found = m_routes.constFind(path);
    const Route route = found == m_routes.constEnd() ? Route{404, "nada aqui\n"} : *found;
    if (route.behaviour == Behaviour::Silent)
        return; // the connection stays open and nothing comes
    QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' +
                      reasonPhrase(route.status) + "\r\nContent-Type: application/octet-stream\r\n";
    if (route.behaviour == Behaviour::Endless)
        head += "Connection: close\r\n\r\n"; // the body ends when the connection does
    else
        head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n\r\n";
    socket->write(head);
    // Any other method, such as HEAD, gets the head alone, with the same length or close header.
    if (method != "GET")
        return;
    if (route.behaviour == Behaviour::Endless || route.behaviour == Behaviour::Trickle)
        return sendForever(socket, route.body,
                           route.behaviour == Behaviour::Trickle ? 1 : kChunkBytes);
    const bool half =
        route.behaviour == Behaviour::Truncated || route.behaviour == Behaviour::Stalled;
    // Truncated and Stalled stop at half: a 300000-byte body stops at 150000, sent as 100000 then
    // 50000.
    sendBody(socket, route.body, half ? route.body.size() / 2 : route.body.size(), route.behaviour);
}

void LocalHttpServer::sendForever(QTcpSocket* socket, QByteArray body, qint64 chunk) {
    auto* timer = new QTimer(socket);
    timer->setInterval(kChunkIntervalMs);
    auto sent = std::make_shared<qint64>(0);
    // The socket as context disconnects the lambda when the socket is deleted.
    connect(timer, &QTimer::timeout, socket, [=] {
        // Never more than a few chunks queued: the client may stop reading.
        if (socket->bytesToWrite() > 4 * kChunkBytes)
            return;
        for (qint64 left = chunk; left > 0;) {
            // The position wraps around the body: with a 150000-byte body and 100000-byte chunks,
            // the second tick writes bytes 100000..149999 and then 0..49999.
            const qint64 at = *sent % body.size();
            const qint64 n = std::min(left, qint64(body.size()) - at);
            socket->write(body.constData() + at, n);
            *sent += n;
            left -= n;
        }
    });
    timer->start();
}

void LocalHttpServer::sendBody(QTcpSocket* socket, QByteArray body, qint64 stopAt,
                               Behaviour behaviour) {
    auto* timer = new QTimer(socket);
    timer->setInterval(kChunkIntervalMs);
    auto sent = std::make_shared<qint64>(0);
    connect(timer, &QTimer::timeout, socket, [=] {
        // The last tick writes only what is left up to stopAt; a zero stopAt writes nothing and
        // stops on the first tick.
        const qint64 n = std::min(kChunkBytes, stopAt - *sent);
        socket->write(body.constData() + *sent, n);
        *sent += n;
        if (*sent < stopAt)
            return;
        // Stalled stops here with the connection left open, so the client waits for bytes that
        // never come.
        timer->stop();
        if (behaviour == Behaviour::Truncated)
            socket->disconnectFromHost(); // after the written bytes have gone
    });
    timer->start();
}
