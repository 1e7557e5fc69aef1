/*
 * Stages one new program build in the folder of the file it replaces, so that the final rename
 * stays on one disk. open() deletes day-old leftovers and creates a hidden temporary file there,
 * append() writes the downloaded bytes into it, verify() checks its size and SHA-256, and
 * install() renames it over the target. Before that rename, install() keeps the replaced file
 * under a hidden ".anterior" hard link, which restorePrevious() renames back and dropPrevious()
 * deletes. install() refuses unless the last verify() succeeded. m_file is null when the file was
 * never opened, was installed or was discarded.
 */
#include "updater/staged_program.h"

#include "updater/release_manifest.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace velkora::updater {

namespace {

// Shared by open() and install(), so a rights problem reads the same whichever step finds it.
QString noRightsText(const QString& folder) {
    return QStringLiteral("sem permissão para alterar a pasta do programa (") +
           QDir::toNativeSeparators(folder) +
           QStringLiteral("). Execute o Atualizar com um usuário que possa alterar essa pasta.");
}

// On Windows the wide string keeps any character of the name. Elsewhere QFile::encodeName gives
// the bytes the file system stores. std::filesystem is used because its rename replaces an
// existing target in one step.
std::filesystem::path nativePath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Whether writing into folder is refused for lack of rights (or a
// read-only disk), told by trying.
bool writingDenied(const QString& folder) {
#ifdef Q_OS_UNIX
    // The process id in the name keeps two updaters in one folder from probing the same name.
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.Velkora.probe.") +
                                               QString::number(QCoreApplication::applicationPid()));
    // O_EXCL makes the probe fail rather than open, and then unlink, a file that is already there.
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.constData());
        return false;
    }
    // Any other errno, such as a full disk, is not a rights problem, so the caller gives its
    // general message.
    return errno == EACCES || errno == EPERM || errno == EROFS;
#else
    return !QFileInfo(folder).isWritable();
#endif
}

// Staged files of updaters that were killed (where the system could not
// keep them unnamed). A day old: no update still running writes to them.
void removeLeftovers(const QString& folder, const QString& program) {
    const QDateTime dayAgo = QDateTime::currentDateTimeUtc().addDays(-1);
    const QStringList pattern{QLatin1Char('.') + program + QStringLiteral(".??????.novo")};
    for (const QFileInfo& file :
         QDir(folder).entryInfoList(pattern, QDir::Files | QDir::Hidden | QDir::System)) {
        if (file.lastModified().toUTC() < dayAgo)
            QFile::remove(file.absoluteFilePath());
    }
}

// Makes the folder's entries (the rename) durable before reporting success.
void syncFolder(const QString& folder) {
#ifdef Q_OS_UNIX
    // If the folder cannot be opened, nothing is synced and nothing is reported.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

} // namespace

StagedProgram::StagedProgram(QString targetFile) : m_target(std::move(targetFile)) {}

StagedProgram::~StagedProgram() = default;

std::optional<QString> StagedProgram::open() {
    const QFileInfo target(m_target);
    const QString folder = target.absolutePath();
    // Checked first, so a missing folder is reported as missing and not as a rights problem.
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("a pasta do programa (") + QDir::toNativeSeparators(folder) +
               QStringLiteral(") não existe.");
    removeLeftovers(folder, target.fileName());
    // The template puts the file in the target's folder, so install() renames within one file
    // system.
    m_file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.") + target.fileName() +
                                              QStringLiteral(".XXXXXX.novo"));
    if (m_file->open())
        return std::nullopt;
    // With m_file null, append() fails and stagedPath() is empty.
    m_file.reset();
    // Only after the creation has failed is the folder probed, to choose between the rights
    // message and the general one.
    if (writingDenied(folder))
        return noRightsText(folder);
    return QStringLiteral("não foi possível criar o arquivo temporário na pasta do programa (") +
           QDir::toNativeSeparators(folder) + QStringLiteral(").");
}

std::optional<QString> StagedProgram::append(const QByteArray& data) {
    // A short write counts as a failure, and so does a call made without an open file.
    if (m_file && m_file->write(data) == data.size())
        return std::nullopt;
    return QStringLiteral("não foi possível gravar a nova versão na pasta do programa "
                          "(disco cheio?).");
}

qint64 StagedProgram::size() const {
    return m_file ? m_file->size() : 0;
}

