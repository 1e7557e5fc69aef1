#pragma once

#include "numbers/money.h"

#include "data/data_error.h"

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

// A write refused because its comanda is no longer open: another terminal
// closed it (or it is gone). Nothing of the write was stored. A DataError,
// so that whoever shows the store's refusals shows this one too.
class ComandaClosedError : public data::DataError {
public:
    explicit ComandaClosedError(double code);
    double code() const { return m_code; }

private:
    double m_code;
};

// A closing refused because the comanda's total, computed from its items as
// stored, is not the total the payment panel showed: another terminal
// changed an item, the discount or the addition. Nothing was written.
class ComandaChangedError : public InputError {
public:
    explicit ComandaChangedError(numbers::Money newTotal);
    numbers::Money newTotal() const { return m_newTotal; }

private:
    numbers::Money m_newTotal;
};

} // namespace velkora::service
