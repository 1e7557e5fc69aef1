#pragma once

#include <QString>
#include <QStringList>

// The files of one archive: the first volume (x.bck) and its continuation
// volumes (x.002, x.003 ...) in the same folder.
namespace velkora::backup {

class BackupArchive;

// The name of volume number volume (1 is the archive itself).
QString volumeName(const QString& archive, int volume);
// How many volumes of archive exist, counting from the first without a gap.
int volumeCount(const QString& archive);
void removeVolumes(const QString& archive);
// True when path is archive itself or one of its continuation volumes
// (compared without regard to case, whether or not they exist).
bool isVolumeOf(const QString& archive, const QString& path);

// Archives fileList into archive the safe way: the volumes are written under
// the archive's partial name and moved over archive's volumes only when the
// archive is complete (stale volumes of a larger earlier archive are
// dropped). A failed, stopped or killed run leaves the earlier archive as it
// was. Neither name's volumes are ever archived. Throws std::runtime_error
// when the finished archive cannot be moved into place, and whatever
// engine.Backup throws.
bool backupReplacing(BackupArchive& engine, const QStringList& fileList, const QString& archive);

} // namespace velkora::backup
