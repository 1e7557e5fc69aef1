/*
 * Builds the delivery settings from one profile file by loading the shared order and printer
 * settings. The configured delivery area code is read through PhoneNumber::areaCodeOf.
 */
#include "delivery/delivery_settings.h"

#include "data/config_keys.h"
#include "delivery/phone_number.h"

namespace velkora::delivery {

DeliverySettings DeliverySettings::load(const data::ProfileFile::Values& ini) {
    DeliverySettings s;
    s.order = service::ServiceSettings::load(ini);
    s.printer = printing::PrinterSettings::load(ini);
    s.areaCode = PhoneNumber::areaCodeOf(data::config::kDeliveryAreaCode.read(ini));
    return s;
}

} // namespace velkora::delivery
