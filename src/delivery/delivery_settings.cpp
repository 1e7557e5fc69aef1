#include "delivery/delivery_settings.h"

namespace velkora::delivery {

DeliverySettings DeliverySettings::load(const data::ProfileFile::Values& ini) {
    DeliverySettings s;
    s.order = service::ServiceSettings::load(ini);
    s.printer = printing::PrinterSettings::load(ini);
    return s;
}

} // namespace velkora::delivery
