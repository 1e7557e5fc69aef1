#pragma once

#include "drawer/shift_figures.h"

#include <QDateTime>
#include <QMap>
#include <QString>

namespace velkora::data {
class Database;
}

namespace velkora::drawer {

// What the operator enters to close a drawer: the blind count per means,
// what each deliverer returned, and the reason for a difference.
struct CloseInput {
    QMap<QString, Money> counted;
    QMap<QString, Money> returned;
    QString reason;
    QString user;
    // A difference larger than this, either way, needs a reason.
    Money differenceLimit;
};

// A saved close: its number, when and by whom, and the shift's figures as
// they were when it was saved.
struct CloseRecord {
    qint64 number = 0;
    QDateTime closedAt;
    QString user;
    QString reason;
    ShiftFigures figures;
};

namespace drawer_close {

// Whether the figures need a reason before they can be saved.
bool needsReason(const ShiftFigures& figures, Money differenceLimit);

// Closes an open drawer: takes in the closed orders no drawer has taken
// yet, gives the close the next number of the one sequence (terminals
// closing at once take turns, so each gets its own), and saves the figures
// with the counts, the deliverers' returns and the commissions. Refused
// with a DrawerError when the drawer is already closed or a difference
// above the limit has no reason. Orders closed afterwards belong to the
// next drawer.
CloseRecord save(data::Database& db, qint64 sessionId, const CloseInput& input);

// A saved close as it was saved; throws DrawerError when there is none.
CloseRecord record(data::Database& db, qint64 number);
// The numbers of the saved closes, the latest first (at most `limit`).
QList<qint64> latestNumbers(data::Database& db, int limit);

} // namespace drawer_close
} // namespace velkora::drawer
