#pragma once

#include "shell/program_launcher.h"

#include <QStringList>

// Records the programs the main program asks to start; starts none.
class RecordingLauncher final : public velkora::shell::ProgramLauncher {
public:
    bool start(const QString& program) override {
        started.append(program);
        return true;
    }
    QStringList started;
};
