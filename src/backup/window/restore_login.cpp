/*
 * Decides whether a restore may go on and what rights the command line leaves. confirm resolves
 * the alias and opens its database only to look for users. It shows the login window only when
 * users exist, and then lets only an administrator through.
 */
#include "backup/window/restore_login.h"

#include "backup/window/backup_texts.h"
#include "base/program_identity.h"
#include "data/alias_config.h"
#include "data/data_error.h"
#include "data/database.h"
#include "session/login_window.h"
#include "session/user_store.h"
#include "ui/prompt.h"

#include <QFileInfo>

namespace velkora::backup {

BackupRights rightsFromArguments(const QStringList& arguments) {
    // QStringList::contains compares whole entries, case-sensitively, so only an exact copy of
    // kBackupOnlyArgument removes the restore.
    return arguments.contains(kBackupOnlyArgument) ? BackupRights::BackupOnly
                                                   : BackupRights::BackupAndRestore;
}

bool RestoreLogin::confirm(QWidget* parent, const QString& alias) {
    try {
        const data::AliasConfig config = data::AliasConfig::resolve(alias);
        // No database yet: no users, and nothing of theirs to overwrite.
        if (config.driver == data::AliasConfig::Driver::Sqlite &&
            !QFileInfo::exists(config.sqlitePath))
            return true;
        data::Database db(config, QStringLiteral("backup-login"));
        session::UserStore users(db);
        if (!users.hasUsers())
            return true;
        session::LoginWindow login(users, parent);
        ui::Prompt::current().showModal(login);
        if (!login.isLoggedIn() || !login.account())
            return false; // "Cancelar": nothing is restored
        if (login.account()->isAdministrator())
            return true;
        ui::Prompt::error(parent, texts::restoreRefusedCaption, texts::administratorsOnly);
        return false;
    } catch (const data::DataError& e) {
        ui::Prompt::error(parent, texts::restoreRefusedCaption, texts::usersUnreadable,
                          e.detail().isEmpty() ? e.message() : e.detail());
        return false;
    }
}

} // namespace velkora::backup
