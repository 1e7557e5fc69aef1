#pragma once

#include <QString>

namespace velkora::service {

// What the main window holds for the order windows' printouts: the company
// data printed at the head of bills and tickets, and the device names of the
// counter and kitchen printers (CONFIG.INI, read once at start).
struct ShopDetails {
    QString companyName;
    QString address;
    QString district;
    QString city;
    QString telephone;
    QString counterDevice = QStringLiteral("LPT1"); // PortaBalcao
    QString kitchenDevice = QStringLiteral("LPT2"); // PortaCozinha
};

} // namespace velkora::service
