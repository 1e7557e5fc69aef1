// Atualizar: downloads, checks and installs a new build of Velkora; see
// src/updater/update_window.h.
#include "updater/update_settings.h"
#include "updater/update_window.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Atualizar"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    using velkora::updater::UpdateSettings;
    using velkora::updater::UpdateWindow;
    UpdateWindow window(UpdateSettings::load(UpdateSettings::defaultPath()),
                        UpdateWindow::defaultTargetFile());
    QObject::connect(&window, &UpdateWindow::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    return app.exec();
}
