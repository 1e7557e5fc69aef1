#include "updater/connection_check.h"

#include "updater/reply_timeout.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace velkora::updater {

ConnectionCheck::ConnectionCheck(QNetworkAccessManager& network, QObject* parent)
    : QObject(parent), m_network(network) {}

void ConnectionCheck::start(const QUrl& url, int timeoutMs) {
    QNetworkReply* reply = m_network.head(QNetworkRequest(url));
    new ReplyTimeout(reply, timeoutMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // Any answer of the server, even "not found", means it can be reached.
        emit finished(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
    });
}

} // namespace velkora::updater
