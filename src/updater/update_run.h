#pragma once

#include "updater/release_manifest.h"
#include "updater/update_settings.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace velkora::updater {

class PreUpdateBackup;
class ReplyTimeout;
class StagedProgram;

// One update, driven by the event loop: fetches the signed description of
// the release (ReleaseManifest) and its detached signature, refuses a
// release that is not newer than the installed programs, downloads each
// program into a file beside the one it replaces while reporting progress,
// checks each against the description, backs the data folder up and
// renames every program over its predecessor.
// Ends with exactly one of installed() or failed(); on a failure every
// installed program is untouched and the downloaded files are gone.
class UpdateRun : public QObject {
    Q_OBJECT

public:
    // targetFile: the main program; the release's other programs are
    // replaced in its folder.
    UpdateRun(UpdateSettings settings, QString targetFile, QNetworkAccessManager& network,
              QObject* parent = nullptr);
    ~UpdateRun() override;

    // Checks what can be checked without the network (settings, a program
    // folder the package manager owns, rights to the folder) at once: when
    // this returns and isRunning() is false, failed() has been emitted and
    // nothing was asked of the server.
    void start();
    bool isRunning() const { return m_running; }

signals:
    // Bytes of the release received so far and its total (-1 until the
    // description has told).
    void progress(qint64 received, qint64 total);
    // The build is verified; the data folder is being backed up.
    void backupStarted();
    void installed();
    // reason: what went wrong, in words for the window.
    void failed(const QString& reason);

private:
    QNetworkReply* get(const QUrl& url);
    void fetchSmall(const QUrl& url, const QString& what,
                    const std::function<void(const QByteArray&)>& done);
    void onDescription(const QByteArray& text);
    void fetchNextProgram();
    void onProgramData();
    void onProgramFinished();
    void onBackupFinished(const QString& problem);
    void tryInstall();
    void fail(const QString& reason);

    UpdateSettings m_settings;
    QString m_target;
    QNetworkAccessManager& m_network;
    std::vector<std::unique_ptr<StagedProgram>> m_staged; // as in the description
    std::optional<ReleaseManifest> m_release;
    QByteArray m_signature;
    int m_current = -1;     // the program being downloaded
    qint64 m_doneBytes = 0; // of the programs before it
    qint64 m_totalBytes = -1;
    QPointer<QNetworkReply> m_programReply;
    QPointer<ReplyTimeout> m_programTimeout;
    QTimer* m_deadline;
    bool m_deadlinePassed = false;
    std::optional<QString> m_streamProblem;
    PreUpdateBackup* m_backup = nullptr;
    QElapsedTimer m_replacing;
    bool m_running = false;
};

} // namespace velkora::updater
