#pragma once

#include <QObject>

class QNetworkReply;
class QTimer;

namespace velkora::updater {

// Bounds the wait on a network reply: when nothing arrives for timeoutMs
// (no answer to the connection, a server that stops sending), the reply is
// aborted and timedOut() tells the caller why it finished. A child of the
// reply.
class ReplyTimeout : public QObject {
    Q_OBJECT

public:
    ReplyTimeout(QNetworkReply* reply, int timeoutMs);

    bool timedOut() const { return m_timedOut; }

private:
    QTimer* m_timer;
    bool m_timedOut = false;
};

} // namespace velkora::updater
