#include "updater/update_run.h"

#include "base/program_identity.h"
#include "updater/pre_update_backup.h"
#include "updater/reply_timeout.h"
#include "updater/signing.h"
#include "updater/staged_program.h"

#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace velkora::updater {

namespace {

// How long to wait for a program that still holds its file (Windows keeps a
// running program's file from being replaced); elsewhere the rename is
// immediate and a failure is final.
#ifdef Q_OS_WIN
constexpr qint64 kReplaceWaitMs = 15'000;
#else
constexpr qint64 kReplaceWaitMs = 0;
#endif
constexpr int kReplaceRetryMs = 500;
constexpr qint64 kMaxSignatureBytes = 4096;

QString bytesText(qint64 n) {
    return brazilianLocale().toString(n);
}

int httpStatus(const QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Why a finished reply brought nothing usable, or nothing when it succeeded.
// what: "a nova versão", "a assinatura da nova versão".
std::optional<QString> replyFailure(const QNetworkReply* reply, const ReplyTimeout* timeout,
                                    int timeoutMs, const QString& what) {
    if (timeout && timeout->timedOut())
        return QStringLiteral("o servidor de atualização ficou mais de ") +
               (timeoutMs / 1000 == 1
                    ? QStringLiteral("1 segundo")
                    : QString::number(timeoutMs / 1000) + QStringLiteral(" segundos")) +
               QStringLiteral(" sem responder.");
    const int status = httpStatus(reply);
    if (status == 404 || status == 410)
        return what + QStringLiteral(" não foi encontrada no servidor (HTTP ") +
               QString::number(status) + QStringLiteral(").");
    if (status >= 300)
        return QStringLiteral("o servidor respondeu com o erro HTTP ") + QString::number(status) +
               QStringLiteral(" ao pedir ") + what + QLatin1Char('.');
    switch (reply->error()) {
    case QNetworkReply::NoError:
        return std::nullopt;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("não foi possível conectar ao servidor de atualização.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("a conexão segura com o servidor de atualização falhou.");
    default:
        return what + QStringLiteral(" não chegou por inteiro (erro de rede ") +
               QString::number(int(reply->error())) + QStringLiteral(").");
    }
}

} // namespace

UpdateRun::UpdateRun(UpdateSettings settings, QString targetFile, QNetworkAccessManager& network,
                     QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_target(std::move(targetFile)),
      m_network(network), m_backup(new PreUpdateBackup(QFileInfo(m_target).absolutePath(), this)) {
    connect(m_backup, &PreUpdateBackup::finished, this, &UpdateRun::onBackupFinished);
}

UpdateRun::~UpdateRun() {
    // Going away mid-download (the window closed): stop quietly; the staged
    // file is deleted with m_staged.
    m_running = false;
    if (m_programReply) {
        m_programReply->disconnect(this);
        m_programReply->abort();
    }
}

void UpdateRun::start() {
    if (m_running)
        return;
    m_running = true;
    if (m_settings.problem)
        return fail(*m_settings.problem);
    m_staged = std::make_unique<StagedProgram>(m_target);
    // Missing rights show here, before anything is downloaded.
    if (const auto problem = m_staged->open())
        return fail(*problem);
    QNetworkReply* reply = get(m_settings.signatureUrl);
    auto* timeout = new ReplyTimeout(reply, m_settings.timeoutMs);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxSignatureBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, timeout] {
        reply->deleteLater();
        if (const auto problem = replyFailure(reply, timeout, m_settings.timeoutMs,
                                              QStringLiteral("a assinatura da nova versão")))
            return fail(*problem);
        onSignatureFinished(reply);
    });
}

QNetworkReply* UpdateRun::get(const QUrl& url) {
    QNetworkRequest request(url);
    // Always the bytes the server holds now, never a cached copy.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    return m_network.get(request);
}

void UpdateRun::onSignatureFinished(QNetworkReply* reply) {
    m_signature = reply->readAll();
    if (m_signature.size() != Signing::kSignatureBytes)
        return fail(QStringLiteral("a assinatura da nova versão é inválida (") +
                    bytesText(m_signature.size()) + QStringLiteral(" bytes em vez de ") +
                    bytesText(Signing::kSignatureBytes) + QStringLiteral(")."));
    fetchProgram();
}

void UpdateRun::fetchProgram() {
    m_programReply = get(m_settings.programUrl);
    m_programTimeout = new ReplyTimeout(m_programReply, m_settings.timeoutMs);
    connect(m_programReply, &QNetworkReply::readyRead, this, &UpdateRun::onProgramData);
    connect(m_programReply, &QNetworkReply::downloadProgress, this, &UpdateRun::progress);
    connect(m_programReply, &QNetworkReply::finished, this, &UpdateRun::onProgramFinished);
}

void UpdateRun::onProgramData() {
    if (!m_running || !m_programReply || !m_programReply->isOpen())
        return;
    const QByteArray data = m_programReply->readAll();
    if (m_staged->size() + data.size() > m_settings.maxProgramBytes)
        return fail(QStringLiteral("a nova versão passa do tamanho máximo aceito (") +
                    bytesText(m_settings.maxProgramBytes) + QStringLiteral(" bytes)."));
    if (const auto problem = m_staged->append(data))
        fail(*problem);
}

void UpdateRun::onProgramFinished() {
    QNetworkReply* reply = m_programReply;
    if (!reply)
        return;
    reply->deleteLater();
    if (!m_running)
        return; // already failed; the abort that followed ends here
    onProgramData();
    if (!m_running)
        return;
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 received = m_staged->size();
    // The server announced the size and the connection ended before it.
    const bool cutShort = announced.isValid() && (reply->error() != QNetworkReply::NoError ||
                                                  announced.toLongLong() != received);
    if (cutShort && !m_programTimeout->timedOut() && httpStatus(reply) == 200)
        return fail(QStringLiteral("o download ficou incompleto (") + bytesText(received) +
                    QStringLiteral(" de ") + bytesText(announced.toLongLong()) +
                    QStringLiteral(" bytes)."));
    if (const auto problem = replyFailure(reply, m_programTimeout, m_settings.timeoutMs,
                                          QStringLiteral("a nova versão")))
        return fail(*problem);
    if (const auto problem = m_staged->verify(m_signature, m_settings.publicKey))
        return fail(*problem);
    emit backupStarted();
    m_backup->start();
}

void UpdateRun::onBackupFinished(const QString& problem) {
    if (!problem.isEmpty())
        return fail(problem);
    m_replacing.start();
    tryInstall();
}

void UpdateRun::tryInstall() {
    const auto problem = m_staged->install();
    if (!problem) {
        m_running = false;
        emit installed();
        return;
    }
    if (m_replacing.elapsed() < kReplaceWaitMs) {
        QTimer::singleShot(kReplaceRetryMs, this, &UpdateRun::tryInstall);
        return;
    }
    fail(*problem);
}

void UpdateRun::fail(const QString& reason) {
    if (!m_running)
        return;
    m_running = false;
    if (m_staged)
        m_staged->discard();
    if (m_programReply && m_programReply->isRunning())
        m_programReply->abort();
    emit failed(reason);
}

} // namespace velkora::updater
