#pragma once

#include <QString>
#include <QStringList>

namespace velkora::shell {

// The companion programs the main program starts, by file name.
inline const QString kBackupProgram = QStringLiteral("Back-Up");
inline const QString kUpdaterProgram = QStringLiteral("Atualizar");

// Starts another program by its file name, without waiting for it. Tests
// install a launcher that only records the requests.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Returns whether the program was started; callers report no failure.
    virtual bool start(const QString& program, const QStringList& arguments = {}) = 0;
};

// Starts programs for real: looks beside the running program first, then on
// the search path. The started program runs in its own folder.
class ProcessLauncher final : public ProgramLauncher {
public:
    bool start(const QString& program, const QStringList& arguments = {}) override;

    // Full path of the program file, or an empty string when it is found
    // neither beside the running program nor on the search path.
    static QString locate(const QString& program);
};

} // namespace velkora::shell
