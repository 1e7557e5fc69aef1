#pragma once

#include "reports/report_layout.h"
#include "service/customer_receipt.h"

#include <QDate>
#include <QDateTime>

class QWidget;

namespace velkora::data {
class Dataset;
}

// The comanda report (QuickRep5): the current comanda with its items on a
// narrow strip of paper (69.6 x 231 mm, no margins), shown in the print
// preview from the comanda window (Ctrl+T), printed or saved as a PDF.
namespace velkora::service::comanda_report {

// The report's title. company: the company label (QREmpresa) at the top;
// printedAt: the date and time after "Data / Hora ".
reports::ReportLayout layout(const QString& company, const QDateTime& printedAt);

// The report's values (Codigo, Data, Nome, Entregador, Acrescimo, Desconto,
// Total) and one row per item (NomeProduto, Quantidade, Valor, ValorTotal)
// of a comanda, date being its Data. The total is the stored one: the report does
// not recalculate. A pizza fraction shows as "1/2", "1/3" or "1/4", any
// other quantity as a number.
reports::ReportData data(const CustomerReceipt& comanda, const QDate& date);

// Shows the report of the current comanda of orders and the stored items of
// its detail cursor, as they are now (an edit in progress included), in the
// print preview, printed now (Clock), with the company label company.
void preview(QWidget* parent, const QString& company, data::Dataset& orders, data::Dataset& items);

} // namespace velkora::service::comanda_report
