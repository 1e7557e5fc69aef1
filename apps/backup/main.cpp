// Back-Up: archives the data folder of Velkora and restores it.
#include "backup/window/backup_window.h"
#include "base/program_identity.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Back-Up"));
    velkora::installBrazilianPortuguese(app);

    velkora::backup::BackupWindow window;
    window.start();
    window.show();
    return QApplication::exec();
}
