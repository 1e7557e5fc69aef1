#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

namespace velkora {

// The program's name: application name, the database alias, the name of the
// single-instance lock that Velkora holds and Back-Up checks, and the name of
// the local channel the running program listens on.
inline const QString kProgramName = QStringLiteral("Velkora");

// The one argument Back-Up takes: started with it, it offers the backup
// only (Velkora passes it for a user who is not an administrator). An
// argument may only take rights away; a restore always asks for an
// administrator's login checked against the users of the data folder.
inline const QString kBackupOnlyArgument = QStringLiteral("--somente-backup");

// The date format of every date the programs show, parse or write as text.
inline const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// "Velkora 1.0": the main window's caption, major and minor version.
QString mainWindowTitle();

// Brazilian Portuguese, whose short date format is dd/MM/yyyy.
QLocale brazilianLocale();

// Makes Brazilian Portuguese the default locale of the program and installs
// Qt's own translations of its standard buttons and dialogs ("Sim", "Não",
// "Cancelar"). False when Qt's translation files are not installed; the
// program then runs with English standard buttons.
bool installBrazilianPortuguese(QCoreApplication& app);

} // namespace velkora
