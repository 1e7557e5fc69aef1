#pragma once

#include <QString>
#include <compare>
#include <optional>

namespace velkora {

// The four-part version every program of this build carries.
struct Version {
    int major;
    int minor;
    int release;
    int build;

    static Version current();
    // "major.minor.release.build": exactly four numbers; empty otherwise.
    static std::optional<Version> parse(const QString& text);
    // "major.minor.release.build"
    QString text() const;

    // Part by part, the major first: 1.0.10.0 is newer than 1.0.9.9.
    friend auto operator<=>(const Version&, const Version&) = default;
};

} // namespace velkora
