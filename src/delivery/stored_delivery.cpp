/*
 * Reuses the comanda lock-and-check with the delivery type, and turns a false result into
 * DeliveryGoneError.
 */
#include "delivery/stored_delivery.h"

#include "delivery/delivery_error.h"
#include "service/stored_comanda.h"

namespace velkora::delivery::stored_delivery {

void lockOpen(data::Database& db, double code) {
    if (!service::stored_comanda::lockIfOpen(db, code, kDeliveryType))
        throw DeliveryGoneError(code);
}

} // namespace velkora::delivery::stored_delivery
