#pragma once

#include "data/profile_file.h"
#include "printing/printer_settings.h"
#include "service/service_settings.h"

#include <QString>

namespace velkora::delivery {

// What the delivery window reads from CONFIG.INI once, when it is created:
// the settings every order window reads (business date, commission
// percentage, the receipt's two closing messages, the pizza price rule) and
// the printouts' code page and the blank lines after the kitchen copy.
struct DeliverySettings {
    service::ServiceSettings order;
    printing::PrinterSettings printer; // CODIFICACAO, ESPACAMENTO

    static DeliverySettings load(const data::ProfileFile::Values& ini);
};

} // namespace velkora::delivery
