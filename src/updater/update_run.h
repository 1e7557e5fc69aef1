#pragma once

#include "updater/update_settings.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace velkora::updater {

class PreUpdateBackup;
class ReplyTimeout;
class StagedProgram;

// One update, driven by the event loop: fetches the detached signature,
// downloads the new build into a file beside the target while reporting
// progress, checks the signature, backs the data folder up and renames the
// build over the target.
// Ends with exactly one of installed() or failed(); on a failure the target
// is untouched and the downloaded file is gone.
class UpdateRun : public QObject {
    Q_OBJECT

public:
    UpdateRun(UpdateSettings settings, QString targetFile, QNetworkAccessManager& network,
              QObject* parent = nullptr);
    ~UpdateRun() override;

    void start();
    bool isRunning() const { return m_running; }

signals:
    // Bytes of the build received so far and the announced total (-1 when
    // the server does not say).
    void progress(qint64 received, qint64 total);
    // The build is verified; the data folder is being backed up.
    void backupStarted();
    void installed();
    // reason: what went wrong, in words for the window.
    void failed(const QString& reason);

private:
    QNetworkReply* get(const QUrl& url);
    void onSignatureFinished(QNetworkReply* reply);
    void fetchProgram();
    void onProgramData();
    void onProgramFinished();
    void onBackupFinished(const QString& problem);
    void tryInstall();
    void fail(const QString& reason);

    UpdateSettings m_settings;
    QString m_target;
    QNetworkAccessManager& m_network;
    std::unique_ptr<StagedProgram> m_staged;
    QByteArray m_signature;
    QPointer<QNetworkReply> m_programReply;
    QPointer<ReplyTimeout> m_programTimeout;
    PreUpdateBackup* m_backup = nullptr;
    QElapsedTimer m_replacing;
    bool m_running = false;
};

} // namespace velkora::updater
