#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace velkora::backup {

// What a Back-Up window offers. Started with kBackupOnlyArgument it makes
// backups only; otherwise it offers the restore too, behind an
// administrator's login (RestoreLogin).
enum class BackupRights { BackupAndRestore, BackupOnly };

// The rights the program's arguments leave: an argument can only take the
// restore away, never grant anything; unknown arguments are ignored.
BackupRights rightsFromArguments(const QStringList& arguments);

// A restore replaces the shop's data: once the data folder's store has
// users, only an administrator's login (checked by the session's UserStore)
// lets it go on. The store is opened for the check only and closed again
// before the restore takes the folder.
class RestoreLogin {
public:
    // True when the restore may go on: the store has no users yet, or an
    // administrator logged in. Cancelling the login, an ordinary user's
    // login or a store that cannot be read refuse it (with a message for
    // the last two).
    static bool confirm(QWidget* parent, const QString& alias);
};

} // namespace velkora::backup
