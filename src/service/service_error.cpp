#include "service/service_error.h"

#include "numbers/brazilian_number.h"

namespace velkora::service {

ComandaClosedError::ComandaClosedError(double code)
    : data::DataError(
          QStringLiteral("A comanda %1 foi fechada em outro terminal. Nada foi gravado.")
              .arg(QString::number(code, 'f', 0))),
      m_code(code) {}

ComandaChangedError::ComandaChangedError(double newTotal)
    : InputError(QStringLiteral("A comanda foi alterada em outro terminal. Novo total: R$ %1. "
                                "Confira o pagamento.")
                     .arg(numbers::brazilian_number::money(newTotal))),
      m_newTotal(newTotal) {}

} // namespace velkora::service
