/*
 * Writes one audit row for a cancellation inside a write transaction. The amount is stored in
 * cents, the time comes from drawer_session::storedTime of the current clock, and the item, user
 * and reason are trimmed first, so an all-blank item is stored empty.
 */
#include "drawer/cancel_audit.h"

#include "base/clock.h"
#include "data/database.h"
#include "drawer/drawer_session.h"
#include "drawer/drawer_sql.h"

namespace velkora::drawer::cancel_audit {

void record(data::Database& db, double order, const QString& item, numbers::Money amount,
            const QString& user, const QString& reason) {
    db.writeTransaction([&] {
        drawer_sql::run(db,
                        QStringLiteral("INSERT INTO caixa_cancelamentos (pedido, item, valor, "
                                       "usuario, momento, motivo) VALUES (?, ?, ?, ?, ?, ?)"),
                        {order, item.trimmed(), amount.cents(), user.trimmed(),
                         drawer_session::storedTime(Clock::now()), reason.trimmed()});
    });
}

} // namespace velkora::drawer::cancel_audit
