#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

namespace velkora::data {
class Dataset;
}

namespace velkora::service {

// Closing a comanda: the change, the refusal of an amount below the total,
// and in one write transaction the stock of every item's product and the
// closed header. Either all of it is stored or, when anything fails on the
// way, nothing: the products and the comanda stay as they were.
class ComandaClosing {
public:
    // The means of payment, as shown and as stored in ForPagamento.
    static const QStringList& paymentMeans();

    // Paid − total, rounded to cents (may be negative).
    static double change(double total, double paid);

    // The comanda window's cursors: the open comandas (current row = the
    // comanda to close) and its items.
    ComandaClosing(data::Dataset& orders, data::Dataset& items);

    // Closes the current comanda: Data, Hora, "BALCAO", "SIM", Pago, Troco
    // and ForPagamento on the header (Total and Comissao as the last
    // recalculation left them), and each item's quantity taken from the
    // stock of its product where the product controls its stock. A header
    // being edited is saved first, so a typed discount is kept even when the
    // closing fails.
    // Throws InputError (nothing written) when no comanda is current, when
    // the amount is below the total or the means of payment is unknown, or
    // when another terminal closed the comanda meanwhile;
    // rethrows the store's error after rolling everything back.
    void close(double paid, const QString& means, const QDate& businessDate, const QTime& now);

private:
    void lowerStock();

    data::Dataset& m_orders;
    data::Dataset& m_items;
};

} // namespace velkora::service
