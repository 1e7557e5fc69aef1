/*
 * Aborts a network reply after a stretch of silence, restarting its single-shot timer on each sign
 * of life.
 */
#include "updater/reply_timeout.h"

#include <QNetworkReply>
#include <QTimer>

namespace velkora::updater {

ReplyTimeout::ReplyTimeout(QNetworkReply* reply, int timeoutMs)
    : QObject(reply), m_timer(new QTimer(this)) {
    m_timer->setSingleShot(true);
    m_timer->setInterval(timeoutMs);
    connect(m_timer, &QTimer::timeout, reply, [this, reply] {
        m_timedOut = true;
        reply->abort();
    });
    const auto restart = [this] { m_timer->start(); };
    // Headers and each chunk of data restart the wait, so a long but steady download is never cut:
    // with 10000 ms, data every 2 s keeps the reply alive.
    connect(reply, &QNetworkReply::metaDataChanged, this, restart);
    connect(reply, &QNetworkReply::downloadProgress, this, restart);
    connect(reply, &QNetworkReply::finished, m_timer, &QTimer::stop);
    m_timer->start();
}

} // namespace velkora::updater
