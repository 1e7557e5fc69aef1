#pragma once

#include <QDate>
#include <QDateTime>
#include <optional>

namespace velkora {

// "Today" and "now" for the whole program. Tests fix the time; the program
// reads the system clock.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    static QTime time() { return now().time(); }

    static void setFixed(const QDateTime& moment);
    static void reset();

private:
    static std::optional<QDateTime>& fixed();
};

} // namespace velkora
