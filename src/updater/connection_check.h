#pragma once

#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

namespace velkora::updater {

// Whether the update address can be reached now: a HEAD request to it that
// gets any HTTP answer, within a bounded time.
class ConnectionCheck : public QObject {
    Q_OBJECT

public:
    ConnectionCheck(QNetworkAccessManager& network, QObject* parent = nullptr);

    void start(const QUrl& url, int timeoutMs);

signals:
    void finished(bool reachable);

private:
    QNetworkAccessManager& m_network;
};

} // namespace velkora::updater
