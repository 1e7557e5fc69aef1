/*
 * Sends the close request over a local socket driven only by signals. The socket connects, writes
 * the request, disconnects once every byte is out, and then deletes itself. An error, or the
 * give-up timer, deletes it sooner.
 */
#include "updater/close_request.h"

#include "base/close_request_channel.h"

#include <QLocalSocket>
#include <QTimer>

namespace velkora::updater {

namespace {
constexpr int kGiveUpMs = 5000;
} // namespace

void sendCloseRequest(QObject* parent) {
    auto* socket = new QLocalSocket(parent);
    QObject::connect(socket, &QLocalSocket::connected, socket,
                     [socket] { socket->write(CloseRequestChannel::closeRequest()); });
    QObject::connect(socket, &QLocalSocket::bytesWritten, socket, [socket] {
        if (socket->bytesToWrite() == 0)
            socket->disconnectFromServer();
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QLocalSocket::errorOccurred, socket, &QObject::deleteLater);
    // The socket is the timer's context, so no call is made if the socket is already gone.
    QTimer::singleShot(kGiveUpMs, socket, &QObject::deleteLater);
    socket->connectToServer(CloseRequestChannel::serverName());
}

} // namespace velkora::updater
