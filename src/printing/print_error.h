#pragma once

#include <QString>
#include <stdexcept>

namespace velkora::printing {

// A printout that could not be done: a printer or device that cannot be
// opened, a job the spooler refused, a write that failed, a bad setting. The
// text says in Portuguese what failed and on which printer or device, and is
// meant for the user's error box; the detail holds the spooler's own words,
// when it gave any, for "Mostrar detalhes".
class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString& message, const QString& detail = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_detail(detail) {}
    const QString& message() const { return m_message; }
    const QString& detail() const { return m_detail; }

private:
    QString m_message;
    QString m_detail;
};

} // namespace velkora::printing
