#pragma once

#include "data/profile_file.h"
#include "printing/printer_settings.h"
#include "service/service_settings.h"

#include <QString>

namespace velkora::delivery {

// What the delivery window reads from CONFIG.INI once, when it is created:
// the settings every order window reads (business date, commission
// percentage, the receipt's two closing messages, the pizza price rule) and
// the printouts' code page and the blank lines after the kitchen copy, and
// the shop's area code for telephone numbers written without one.
struct DeliverySettings {
    service::ServiceSettings order;
    printing::PrinterSettings printer; // CODIFICACAO, ESPACAMENTO
    // [DELIVERY] DDD as two digits; empty when unset or no area code.
    QString areaCode;

    static DeliverySettings load(const data::ProfileFile::Values& ini);
};

} // namespace velkora::delivery
