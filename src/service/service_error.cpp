/*
 * Builds the user messages of the two service errors and keeps the value each message names.
 */
#include "service/service_error.h"

namespace velkora::service {

ComandaClosedError::ComandaClosedError(double code)
    : data::DataError(
          QStringLiteral("A comanda %1 foi fechada em outro terminal. Nada foi gravado.")
              .arg(QString::number(code, 'f', 0))),
      m_code(code) {}

ComandaChangedError::ComandaChangedError(numbers::Money newTotal)
    : InputError(QStringLiteral("A comanda foi alterada em outro terminal. Novo total: R$ %1. "
                                "Confira o pagamento.")
                     .arg(newTotal.text())),
      m_newTotal(newTotal) {}

} // namespace velkora::service
