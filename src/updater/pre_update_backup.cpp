/*
 * Takes the pre-update backup on a worker thread. start names the archive on the caller's thread
 * and runs backUp on a new QThread. When that thread finishes, finished is emitted with the
 * problem text on this object's thread. The thread deletes itself once done, and the destructor
 * waits for a run still in progress.
 */
#include "updater/pre_update_backup.h"

#include "backup/actions/archive_names.h"
#include "backup/actions/backup_actions.h"
#include "backup/engine/archive_format.h"
#include "backup/engine/backup_archive.h"
#include "base/clock.h"
#include "base/program_identity.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <memory>

namespace velkora::updater {

namespace {

// Runs on the worker thread; returns what went wrong, empty when nothing.
QString backUp(const QString& archive) {
    QString engineError;
    try {
        const backup::DataLocation data = backup::DataLocation::of(kProgramName);
        // No data folder means nothing to lose, so it is reported as success.
        if (!QDir(data.folder).exists())
            return {};
        backup::BackupArchive engine;
        // The engine reports failures through this callback; the last text it gives becomes the
        // detail of the problem.
        engine.onError = [&engineError](int, const QString& text) { engineError = text; };
        if (backup::BackupActions(engine).backup(data, archive))
            return {};
    } catch (const backup::BackupError& e) {
        engineError = e.text();
    } catch (const std::exception& e) {
        engineError = QString::fromLocal8Bit(e.what());
    }
    QString problem = QStringLiteral(
        "não foi possível fazer a cópia de segurança dos dados antes de substituir o programa");
    if (!engineError.isEmpty())
        problem += QStringLiteral(" (") + engineError + QLatin1Char(')');
    return problem + QLatin1Char('.');
}

} // namespace

PreUpdateBackup::PreUpdateBackup(QString programFolder, QObject* parent)
    : QObject(parent), m_programFolder(std::move(programFolder)) {}

PreUpdateBackup::~PreUpdateBackup() {
    if (m_thread) {
        // The finished connection is cut first, so no signal reaches an object being destroyed.
        m_thread->disconnect(this);
        m_thread->wait();
    }
}

QString PreUpdateBackup::archiveName() const {
    const QString stem = backup::ArchiveNames::withSeparator(m_programFolder) +
                         QStringLiteral("antes-da-atualizacao-") +
                         backup::ArchiveNames::dateText(Clock::today());
    // A second update on the same day keeps the data as it was before the
    // first one: the name takes the next free number.
    QString name = stem + QStringLiteral(".bck");
    // With the plain name and -2 both taken, the loop moves to -2 and then -3, and returns the -3
    // name.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + QLatin1Char('-') + QString::number(n) + QStringLiteral(".bck");
    return name;
}

void PreUpdateBackup::start() {
    // Shared by the worker, which writes it, and the finished handler, which reads it after the
    // thread has ended.
    auto problem = std::make_shared<QString>();
    m_thread = QThread::create([archive = archiveName(), problem] { *problem = backUp(archive); });
    connect(m_thread, &QThread::finished, this, [this, problem] { emit finished(*problem); });
    // The QPointer turns null once the thread is deleted, and the destructor relies on that.
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    m_thread->start();
}

} // namespace velkora::updater
