// Atualizar: downloads, checks and installs a new build of Velkora; see
// src/updater/update_window.h.
#include "base/program_identity.h"
#include "updater/update_settings.h"
#include "updater/update_window.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Atualizar"));
    velkora::installBrazilianPortuguese(app);
    using velkora::updater::UpdateSettings;
    using velkora::updater::UpdateWindow;
    UpdateWindow window(UpdateSettings::load(UpdateSettings::defaultPath()),
                        UpdateWindow::defaultTargetFile());
    QObject::connect(&window, &UpdateWindow::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    return app.exec();
}
