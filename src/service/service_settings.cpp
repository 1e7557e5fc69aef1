/*
 * Reads the order window's settings from one parsed CONFIG.INI map and turns the stored date text
 * into a date on request.
 */
#include "service/service_settings.h"

#include "base/clock.h"
#include "data/config_keys.h"
#include "data/profile_file.h"

namespace velkora::service {

namespace {
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
}

QDate ServiceSettings::businessDate() const {
    QDate date = QDate::fromString(businessDateText, kDateFormat);
    if (!date.isValid())
        date = QDate::fromString(businessDateText, QStringLiteral("d/M/yyyy"));
    return date.isValid() ? date : Clock::today();
}

ServiceSettings ServiceSettings::load(const data::ProfileFile::Values& ini) {
    namespace config = data::config;
    ServiceSettings s;
    s.businessDateText = config::kBusinessDate.read(ini);
    s.commissionPercent = config::kCommission.read(ini);
    s.message1 = config::kMessage1.read(ini);
    s.message2 = config::kMessage2.read(ini);
    // Only the price rule is converted at load time; the other values stay as the text read.
    s.pizzaPriceRule = pizzaPriceRuleFromSetting(config::kPizzaPrice.read(ini));
    return s;
}

} // namespace velkora::service
