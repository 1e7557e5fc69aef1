// Atualizar: downloads, checks and installs a new build of Velkora; see
// src/updater/update_window.h.
#include "base/command_line.h"
#include "base/program_identity.h"
#include "updater/update_settings.h"
#include "updater/update_window.h"

#include <QApplication>

namespace {
const char* const kHelp =
    "Uso: Atualizar [--version | --help]\n"
    "\n"
    "Baixa, confere a assinatura e instala uma versão mais nova dos programas do\n"
    "Velkora, do endereço configurado em Atualizar.ini ao lado do programa.\n"
    "Numa instalação pelo pacote Debian, atualize com o apt.\n"
    "\n"
    "  --version   mostra a versão e termina\n"
    "  --help      mostra esta ajuda e termina\n";
} // namespace

int main(int argc, char** argv) {
    // When the arguments only ask for information, the returned exit code ends the program before
    // the QApplication is built.
    if (const auto answered = velkora::answerInformationArguments(argc, argv, "Atualizar", kHelp))
        return *answered;
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Atualizar"));
    velkora::installBrazilianPortuguese(app);
    using velkora::updater::UpdateSettings;
    using velkora::updater::UpdateWindow;
    // The settings come from the default settings path; the window also gets its default target
    // file.
    UpdateWindow window(UpdateSettings::load(UpdateSettings::defaultPath()),
                        UpdateWindow::defaultTargetFile());
    // Queued, so the quit is posted and runs from the event loop once the code that emitted closed
    // has returned.
    QObject::connect(&window, &UpdateWindow::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    return app.exec();
}
