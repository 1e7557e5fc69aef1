#pragma once

#include <QString>
#include <stdexcept>

namespace velkora::service {

// A value typed or configured that a service rule cannot use (a quantity
// that is not a number, a commission percentage that is not a number). The
// text names the bad value and is meant for the user's message box.
class InputError : public std::runtime_error {
public:
    explicit InputError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace velkora::service
