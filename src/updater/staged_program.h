#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class QTemporaryFile;

namespace velkora::updater {

// A new build of the program on its way in: written to a temporary file in
// the target's own folder, checked against its signature, then renamed over
// the target in one step, so the folder always holds a complete, runnable
// program. A staged file that is not installed is deleted when this object
// goes, whatever went wrong.
//
// Each operation that can fail returns the reason in words for the window.
class StagedProgram {
public:
    explicit StagedProgram(QString targetFile);
    ~StagedProgram();
    StagedProgram(const StagedProgram&) = delete;
    StagedProgram& operator=(const StagedProgram&) = delete;

    // Creates the temporary file beside the target: this is where missing
    // rights to the program folder show, before anything is downloaded.
    // Staged files a killed updater left there a day or more ago go first.
    std::optional<QString> open();
    std::optional<QString> append(const QByteArray& data);
    qint64 size() const;

    // Checks the staged bytes against the size and SHA-256 the signed
    // description of the release gives for this program.
    std::optional<QString> verify(qint64 size, const QByteArray& sha256);
    // Gives the staged file the target's permissions (runnable) and renames
    // it over the target. Only a verified file is installed. The program it
    // replaces stays under a hidden name until restorePrevious() puts it
    // back or dropPrevious() lets it go.
    std::optional<QString> install();
    void restorePrevious();
    void dropPrevious();
    // Deletes the staged file now.
    void discard();

    QString stagedPath() const;
    const QString& targetFile() const { return m_target; }

private:
    QString previousPath() const;

    QString m_target;
    std::unique_ptr<QTemporaryFile> m_file;
    bool m_keptPrevious = false;
    bool m_verified = false;
};

} // namespace velkora::updater
