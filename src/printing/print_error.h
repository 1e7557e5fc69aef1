#pragma once

#include <QString>
#include <stdexcept>

namespace velkora::printing {

// A printout that could not be done: a printer or device that cannot be
// opened, a job the spooler refused, a write that failed, a bad setting. The
// text says in Portuguese what failed and on which printer or device, and is
// meant for the user's error box.
class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace velkora::printing
