#pragma once

#include "data/profile_file.h"
#include "service/pizza_pricing.h"

#include <QDate>
#include <QString>

namespace velkora::service {

// The settings an order window reads once, when it is created.
struct ServiceSettings {
    QString businessDateText;  // [MOVIMENTO] DATA, default today dd/mm/yyyy
    QString commissionPercent; // [ENTREGAS] COMISSAO, default "10", kept as text
    QString message1;          // [MENSAGEM] MSG1
    QString message2;          // [MENSAGEM] MSG2
    PizzaPriceRule pizzaPriceRule = PizzaPriceRule::DearestFlavour; // [PIZZA] PRECO

    // The business date as a date: the text read dd/mm/yyyy, or today when
    // the text is not a date.
    QDate businessDate() const;

    // From one reading of CONFIG.INI.
    static ServiceSettings load(const data::ProfileFile::Values& ini);
};

} // namespace velkora::service
