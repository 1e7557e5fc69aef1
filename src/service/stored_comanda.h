#pragma once

#include "service/comanda_snapshot.h"

#include <QList>
#include <QString>

namespace velkora::data {
class Database;
}

// A comanda as the store holds it now, read by its number: what closing
// charges and takes from stock, and what every write of the comanda checks
// inside its transaction. Never the copy a window's cursors read earlier.
namespace velkora::service::stored_comanda {

// One item line as stored.
using Line = ComandaSnapshot::Item;

// Inside a write transaction: locks the header of comanda `code` until the
// transaction ends (a write of another terminal to it waits, and this one
// waits for a write already under way) and checks that it is an open counter
// comanda. Throws ComandaClosedError when it is closed or gone.
void lockOpen(data::Database& db, double code);
// The same lock for an order of any kind: locks the header of order `code`
// and tells whether it is an open order of that kind ("BALCAO" for a
// comanda, "PEDIDO" for a delivery).
bool lockIfOpen(data::Database& db, double code, const QString& kind);

// The comanda's item lines as stored (inside a write transaction, with that
// transaction's own writes), in the order they were added.
QList<Line> lines(data::Database& db, double code);
numbers::Money itemSum(const QList<Line>& lines);

// True when the comanda has no item line and its header holds only what
// opening it wrote: customer "CONSUMIDOR", no waiter, no discount, no
// addition.
bool isUntouched(data::Database& db, double code);

} // namespace velkora::service::stored_comanda
