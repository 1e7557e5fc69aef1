// Back-Up: archives the data folder of Velkora and restores it.
#include "backup/actions/backup_actions.h"
#include "backup/window/backup_window.h"
#include "base/command_line.h"
#include "base/program_identity.h"
#include "base/shared_data_folder.h"
#include "ui/prompt.h"

#include <QApplication>

namespace {
const char* const kHelp = "Uso: Back-Up [--somente-backup | --version | --help]\n"
                          "\n"
                          "Cópia de segurança e restauração da pasta de dados do Velkora.\n"
                          "\n"
                          "  --somente-backup   oferece só a cópia, sem restauração\n"
                          "  --version          mostra a versão e termina\n"
                          "  --help             mostra esta ajuda e termina\n"
                          "\n"
                          "Sem janela: velkora-bck (veja velkora-bck --help).\n";
} // namespace

int main(int argc, char** argv) {
    // --version and --help are answered before the QApplication or any window is built.
    if (const auto answered = velkora::answerInformationArguments(argc, argv, "Back-Up", kHelp))
        return *answered;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Back-Up"));
    velkora::installBrazilianPortuguese(app);

    // The folder is checked for access, and prepared, before any window is built.
    const QString folder = velkora::backup::DataLocation::of(velkora::kProgramName).folder;
    // A user without access sees the problem in a dialog with no parent window, and the program
    // ends with exit code 1.
    if (const auto problem = velkora::SharedDataFolder::accessProblem(folder)) {
        velkora::ui::Prompt::error(nullptr, QStringLiteral("Back-Up"), *problem);
        return 1;
    }
    // Prepared only after the access check has passed.
    velkora::SharedDataFolder::prepare(folder);

    // Velkora starts Back-Up with kBackupOnlyArgument for a user who is not
    // an administrator; no argument grants more than a login does.
    velkora::backup::BackupWindow window(
        velkora::backup::rightsFromArguments(QCoreApplication::arguments().mid(1)));
    window.start();
    window.show();
    // The program's exit code is the one the event loop returns.
    return QApplication::exec();
}
