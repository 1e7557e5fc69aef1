// Velkora, the point of sale: see src/shell/startup.h for what happens at start.
#include "base/command_line.h"
#include "base/program_identity.h"
#include "base/shared_data_folder.h"
#include "data/alias_config.h"
#include "shell/startup.h"
#include "ui/prompt.h"

#include <QApplication>

namespace {
const char* const kHelp =
    "Uso: Velkora [--version | --help]\n"
    "\n"
    "Ponto de venda para restaurantes e pizzarias. Sem argumentos, abre o programa\n"
    "sobre o banco de dados do apelido \"Velkora\" (DADOS/velkora.db ao lado do\n"
    "programa, ou o que /etc/velkora/aliases.ini, ~/.config/Velkora/aliases.ini ou\n"
    "a variável VELKORA_ALIASES indicarem).\n"
    "\n"
    "  --version   mostra a versão e termina\n"
    "  --help      mostra esta ajuda e termina\n";
} // namespace

int main(int argc, char** argv) {
    if (const auto answered = velkora::answerInformationArguments(argc, argv, "Velkora", kHelp))
        return *answered;
    QApplication app(argc, argv);
    // A user outside the group of a shared installation is told so before
    // anything is opened; for the others, what the program creates in the
    // data folder is the group's.
    const velkora::data::AliasConfig config = velkora::data::AliasConfig::resolve();
    const QString folder = config.dataDirectory();
    if (const auto problem = velkora::SharedDataFolder::accessProblem(folder)) {
        velkora::installBrazilianPortuguese(app);
        velkora::ui::Prompt::error(nullptr, velkora::kProgramName, *problem);
        return 1;
    }
    velkora::SharedDataFolder::prepare(folder);
    if (config.driver == velkora::data::AliasConfig::Driver::Sqlite && config.createWhenMissing)
        velkora::SharedDataFolder::prepareDatabase(config.sqlitePath);
    return velkora::shell::runVelkora(app);
}
