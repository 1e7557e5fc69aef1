/*
 * Drives one update as a chain of event-loop steps. start() does the checks that need no network
 * and opens a staged file for each program name, then fetches the detached signature and, after
 * it, the release description. onDescription() checks and parses the description and orders the
 * staged files like its list. fetchNextProgram(), onProgramData() and onProgramFinished() then
 * download the programs one after another. Next the backup runs, and tryInstall() replaces every
 * program or puts them all back. Every callback checks m_running, so once fail() has cleared it,
 * late replies and timers do nothing. m_current indexes both m_staged and the release's files, so
 * the two must stay in the same order.
 */
#include "updater/update_run.h"

#include "base/program_identity.h"
#include "updater/package_owner.h"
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
#include <algorithm>
#include <limits>
#include <memory>

namespace velkora::updater {

namespace {

// How long to wait for a program that still holds its file (Windows keeps a
// running program's file from being replaced); elsewhere the rename is
// immediate and a failure is final.
#ifdef Q_OS_WIN
constexpr qint64 kReplaceWaitMs = 15'000;
#else
// With 0, elapsed() is never below the limit, so tryInstall() fails on the first refused rename.
constexpr qint64 kReplaceWaitMs = 0;
#endif
constexpr int kReplaceRetryMs = 500;
// fetchSmall() accepts up to the larger of this and the description limit, because one reader
// serves both files.
constexpr qint64 kMaxSignatureBytes = 4096;
// What a reply may hold in memory before the updater takes it to disk.
constexpr qint64 kReadBufferBytes = 256 * 1024;

QString bytesText(qint64 n) {
    return brazilianLocale().toString(n);
}

// A reply with no HTTP status, such as a refused connection, gives 0. It then passes both status
// checks and is named by its network error.
int httpStatus(const QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Why a finished reply brought nothing usable, or nothing when it succeeded.
// what: "a nova versão", "a assinatura da nova versão".
std::optional<QString> replyFailure(const QNetworkReply* reply, const ReplyTimeout* timeout,
                                    int timeoutMs, const QString& what) {
    // Checked first, because the abort caused by the timeout also shows as a network error.
    // Seconds are whole: 30000 ms reads "30 segundos", and 1500 ms reads "1 segundo".
    if (timeout && timeout->timedOut())
        return QStringLiteral("o servidor de atualização ficou mais de ") +
               (timeoutMs / 1000 == 1
                    ? QStringLiteral("1 segundo")
                    : QString::number(timeoutMs / 1000) + QStringLiteral(" segundos")) +
               QStringLiteral(" sem responder.");
    const int status = httpStatus(reply);
    // The HTTP status is checked before reply->error(), so a refused request is named by its code.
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
    // This also catches the cancelled error that follows an abort(), such as one for an oversized
    // small file.
    default:
        return what + QStringLiteral(" não chegou por inteiro (erro de rede ") +
               QString::number(int(reply->error())) + QStringLiteral(").");
    }
}

} // namespace

UpdateRun::UpdateRun(UpdateSettings settings, QString targetFile, QNetworkAccessManager& network,
                     QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_target(std::move(targetFile)),
      m_network(network), m_deadline(new QTimer(this)),
      m_backup(new PreUpdateBackup(QFileInfo(m_target).absolutePath(), this)) {
    // The deadline aborts only the program download. m_deadlinePassed lets onProgramFinished()
    // tell this abort from a network failure.
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        m_deadlinePassed = true;
        if (m_programReply)
            m_programReply->abort();
    });
    connect(m_backup, &PreUpdateBackup::finished, this, &UpdateRun::onBackupFinished);
}

UpdateRun::~UpdateRun() {
    // Going away mid-download (the window closed): stop quietly; the staged
    // files are deleted with m_staged.
    m_running = false;
    if (m_programReply) {
        // Disconnected before the abort, so the finished() signal it raises does not reach this
        // object while it is being destroyed.
        m_programReply->disconnect(this);
        m_programReply->abort();
    }
}

