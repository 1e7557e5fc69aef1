#pragma once

#include <QString>
#include <stdexcept>

namespace velkora::data {

// A refusal of the table store: bad filter text, unknown field, a value out
// of range, a failed statement. The message is meant for the user's error
// box and says what to do; the detail, when there is one, is the engine's own
// text, shown only on request.
class DataError : public std::runtime_error {
public:
    explicit DataError(const QString& message, const QString& detail = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_detail(detail) {}
    const QString& message() const { return m_message; }
    const QString& detail() const { return m_detail; }

private:
    QString m_message;
    QString m_detail;
};

// A unique key was taken by someone else first (retry with a new code).
class DuplicateKeyError : public DataError {
public:
    using DataError::DataError;
};

// The row a cursor showed is no longer stored: another terminal deleted it.
class RowDeletedError : public DataError {
public:
    using DataError::DataError;
};

} // namespace velkora::data
