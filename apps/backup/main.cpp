// Back-Up: archives the data folder of Velkora and restores it.
#include "backup/window/tfbackup.h"
#include "base/program_identity.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Back-Up"));
    velkora::installBrazilianPortuguese(app);

    velkora::backup::TFBackup window;
    window.FormCreate();
    window.show();
    return QApplication::exec();
}