void UpdateRun::start() {
    // A second start() is ignored, including one made after the run has ended, because fail() and
    // a success both leave m_running false.
    if (m_running)
        return;
    m_running = true;
    if (m_settings.problem)
        return fail(*m_settings.problem);
    if (const auto package = packageOwning(m_target, m_settings.packageListDir))
        return fail(QStringLiteral("esta instalação pertence ao pacote \"") + *package +
                    QStringLiteral("\" do sistema e é atualizada pelo gerenciador de pacotes "
                                   "(sudo apt update && sudo apt upgrade)."));
    // Missing rights show here, before anything is asked of the server.
    const QString folder = QFileInfo(m_target).absolutePath();
    // Every program's staged file is opened before any request, so missing rights stop the run
    // before the server is asked.
    for (const QString& name : ReleaseManifest::programNames()) {
        auto staged = std::make_unique<StagedProgram>(folder + QLatin1Char('/') + name);
        if (const auto problem = staged->open())
            return fail(*problem);
        m_staged.push_back(std::move(staged));
    }
    // The signature comes first and the description second; onDescription() then checks the
    // description against the stored signature.
    fetchSmall(m_settings.signatureUrl, QStringLiteral("a assinatura da nova versão"),
               [this](const QByteArray& signature) {
                   // Only an exact size is accepted: an Ed25519 signature is always 64 bytes.
                   if (signature.size() != Signing::kSignatureBytes)
                       return fail(QStringLiteral("a assinatura da nova versão é inválida (") +
                                   bytesText(signature.size()) +
                                   QStringLiteral(" bytes em vez de ") +
                                   bytesText(Signing::kSignatureBytes) + QStringLiteral(")."));
                   m_signature = signature;
                   fetchSmall(m_settings.programUrl, QStringLiteral("a descrição da nova versão"),
                              [this](const QByteArray& text) { onDescription(text); });
               });
}

QNetworkReply* UpdateRun::get(const QUrl& url) {
    QNetworkRequest request(url);
    // Always the bytes the server holds now, never a cached copy.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // Never follow a redirection to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         m_settings.allowHttp ? QNetworkRequest::NoLessSafeRedirectPolicy
                                              : QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkReply* reply = m_network.get(request);
    // Caps what a reply keeps in memory. The rest waits on the connection until it is read.
    reply->setReadBufferSize(kReadBufferBytes);
    return reply;
}

void UpdateRun::fetchSmall(const QUrl& url, const QString& what,
                           const std::function<void(const QByteArray&)>& done) {
    QNetworkReply* reply = get(url);
    // The body is shared by both handlers through a shared pointer, because it must outlive this
    // call.
    auto* timeout = new ReplyTimeout(reply, m_settings.timeoutMs);
    // Read as it comes and never kept beyond a description's size.
    auto body = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body] {
        body->append(reply->readAll());
        // Going over the limit aborts the reply. The finished handler then reports it through
        // replyFailure().
        if (body->size() > std::max(kMaxSignatureBytes, ReleaseManifest::kMaxBytes))
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, timeout, what, done, body] {
        // The reply is deleted later, because it is still emitting its own signal.
        reply->deleteLater();
        if (!m_running)
            return;
        if (const auto problem = replyFailure(reply, timeout, m_settings.timeoutMs, what))
            return fail(*problem);
        // Collects bytes that arrived without a readyRead() before finished().
        body->append(reply->readAll());
        done(*body);
    });
}

