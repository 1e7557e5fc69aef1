#pragma once

#include "service/pix_charge.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace velkora::data {
class Dataset;
}
namespace velkora::printing {
class TextEncoder;
enum class PrinterModel;
} // namespace velkora::printing

namespace velkora::service {

struct ComandaSnapshot;

// The customer receipt of a comanda ("CUPOM DE VENDA"), laid out for 40
// columns. Only the text lines: the printer's ending and the encoding are
// added by the printing services.
struct CustomerReceipt {
    struct Item {
        double quantity = 0;
        QString name;
        double unitPrice = 0;
        double total = 0;
    };

    QString companyName;
    double code = 0;
    QString table;
    QString customer;
    QString waiter;
    double itemSum = 0;
    double addition = 0;
    double discount = 0;
    double total = 0;
    QList<Item> items;
    QString message1;
    QString message2;
    QDateTime printedAt;
    // The Pix code printed below the total; none: the receipt as ever.
    std::optional<PixCharge> pix;

    // The receipt of a comanda with its items in order and their sum; the
    // company, messages and time are left for the caller.
    static CustomerReceipt of(const ComandaSnapshot& comanda);
    // The receipt of the current comanda of the window's cursors.
    static CustomerReceipt ofComanda(data::Dataset& orders, data::Dataset& items);

    // The lines, each without its line end. A fraction of a pizza (0.5,
    // the stored third 0.33, 0.25) prints "1/2", "1/3", "1/4" and its
    // prices on one line; any other quantity prints the quantity and the
    // name, and the prices on the next line.
    QStringList lines() const;

    // The bytes for the character printer: every line encoded and ended with
    // CR LF, then the model's feed and cut command. With a Pix charge, its
    // lines, its code and a rule come after the total to pay.
    QByteArray bytes(printing::PrinterModel model, const printing::TextEncoder& encoder) const;

    // The lines of the items, in order, as lines() prints them; the
    // delivery receipt prints its items the same way.
    static QStringList itemLines(const QList<Item>& items);

    // "1/2", "1/3" or "1/4" for a pizza fraction; empty for anything else.
    static QString fractionText(double quantity);

private:
    // The lines up to the rule below the total to pay, and those after it.
    QStringList headLines() const;
    QStringList tailLines() const;
};

} // namespace velkora::service
