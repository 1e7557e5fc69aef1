/*
 * Formats the main window caption from the program name and the major and minor version parts.
 * Also makes Brazilian Portuguese the default locale and installs Qt's own translations.
 */
#include "base/program_identity.h"

#include "base/version.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace velkora {

QString mainWindowTitle() {
    const Version v = Version::current();
    return QStringLiteral("%1 %2.%3").arg(kProgramName).arg(v.major).arg(v.minor);
}

QLocale brazilianLocale() {
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

bool installBrazilianPortuguese(QCoreApplication& app) {
    QLocale::setDefault(brazilianLocale());
    auto translator = std::make_unique<QTranslator>();
    // The translation is looked for as a "qtbase_" file for the locale in Qt's installed
    // translations folder.
    if (!translator->load(brazilianLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    // The application takes ownership only after installation succeeds; on either failure the
    // unique_ptr deletes the translator.
    translator.release()->setParent(&app); // the application owns it from here
    return true;
}

} // namespace velkora
