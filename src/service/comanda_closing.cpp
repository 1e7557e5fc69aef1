/*
 * Closes the current counter comanda of an orders cursor. It first checks the payment means and
 * that the amount paid covers the total the user was shown. Then, in one write transaction, it
 * re-reads the header in edit, recomputes the total from the stored lines, lowers stock and writes
 * the closing fields. The static helpers supply the payment means, the below-total message, the
 * change and the coverage test that this flow uses.
 */
#include "service/comanda_closing.h"

#include "data/data_error.h"
#include "data/database.h"
#include "data/dataset.h"
#include "service/comanda_book.h"
#include "service/product_stock.h"
#include "service/service_error.h"
#include "service/stored_comanda.h"
#include "service/stored_money.h"

namespace velkora::service {

using data::Dataset;
using numbers::Money;

const QStringList& ComandaClosing::paymentMeans() {
    // The accepted payment means, in the order listed; close refuses any other text.
    static const QStringList means{QStringLiteral("DINHEIRO"),
                                   QStringLiteral("CHEQUE A VISTA"),
                                   QStringLiteral("CHEQUE PRE"),
                                   QStringLiteral("CARTAO CREDITO"),
                                   QStringLiteral("CARTAO DEBITO"),
                                   QStringLiteral("TICKET"),
                                   QStringLiteral("A PRAZO"),
                                   QStringLiteral("OUTROS"),
                                   QStringLiteral("PIX")};
    return means;
}

const QString& ComandaClosing::belowTotalMessage() {
    static const QString message =
        QStringLiteral("O valor não pode ser inferior ao valor total da comanda !");
    return message;
}

Money ComandaClosing::change(Money total, Money paid) {
    // Paid minus total: 95,00 due and 100,00 paid give 5,00 change.
    return paid - total;
}

bool ComandaClosing::paidCovers(Money total, Money paid) {
    // Paying exactly the total counts as covering it.
    return paid >= total;
}

ComandaClosing::ComandaClosing(Dataset& orders, const QString& commissionPercent)
    : m_orders(orders), m_commissionPercent(commissionPercent) {}

void ComandaClosing::editOpenHeader(double code) {
    try {
        m_orders.edit();
    } catch (const data::RowDeletedError&) {
        throw ComandaClosedError(code);
    }
    // A header no longer open, or no longer of counter type, is refused.
    if (m_orders.asString(QStringLiteral("Fechado")) != QLatin1String("NAO") ||
        m_orders.asString(QStringLiteral("Tipo")) != QLatin1String("BALCAO"))
        throw ComandaClosedError(code);
}

void ComandaClosing::close(Money paid, const QString& means, const QDate& businessDate,
                           const QTime& now, Money shownTotal) {
    // The same test as recalculate: an active cursor with a current row, or a row being inserted.
    if (!m_orders.isActive() || (m_orders.isEmpty() && m_orders.state() != Dataset::State::Insert))
        throw InputError(QStringLiteral("Nenhuma comanda aberta para fechar."));
    // The means are checked before anything is posted.
    if (!paymentMeans().contains(means))
        throw InputError(QStringLiteral("Tipo de recebimento desconhecido: \"%1\".").arg(means));
    if (m_orders.isEditing())
        m_orders.post();
    // The check uses shownTotal, the total the user paid against, before the stored total is read.
    if (!paidCovers(shownTotal, paid))
        throw InputError(belowTotalMessage());

    data::Database& db = m_orders.database();
    // The code is read after the post, so a newly inserted header already has its number.
    const double code = m_orders.asDouble(QStringLiteral("Codigo"));
    try {
        db.writeTransaction([&] {
            // The header is read again, locked, before anything is written
            // (the edit's own read): a comanda another terminal closed or
            // removed meanwhile is not closed, nor its stock lowered, a
            // second time, and a line another terminal is adding waits, or
            // is already here.
            editOpenHeader(code);
            const QList<stored_comanda::Line> lines = stored_comanda::lines(db, code);
            // KeepCommission lets a bad commission percentage leave the stored commission as it is
            // instead of blocking the close.
            const comanda_book::Totals totals = comanda_book::putTotals(
                m_orders, stored_comanda::itemSum(lines), m_commissionPercent,
                comanda_book::BadPercent::KeepCommission);
            // Throws when the stored lines no longer give the shown total, for example 95,00 shown
            // but 107,00 after another line was added; nothing is closed.
            if (totals.total != shownTotal)
                throw ComandaChangedError(totals.total);
            // Stock is lowered only after editOpenHeader and the total check have passed.
            lowerStock(db, code);
            m_orders.setValue(QStringLiteral("Data"), businessDate);
            m_orders.setValue(QStringLiteral("Hora"), now);
            m_orders.setValue(QStringLiteral("Tipo"), QStringLiteral("BALCAO"));
            m_orders.setValue(QStringLiteral("Fechado"), QStringLiteral("SIM"));
            stored_money::write(m_orders, QStringLiteral("Pago"), paid);
            // The change is computed from the checked total, which equals shownTotal here.
            stored_money::write(m_orders, QStringLiteral("Troco"), change(totals.total, paid));
            m_orders.setValue(QStringLiteral("ForPagamento"), means);
            m_orders.post();
        });
    } catch (...) {
        // On any failure the header edit is cancelled and the error passed on.
        if (m_orders.isEditing())
            m_orders.cancel();
        throw;
    }
}

} // namespace velkora::service
