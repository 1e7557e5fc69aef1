#pragma once

#include <QStringList>

// The commands of velkora-bck; each returns the program's exit code.
namespace velkora::backup::cli {

int create(const QStringList& args);
int list(const QStringList& args);
int verify(const QStringList& args);
int extract(const QStringList& args);
// How the program is called: on the standard output with exit code 0, on
// the error output otherwise.
int usage(int exitCode);
// A first argument that names no command: says so, then how to call.
int unknownCommand(const QString& command);

} // namespace velkora::backup::cli
