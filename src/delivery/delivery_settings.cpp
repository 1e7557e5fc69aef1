#include "delivery/delivery_settings.h"

#include "data/config_keys.h"

namespace velkora::delivery {

DeliverySettings DeliverySettings::load(const data::ProfileFile::Values& ini) {
    DeliverySettings s;
    s.order = service::ServiceSettings::load(ini);
    s.spacing = data::config::kSpacing.read(ini);
    return s;
}

} // namespace velkora::delivery
