#include "base/version.h"

namespace velkora {

Version Version::current() {
    return {VELKORA_VERSION_MAJOR, VELKORA_VERSION_MINOR, VELKORA_VERSION_PATCH,
            VELKORA_VERSION_TWEAK};
}

QString Version::text() const {
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}

} // namespace velkora
