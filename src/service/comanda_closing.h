#pragma once

#include "numbers/money.h"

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
//
// The total charged, the change and the stock come from the header and the
// item lines as they stand inside that transaction, never from what a
// window read earlier: a line or a discount another terminal wrote since the
// payment panel showed its total stops the closing (ComandaChangedError).
class ComandaClosing {
public:
    // The means of payment, as shown and as stored in ForPagamento; the last,
    // "PIX", is offered only where the shop has a Pix key.
    static const QStringList& paymentMeans();

    // Paid − total (negative when too little was paid).
    static numbers::Money change(numbers::Money total, numbers::Money paid);
    // Whether the amount paid covers the total: the exact total does, one
    // cent less does not. The payment panel and the closing both ask this.
    static bool paidCovers(numbers::Money total, numbers::Money paid);
    // The message for an amount below the total.
    static const QString& belowTotalMessage();

    // The open-comanda cursor, whose current row is the comanda to close,
    // and the commission percentage of the settings.
    explicit ComandaClosing(data::Dataset& orders, const QString& commissionPercent = QString());

    // Closes the current comanda, whose total the payment panel showed as
    // shownTotal: Data, Hora, "BALCAO", "SIM", Pago, Troco, ForPagamento,
    // and Total (Comissao while a waiter is set) of its items as stored; and
    // each item's quantity taken from the stock of its product where the
    // product controls its stock. A header being edited is saved first, so
    // a typed discount is kept even when the closing fails.
    // Throws InputError (nothing written) when no comanda is current, when
    // the amount is below the total or the means of payment is unknown;
    // ComandaChangedError (nothing written) when the total of the comanda
    // as stored is not shownTotal; ComandaClosedError when another terminal
    // closed it meanwhile; rethrows the store's error after rolling
    // everything back.
    void close(numbers::Money paid, const QString& means, const QDate& businessDate,
               const QTime& now, numbers::Money shownTotal);

private:
    // Inside the write transaction: the current header in edit state, read
    // again and locked; ComandaClosedError when it is no longer an open
    // counter comanda.
    void editOpenHeader(double code);

    data::Dataset& m_orders;
    QString m_commissionPercent;
};

} // namespace velkora::service
