#pragma once

#include <QObject>
#include <QPointer>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace velkora::shell {

// Listens on the program's local channel for a request to close and closes
// the window it watches as if its close box had been pressed (the window's
// own closing questions included). Lives as the window's child; only one
// running copy listens, since only one copy runs per user.
class CloseRequestListener : public QObject {
    Q_OBJECT

public:
    explicit CloseRequestListener(QWidget* window);

    bool isListening() const;

signals:
    // A request arrived; the window's close follows from the event loop.
    void closeRequested();

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);

    QPointer<QWidget> m_window;
    QLocalServer* m_server = nullptr;
};

} // namespace velkora::shell
