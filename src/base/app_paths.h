#pragma once

#include <QString>

namespace velkora {

// Folders every program derives from its own location: the program folder,
// the data folder DADOS beside it, the settings file and the private folder.
class AppPaths {
public:
    // Folder of the running program file, without a trailing separator.
    static QString programDir();
    // Tests point the programs at a folder of their own.
    static void setProgramDir(const QString& dir);
    static void resetProgramDir();

    static QString dataDir();       // programDir()/DADOS
    static QString configIniPath(); // programDir()/DADOS/CONFIG.INI
    static QString privDir();       // programDir()/PRIV
    // Full path of the running program file (for its modification date).
    static QString programFile();
};

} // namespace velkora
