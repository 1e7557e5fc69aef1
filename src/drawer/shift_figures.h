#pragma once

#include "drawer/drawer_session.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

namespace velkora::data {
class Database;
}

namespace velkora::drawer {

// One means of payment (`ForPagamento`) of a shift: its orders, what the
// drawer should hold of it, and what was counted.
struct MeansLine {
    QString means;
    int orders = 0;
    Money expected;
    Money counted;
    Money difference() const { return counted - expected; }
};

// A waiter's or deliverer's commission over the shift's orders.
struct CommissionLine {
    QString person;
    QString kind; // "GARCOM" or "ENTREGADOR"
    int orders = 0;
    Money amount;
};

// A deliverer's settlement: the cash deliveries taken out, what the
// customers pay (`Pago`), the change handed out with them (`Troco`, taken
// from the drawer), the fees (`Comissao`), what the deliverer brings back
// (everything collected) and what was returned.
struct DelivererLine {
    QString deliverer;
    int deliveries = 0;
    Money toCollect;
    Money change;
    Money fees;
    Money expectedBack;
    Money returned;
    Money difference() const { return returned - expectedBack; }
};

// An order or item cancelled, kept for the audit.
struct Cancellation {
    double order = 0;
    QString item;
    Money amount;
    QString user;
    QDateTime at;
    QString reason;
};

// What a drawer's shift sold and should hold. Cash ("DINHEIRO", where
// orders without a means count too) expected = fund + cash received −
// change given − withdrawals + additions; any other means, what its orders
// were paid less their change.
struct ShiftFigures {
    static const QString kCash;

    DrawerSession session;
    int orders = 0;
    Money sales; // the orders' totals
    Money discounts;
    Money additions;
    Money cashReceived; // Pago of the cash orders
    Money changeGiven;  // Troco of the cash orders
    Money withdrawals;
    Money deposits;
    QList<MeansLine> means; // cash first, then by name
    QList<CommissionLine> commissions;
    QList<DelivererLine> deliverers;
    QList<Cancellation> cancellations;

    Money averageTicket() const { return orders > 0 ? sales.dividedBy(orders) : Money(); }
    const MeansLine* line(const QString& means) const;
    // The largest difference, either way, of the means counted.
    Money largestDifference() const;

    // The figures of an open drawer as they stand (its own orders and the
    // closed orders no drawer has taken in yet), with the counted amounts
    // and the deliverers' returns put in. Nothing is written.
    static ShiftFigures of(data::Database& db, const DrawerSession& session,
                           const QMap<QString, Money>& counted = {},
                           const QMap<QString, Money>& returned = {});
    // The same over the orders linked to the drawer only (as a close counts
    // them once it has taken its orders in), cancellations up to `until`.
    static ShiftFigures ofLinked(data::Database& db, const DrawerSession& session,
                                 const QMap<QString, Money>& counted,
                                 const QMap<QString, Money>& returned, const QDateTime& until);
};

} // namespace velkora::drawer
