#pragma once

#include <QFile>
#include <QString>
#include <optional>

// Where a restore writes an archived file, and how it writes it.
namespace velkora::backup {

// The restore folder as given, with a separator at its end unless empty.
QString restoreFolderWithSeparator(const QString& folder);

// The target of a stored name:
// - folder empty: the stored name itself, which must then be an absolute path
//   of this system;
// - otherwise, without fullPath: folder + the name's last part (after the
//   last '\' or '/');
// - with fullPath: folder + the stored name less its drive ("c:\"), or less
//   its leading '/' for names stored on Linux.
// std::nullopt when the name would lead outside the folder (".." parts,
// empty name, NUL characters) or names no file. Existing folders and files
// whose names differ only in case are reused.
std::optional<QString> restoreTarget(const QString& storedName, const QString& folder,
                                     bool fullPath);

// A restored file's data goes to a new file beside the target and replaces
// the target only when complete; a file that is dropped (error, stop,
// damaged archive) leaves the target as it was.
class RestoredFile {
public:
    RestoredFile() = default;
    ~RestoredFile() { discard(); }
    RestoredFile(const RestoredFile&) = delete;
    RestoredFile& operator=(const RestoredFile&) = delete;

    bool create(const QString& target);
    bool isOpen() const { return m_file.isOpen(); }
    bool write(const char* data, qint64 length);
    QFile& stream() { return m_file; }
    QString target() const { return m_target; }
    qint64 size() const { return m_size; }

    // Sets the date, closes and moves the data into place.
    bool commit(qint32 dosDateTime);
    void discard();

private:
    QFile m_file;
    QString m_target;
    qint64 m_size = 0;
};

} // namespace velkora::backup
