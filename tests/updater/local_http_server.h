#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for the updater's tests. It serves
// fixed bodies by path, a few hundred kilobytes at a time (so a download
// reports progress along the way), and can misbehave the ways real servers
// do: answer with an error, stop halfway, or say nothing at all.
class LocalHttpServer : public QObject {
    Q_OBJECT

public:
    enum class Behaviour {
        Normal,
        Truncated, // announces the whole body, sends half, closes
        Stalled,   // announces the whole body, sends half, then nothing
        Silent,    // accepts the request and never answers
        Endless,   // announces no size and sends the body over and over, forever
        Trickle,   // announces the whole body, then sends one byte at a time, forever
    };
    struct Route {
        int status = 200;
        QByteArray body;
        Behaviour behaviour = Behaviour::Normal;
    };

    LocalHttpServer();

    QUrl url(const QString& path) const;
    void setRoute(const QString& path, const Route& route) { m_routes.insert(path, route); }
    void removeRoute(const QString& path) { m_routes.remove(path); }
    // "GET /Velkora", in the order the requests came.
    const QStringList& requests() const { return m_requests; }

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const QByteArray& method, const QString& path);
    void sendForever(QTcpSocket* socket, QByteArray body, qint64 chunk);
    void sendBody(QTcpSocket* socket, QByteArray body, qint64 stopAt, Behaviour behaviour);

    QTcpServer m_server;
    QHash<QString, Route> m_routes;
    QStringList m_requests;
};
