#pragma once

#include <QString>
#include <optional>

namespace velkora::updater {

// The Debian package that installed file ("velkora"), read from dpkg's
// lists of installed files in listDir; empty for a program folder that no
// package owns (a per-user installation). Such a folder is updated only by
// the package manager: replacing its files would leave dpkg's record wrong.
std::optional<QString> packageOwning(const QString& file, const QString& listDir);

} // namespace velkora::updater
