#pragma once

#include "shell/program_launcher.h"

#include <QStringList>

// Records the programs the main program asks to start; starts none.
class RecordingLauncher final : public velkora::shell::ProgramLauncher {
public:
    bool start(const QString& program, const QStringList& args = {}) override {
        started.append(program);
        arguments.append(args);
        return true;
    }
    QStringList started;
    QList<QStringList> arguments; // each request's arguments, in order
};