void UpdateRun::onDescription(const QByteArray& text) {
    // The raw bytes are verified before they are parsed, so nothing unsigned is ever interpreted.
    if (!Signing::verify(text, m_signature, m_settings.publicKey))
        return fail(QStringLiteral("a assinatura digital da nova versão não confere com a chave "
                                   "configurada."));
    QString problem;
    m_release = ReleaseManifest::parse(text, &problem);
    if (!m_release)
        return fail(problem);
    if (m_release->program != kProgramName)
        return fail(QStringLiteral("a nova versão é de outro programa (") + m_release->program +
                    QStringLiteral(")."));
    if (m_release->version <= m_settings.installedVersion)
        return fail(QStringLiteral("a versão oferecida (") + m_release->version.text() +
                    QStringLiteral(") não é mais nova que a instalada (") +
                    m_settings.installedVersion.text() + QStringLiteral(")."));
    m_totalBytes = 0;
    for (const ReleaseManifest::File& file : m_release->files) {
        // Each file is limited on its own. The sum of the sizes is the total that progress()
        // reports.
        if (file.size > m_settings.maxProgramBytes)
            return fail(QStringLiteral("a nova versão passa do tamanho máximo aceito (") +
                        bytesText(m_settings.maxProgramBytes) + QStringLiteral(" bytes)."));
        m_totalBytes += file.size;
    }
    // The staged files in the description's order.
    std::vector<std::unique_ptr<StagedProgram>> ordered;
    // A name listed twice is taken once, because moved-from entries are null. A staged program
    // that is not listed stays in the old vector and is destroyed with it, which deletes its empty
    // file.
    for (const ReleaseManifest::File& file : m_release->files)
        for (auto& staged : m_staged)
            if (staged && QFileInfo(staged->targetFile()).fileName() == file.name)
                ordered.push_back(std::move(staged));
    m_staged = std::move(ordered);
    fetchNextProgram();
}

void UpdateRun::fetchNextProgram() {
    ++m_current;
    // m_current starts at -1, so the first call fetches file 0. Reaching the count means every
    // program is verified, and the backup starts.
    if (m_current == int(m_staged.size())) {
        emit backupStarted();
        m_backup->start();
        return;
    }
    const ReleaseManifest::File& file = m_release->files[m_current];
    m_streamProblem.reset();
    m_deadlinePassed = false;
    // The file name replaces the last path segment of programUrl.
    m_programReply = get(m_settings.programUrl.resolved(QUrl(file.name)));
    m_programTimeout = new ReplyTimeout(m_programReply, m_settings.timeoutMs);
    // The whole download's time is bounded by its size, so bytes that come
    // one at a time cannot hold the update forever.
    m_deadline->start(int(std::min<qint64>(
        m_settings.timeoutMs + file.size * 1000 / std::max<qint64>(1, m_settings.minBytesPerSecond),
        std::numeric_limits<int>::max())));
    connect(m_programReply, &QNetworkReply::metaDataChanged, this, [this, size = file.size] {
        const QVariant announced = m_programReply->header(QNetworkRequest::ContentLengthHeader);
        // A larger announced size is refused before any data is written. A smaller one is caught
        // later by the length check and by verify().
        if (announced.isValid() && announced.toLongLong() > size) {
            m_streamProblem = QStringLiteral("o servidor anunciou ") +
                              bytesText(announced.toLongLong()) +
                              QStringLiteral(" bytes para um arquivo de ") + bytesText(size) +
                              QStringLiteral(" bytes.");
            m_programReply->abort();
        }
    });
    connect(m_programReply, &QNetworkReply::readyRead, this, &UpdateRun::onProgramData);
    connect(m_programReply, &QNetworkReply::finished, this, &UpdateRun::onProgramFinished);
}

void UpdateRun::onProgramData() {
    // Skipped after a failure, after the reply is gone or closed, or once an oversize has already
    // been found.
    if (!m_running || !m_programReply || !m_programReply->isOpen() || m_streamProblem)
        return;
    StagedProgram& staged = *m_staged[m_current];
    const qint64 expected = m_release->files[m_current].size;
    // Written as it arrives, never more than the description's size.
    while (m_programReply->bytesAvailable() > 0) {
        const QByteArray data = m_programReply->read(kReadBufferBytes);
        // Checked before appending, so the staged file never grows past the described size. The
        // abort ends in onProgramFinished(), which reports m_streamProblem.
        if (staged.size() + data.size() > expected) {
            m_streamProblem = QStringLiteral("o servidor mandou mais que os ") +
                              bytesText(expected) + QStringLiteral(" bytes de ") +
                              m_release->files[m_current].name + QLatin1Char('.');
            m_programReply->abort();
            return;
        }
        if (const auto problem = staged.append(data))
            return fail(*problem);
    }
    emit progress(m_doneBytes + staged.size(), m_totalBytes);
}

