#include "service/comanda_guard.h"

#include "data/data_error.h"
#include "data/dataset.h"
#include "service/comanda_book.h"
#include "service/stored_comanda.h"

namespace velkora::service {

using data::Dataset;

namespace {
const QString kNotShown =
    QStringLiteral("A comanda na tela não é mais a mesma deste lançamento. Nada foi gravado: "
                   "confira a comanda e lance de novo.");
const QString kCode = QStringLiteral("Codigo");
} // namespace

ComandaGuard::ComandaGuard(Dataset& orders, Dataset& items, const QString& commissionPercent,
                           QObject* parent)
    : QObject(parent), m_orders(orders), m_items(items), m_commissionPercent(commissionPercent) {
    m_orders.setWriteRule(*this,
                          {[this](Dataset::WriteKind kind) { beforeHeader(kind); }, nullptr});
    m_items.setWriteRule(*this, {[this](Dataset::WriteKind) { beforeItem(); },
                                 [this](Dataset::WriteKind) { afterItem(); }});
}

ComandaGuard::~ComandaGuard() = default;

void ComandaGuard::requireShown(double code) const {
    std::optional<double> shown;
    if (m_shown)
        shown = m_shown();
    else if (!m_orders.isEmpty() || m_orders.isEditing())
        shown = m_orders.asDouble(kCode);
    // The header written is the orders cursor's current row: it must be the
    // comanda the line belongs to, and the one on screen.
    if (!shown || *shown != code || m_orders.asDouble(kCode) != code)
        throw data::DataError(kNotShown);
}

void ComandaGuard::beforeHeader(Dataset::WriteKind kind) {
    if (kind == Dataset::WriteKind::Insert)
        return;
    const double code = m_orders.asDouble(kCode);
    requireShown(code);
    stored_comanda::lockOpen(m_orders.database(), code);
    if (kind == Dataset::WriteKind::Update)
        comanda_book::putTotals(m_orders, comanda_book::storedItemSum(m_orders),
                                m_commissionPercent, comanda_book::BadPercent::KeepCommission);
}

void ComandaGuard::beforeItem() {
    const double code = m_items.asDouble(kCode);
    requireShown(code);
    stored_comanda::lockOpen(m_items.database(), code);
}

void ComandaGuard::afterItem() {
    // The header is written again with the total of the lines as they now
    // stand (the header's own rule computes it).
    if (!m_orders.isEditing())
        m_orders.edit();
    m_orders.post();
}

} // namespace velkora::service
