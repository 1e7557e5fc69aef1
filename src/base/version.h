#pragma once

#include <QString>

namespace velkora {

// The four-part version every program of this build carries.
struct Version {
    int major;
    int minor;
    int release;
    int build;

    static Version current();
    // "major.minor.release.build"
    QString text() const;
};

} // namespace velkora
