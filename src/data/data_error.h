#pragma once

#include <QString>
#include <stdexcept>

namespace velkora::data {

// A refusal of the table store: bad filter text, unknown field, a value out
// of range, a failed statement. The text is meant for the user's error box.
class DataError : public std::runtime_error {
public:
    explicit DataError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A unique key was taken by someone else first (retry with a new code).
class DuplicateKeyError : public DataError {
public:
    using DataError::DataError;
};

} // namespace velkora::data
