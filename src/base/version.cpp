/*
 * Returns the build's compile-time version and parses dotted text strictly, accepting exactly four
 * digit-only parts. It prints the version back in the same form.
 */
#include "base/version.h"

#include <QStringList>

namespace velkora {

Version Version::current() {
    return {VELKORA_VERSION_MAJOR, VELKORA_VERSION_MINOR, VELKORA_VERSION_PATCH,
            VELKORA_VERSION_TWEAK};
}

std::optional<Version> Version::parse(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        const QString& part = parts[i];
        // The cap of nine digits keeps toInt within an int, since 999999999 is below 2147483647.
        // Allowing only digits rejects signs and inner spaces, so "1.-2.0.0" and "1. 2.0.0" both
        // give an empty result.
        bool ok = !part.isEmpty() && part.size() <= 9;
        for (const QChar c : part)
            ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!ok)
            return std::nullopt;
        numbers[i] = part.toInt();
    }
    return Version{numbers[0], numbers[1], numbers[2], numbers[3]};
}

QString Version::text() const {
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}

} // namespace velkora
