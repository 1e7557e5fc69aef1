#pragma once

#include "data/dataset.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace velkora::service {

// The rules every write of a comanda keeps, installed on a window's two
// cursors (the open comandas, and their items as its detail):
// - a write of an item line (added, changed or removed) or of a comanda's
//   header first locks the header and checks, inside the write's own
//   transaction, that the comanda is still open (else ComandaClosedError)
//   and is the comanda the window shows (else DataError); otherwise nothing
//   is written;
// - the header's Total and Comissao are computed from the items as stored
//   and written in the same transaction as the line or header that changed
//   them, so no crash and no other terminal leaves a total without its
//   lines.
// A new comanda (numbered in a transaction of its own) keeps no rule.
class ComandaGuard : public QObject {
    Q_OBJECT

public:
    ComandaGuard(data::Dataset& orders, data::Dataset& items, const QString& commissionPercent,
                 QObject* parent = nullptr);
    ~ComandaGuard() override;

    // The comanda the user sees, asked before every write (none: every write
    // is refused); by default the orders cursor's current comanda.
    void setShownComanda(std::function<std::optional<double>()> shown) {
        m_shown = std::move(shown);
    }

private:
    void requireShown(double code) const;
    void beforeHeader(data::Dataset::WriteKind kind);
    void beforeItem();
    void afterItem();

    data::Dataset& m_orders;
    data::Dataset& m_items;
    QString m_commissionPercent;
    std::function<std::optional<double>()> m_shown;
};

} // namespace velkora::service
