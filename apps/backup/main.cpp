// Back-Up: archives the data folder of Velkora and restores it.
#include "backup/window/backup_window.h"
#include "base/program_identity.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Back-Up"));
    velkora::installBrazilianPortuguese(app);

    // Velkora starts Back-Up with kBackupOnlyArgument for a user who is not
    // an administrator; no argument grants more than a login does.
    velkora::backup::BackupWindow window(
        velkora::backup::rightsFromArguments(QCoreApplication::arguments().mid(1)));
    window.start();
    window.show();
    return QApplication::exec();
}