std::optional<QString> StagedProgram::verify(qint64 size, const QByteArray& sha256) {
    // Cleared first, so a failed repeat of verify() also blocks install().
    m_verified = false;
    const QString name = QFileInfo(m_target).fileName();
    // Buffered bytes must reach the file before its size is read and it is mapped.
    if (!m_file || !m_file->flush())
        return QStringLiteral("não foi possível gravar a nova versão na pasta do programa "
                              "(disco cheio?).");
    const qint64 bytes = m_file->size();
    if (bytes == 0)
        return QStringLiteral("o arquivo recebido está vazio.");
    if (bytes != size)
        return QStringLiteral("o arquivo %1 recebido tem %2 bytes em vez de %3.")
            .arg(name, QLocale(QLocale::Portuguese, QLocale::Brazil).toString(bytes),
                 QLocale(QLocale::Portuguese, QLocale::Brazil).toString(size));
    // The file is hashed through a mapping, not read into memory. A file of 0 bytes never gets
    // this far.
    uchar* mapped = m_file->map(0, bytes);
    if (!mapped)
        return QStringLiteral("não foi possível ler a nova versão baixada.");
    // Compared with the raw hash bytes the description gives for this file.
    const bool valid = ReleaseManifest::sha256(
                           QByteArrayView(reinterpret_cast<const char*>(mapped), bytes)) == sha256;
    m_file->unmap(mapped);
    if (!valid)
        return QStringLiteral("o arquivo %1 baixado não confere com a descrição assinada da nova "
                              "versão; o arquivo baixado foi apagado.")
            .arg(name);
    m_verified = true;
    return std::nullopt;
}

QString StagedProgram::previousPath() const {
    // For /opt/v/velkora this gives /opt/v/.velkora.anterior.
    const QFileInfo target(m_target);
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() +
           QStringLiteral(".anterior");
}

void StagedProgram::restorePrevious() {
    if (!m_keptPrevious)
        return;
    std::error_code error;
    // Any error is ignored. The remove below still runs either way.
    std::filesystem::rename(nativePath(previousPath()), nativePath(m_target), error);
    // Still there when it already was the target (a rename between two
    // names of one file changes nothing).
    QFile::remove(previousPath());
    m_keptPrevious = false;
}

void StagedProgram::dropPrevious() {
    if (m_keptPrevious)
        QFile::remove(previousPath());
    m_keptPrevious = false;
}

std::optional<QString> StagedProgram::install() {
    if (!m_file || !m_verified)
        return QStringLiteral("a nova versão não foi verificada.");
    const QFileInfo target(m_target);
    // A target that does not exist yet gets rwxr-xr-x.
    QFile::Permissions permissions = target.exists()
                                         ? target.permissions()
                                         : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadGroup | QFile::ExeGroup |
                                               QFile::ReadOther | QFile::ExeOther;
    // The owner always keeps read, write and run rights on the new file, whatever the old one had.
    permissions |= QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (!m_file->setPermissions(permissions))
        return QStringLiteral("não foi possível tornar a nova versão executável.");
    // The first call fsyncs and closes. A call repeated after a failed rename finds the file
    // closed and goes straight to the rename.
    if (m_file->isOpen()) { // a second attempt finds it closed
#ifdef Q_OS_UNIX
        if (::fsync(m_file->handle()) != 0)
            return QStringLiteral("não foi possível gravar a nova versão na pasta do programa "
                                  "(disco cheio?).");
#endif
        m_file->close();
    }
    // The name is read after close(), and the staged file is still on disk under it.
    const QString staged = m_file->fileName();

    std::error_code error;
    // A second name for the program being replaced, so that the release can
    // be taken back whole when a later program of it cannot be installed.
    QFile::remove(previousPath());
    if (target.exists()) {
        // A second name for the same file, so the rename below leaves the old program reachable.
        // If the link fails, m_keptPrevious stays false and the install goes ahead with no way
        // back.
        std::filesystem::create_hard_link(nativePath(m_target), nativePath(previousPath()), error);
        m_keptPrevious = !error;
        error.clear();
    }
    std::filesystem::rename(nativePath(staged), nativePath(m_target), error);
    if (error) {
        if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
            return noRightsText(target.absolutePath());
        return QStringLiteral("não foi possível substituir o programa (") +
               QString::fromLocal8Bit(error.message()) + QStringLiteral(").");
    }
    // The staged name no longer exists. Autoremove is turned off so that destroying the
    // QTemporaryFile does not remove whatever that name means later. m_file is then released, so a
    // later install() reports "not verified".
    m_file->setAutoRemove(false);
    m_file.reset();
    syncFolder(target.absolutePath());
    return std::nullopt;
}

void StagedProgram::discard() {
    // Dropping the QTemporaryFile deletes the staged file, because autoremove is still on.
    m_verified = false;
    m_file.reset();
}

QString StagedProgram::stagedPath() const {
    return m_file ? m_file->fileName() : QString();
}

} // namespace velkora::updater
