#pragma once

#include "service/pizza_pricing.h"

#include <QDate>
#include <QString>

namespace velkora::data {
class ProfileFile;
}

namespace velkora::service {

// The settings an order window reads once, when it is created.
struct ServiceSettings {
    QString businessDateText;  // [MOVIMENTO] DATA, default today dd/mm/yyyy
    QString commissionPercent; // [ENTREGAS] COMISSAO, default "10", kept as text
    QString feedCount;         // [IMPRESSORAS] ESPACAMENTO, default "5"
    QString message1;          // [MENSAGEM] MSG1
    QString message2;          // [MENSAGEM] MSG2
    PizzaPriceRule pizzaPriceRule = PizzaPriceRule::DearestFlavour; // [PIZZA] PRECO

    // The business date as a date: the text read dd/mm/yyyy, or today when
    // the text is not a date.
    QDate businessDate() const;

    static ServiceSettings load(const data::ProfileFile& ini);
};

} // namespace velkora::service
