#pragma once

#include "reports/report_layout.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class QWidget;

namespace velkora::data {
class Dataset;
}

// The comanda report (QuickRep5): the current comanda with its items on a
// narrow strip of paper (69.6 x 231 mm, no margins), shown in the print
// preview from the comanda window (Ctrl+T), printed or saved as a PDF.
namespace velkora::service::comanda_report {

struct Item {
    QString name; // NomeProduto
    double quantity = 0;
    double unitPrice = 0; // Valor
    double total = 0;     // ValorTotal
};

// The comanda's header fields the report prints, and its items in order.
struct Comanda {
    double code = 0;
    QDate date;
    QString customer; // Nome
    QString waiter;   // Entregador
    double discount = 0;
    double total = 0; // as stored: the report does not recalculate
    QList<Item> items;
};

// The report's title. company: the company label (QREmpresa) at the top;
// printedAt: the date and time after "Data / Hora ".
reports::ReportLayout layout(const QString& company, const QDateTime& printedAt);

// The report's values (Codigo, Data, Nome, Entregador, Desconto, Total) and
// one row per item (NomeProduto, Quantidade, Valor, ValorTotal). A pizza
// fraction shows as "1/2", "1/3" or "1/4", any other quantity as a number.
reports::ReportData data(const Comanda& comanda);

// The current row of orders and the stored items of its detail cursor, as
// they are now (an edit in progress included), without moving either.
Comanda current(data::Dataset& orders, data::Dataset& items);

// Shows the report of the current comanda in the print preview, printed
// now (Clock), with the company label company.
void preview(QWidget* parent, const QString& company, data::Dataset& orders, data::Dataset& items);

} // namespace velkora::service::comanda_report