void UpdateRun::onProgramFinished() {
    QNetworkReply* reply = m_programReply;
    if (!reply)
        return;
    reply->deleteLater();
    // The deadline is stopped first, so it cannot abort the next file's reply with this file's
    // time.
    m_deadline->stop();
    if (!m_running)
        return; // already failed; the abort that followed ends here
    // Writes out bytes that arrived together with finished(). This can set m_streamProblem, or
    // call fail().
    onProgramData();
    if (!m_running)
        return;
    // Checked before the network error, because the abort that followed an oversize also shows as
    // one.
    if (m_streamProblem)
        return fail(*m_streamProblem);
    if (m_deadlinePassed)
        return fail(QStringLiteral("o download da nova versão demorou demais: o servidor de "
                                   "atualização mandou menos de ") +
                    bytesText(m_settings.minBytesPerSecond / 1024) +
                    QStringLiteral(" KB por segundo."));
    const ReleaseManifest::File& file = m_release->files[m_current];
    StagedProgram& staged = *m_staged[m_current];
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 received = staged.size();
    // The server announced the size and the connection ended before it.
    const bool cutShort = announced.isValid() && (reply->error() != QNetworkReply::NoError ||
                                                  announced.toLongLong() != received);
    // A timeout or a status other than 200 falls through to replyFailure(), which names that cause
    // instead.
    if (cutShort && !m_programTimeout->timedOut() && httpStatus(reply) == 200)
        return fail(QStringLiteral("o download ficou incompleto (") + bytesText(received) +
                    QStringLiteral(" de ") + bytesText(announced.toLongLong()) +
                    QStringLiteral(" bytes)."));
    if (const auto problem = replyFailure(reply, m_programTimeout, m_settings.timeoutMs,
                                          QStringLiteral("a nova versão")))
        return fail(*problem);
    if (const auto problem = staged.verify(file.size, file.sha256))
        return fail(*problem);
    m_doneBytes += file.size;
    fetchNextProgram();
}

void UpdateRun::onBackupFinished(const QString& problem) {
    if (!problem.isEmpty())
        return fail(problem);
    // Started once, before the first attempt, so every retry counts from here.
    m_replacing.start();
    tryInstall();
}

void UpdateRun::tryInstall() {
    // Every program of the release, or none: a program that cannot be
    // replaced puts back the ones already replaced.
    std::optional<QString> problem;
    // Stops at the first program that cannot be installed. The programs after it are not tried.
    for (auto& staged : m_staged) {
        problem = staged->install();
        if (problem)
            break;
    }
    if (!problem) {
        for (auto& staged : m_staged)
            staged->dropPrevious();
        m_running = false;
        emit installed();
        return;
    }
    // restorePrevious() does nothing for a program that kept no previous file.
    for (auto& staged : m_staged)
        staged->restorePrevious();
    // On Windows, a program still running holds its file. Retrying every 500 ms for up to 15 s
    // gives about 30 attempts.
    if (m_replacing.elapsed() < kReplaceWaitMs) {
        QTimer::singleShot(kReplaceRetryMs, this, &UpdateRun::tryInstall);
        return;
    }
    fail(*problem);
}

void UpdateRun::fail(const QString& reason) {
    // Only the first reason is reported. Later calls, such as those from the abort below, change
    // nothing.
    if (!m_running)
        return;
    m_running = false;
    m_deadline->stop();
    for (auto& staged : m_staged)
        if (staged)
            staged->discard();
    // The aborted reply's finished handler then finds m_running false and returns.
    if (m_programReply && m_programReply->isRunning())
        m_programReply->abort();
    emit failed(reason);
}

} // namespace velkora::updater
