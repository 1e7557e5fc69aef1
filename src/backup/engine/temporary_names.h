#pragma once

#include <QString>

// The names of the files Back-Up and Velkora keep in a folder for a while:
// a file being restored, an archive being written, a database copy being
// archived, the data folder's lock. They are never archived, and a run
// clears those that a killed run left behind.
namespace velkora::backup {

// True for a temporary name of ours (the file name alone, without folder).
bool isTemporaryName(const QString& fileName);

// A new file's name beside target while it is being restored:
// ".NAME.restoring-XXXX" (XXXX random).
QString restoringName(const QString& target);
// The name an archive is written under until it is complete:
// ".NAME.parcial.EXT" in the archive's folder.
QString partialArchiveName(const QString& archive);
// A database copy's name for archiving, in folder: ".NAME.snapshot-XXXX".
QString snapshotName(const QString& folder, const QString& databaseFile);

// Removes the temporary files of restores and database copies that earlier
// runs left in folder. A file still in use (its creator holds it open with
// an exclusive lock, see holdExclusively) is left alone.
void removeLeftovers(const QString& folder);

// Marks an open temporary file as in use for as long as fd stays open.
void holdExclusively(int fd);

} // namespace velkora::backup
