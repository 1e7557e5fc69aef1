/*
 * Builds the refusal message with the order's code in Brazilian number format, and keeps the code
 * for callers that need it.
 */
#include "delivery/delivery_error.h"

#include "numbers/brazilian_number.h"

namespace velkora::delivery {

DeliveryGoneError::DeliveryGoneError(double code)
    : data::DataError(QStringLiteral("O pedido %1 foi confirmado ou cancelado em outro terminal. "
                                     "Nada foi gravado.")
                          .arg(numbers::brazilian_number::general(code))),
      m_code(code) {}

} // namespace velkora::delivery
