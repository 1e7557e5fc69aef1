/*
 * Ends a delivery order, confirmed or cancelled, inside one write transaction that first locks the
 * order through stored_delivery::lockOpen; each statement is run with the order's code bound as
 * its one parameter.
 */
#include "delivery/delivery_ending.h"

#include "data/database.h"
#include "data/sql_query.h"
#include "delivery/stored_delivery.h"
#include "service/product_stock.h"

namespace velkora::delivery::delivery_ending {

namespace {
void run(data::Database& db, double code, const QString& statement) {
    data::SqlQuery q(db);
    q.setSql(statement);
    q.setParam(0, code);
    q.exec();
}
} // namespace

void confirm(data::Database& db, double code) {
    db.writeTransaction([&] {
        stored_delivery::lockOpen(db, code);
        service::lowerStock(db, code);
        run(db, code, QStringLiteral("UPDATE pedidos SET Fechado = 'SIM' WHERE Codigo = :codigo"));
    });
}

void cancel(data::Database& db, double code) {
    db.writeTransaction([&] {
        stored_delivery::lockOpen(db, code);
        // Lines and header are deleted in the same transaction, so a failure in the second delete
        // leaves the lines in place too.
        run(db, code, QStringLiteral("DELETE FROM prodpedidos WHERE Codigo = :codigo"));
        run(db, code, QStringLiteral("DELETE FROM pedidos WHERE Codigo = :codigo"));
    });
}

} // namespace velkora::delivery::delivery_ending
