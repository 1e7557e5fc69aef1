#pragma once

#include <QSqlDatabase>

namespace velkora::data {

class Dialect;

// The cash drawer's own tables, beside the eleven of the shop:
//   caixa_sessoes        a drawer opened at a terminal (operator, opening
//                        time, change fund), closed once with its number;
//   caixa_movimentos     withdrawals ("SANGRIA") and additions
//                        ("SUPRIMENTO") of an open drawer;
//   caixa_pedidos        the closed orders a drawer's close took in;
//   caixa_numeracao      the one sequence of close numbers;
//   caixa_fechamentos    a saved close and its totals;
//   caixa_contagens      expected and counted amounts per means of payment;
//   caixa_entregadores   the deliverers' settlement kept with a close;
//   caixa_comissoes      commissions per waiter and deliverer of a close;
//   caixa_cancelamentos  cancelled orders and items, for the audit.
// Amounts are whole cents, times ISO text ("2024-03-15T18:30:00").
// Triggers on both engines keep what was saved as saved: a close and
// everything kept with it, a closed drawer, the movements, the orders a
// close took in and the audit rows refuse UPDATE and DELETE, and the
// sequence only goes up, whoever writes to the store.
class DrawerTables {
public:
    // The message the store gives for a change it refuses.
    static const char* const kRefusal;

    // Creates the tables, their indexes and triggers when missing. Run
    // inside a write transaction; running it again changes nothing.
    static void install(QSqlDatabase db, const Dialect& dialect);
};

} // namespace velkora::data
