#pragma once

#include <QStringList>

// The commands of velkora-bck; each returns the program's exit code.
namespace velkora::backup::cli {

int create(const QStringList& args);
int list(const QStringList& args);
int verify(const QStringList& args);
int extract(const QStringList& args);
int usage(int exitCode);

} // namespace velkora::backup::cli
