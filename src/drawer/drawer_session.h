#pragma once

#include "numbers/money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace velkora::data {
class Database;
}

namespace velkora::drawer {

using numbers::Money;

// A drawer opened at a terminal: who opened it, when, with which change
// fund, and the first business date whose closed orders it takes in.
struct DrawerSession {
    qint64 id = 0;
    QString terminal;
    QString operatorName;
    QDateTime openedAt;
    QDate since;
    Money fund;
    std::optional<QDateTime> closedAt;
    std::optional<qint64> closeNumber;

    bool isOpen() const { return !closedAt.has_value(); }
};

// A withdrawal ("Sangria") or an addition ("Suprimento") of an open drawer.
struct DrawerMovement {
    enum class Kind { Withdrawal, Addition };
    Kind kind = Kind::Withdrawal;
    Money amount;
    QString reason;
    QString user;
    QDateTime at;

    // "SANGRIA" or "SUPRIMENTO", as stored and printed.
    static QString kindText(Kind kind);
};

namespace drawer_session {

// Opens a drawer at `terminal` with `fund` (0,00 or more) at Clock::now().
// Its orders are those closed from the business date on, or from the day
// the last drawer of the shop was closed when that was the day before, so
// orders closed between two drawers are not left out (orders of earlier
// days, closed while no drawer was in use, are not taken in). Refused with a DrawerError
// when the terminal already has an open drawer (also when another program
// opened it meanwhile), or for a blank terminal or operator.
DrawerSession open(data::Database& db, const QString& terminal, const QString& operatorName,
                   Money fund, const QDate& businessDate);

// The open drawer of a terminal, if any.
std::optional<DrawerSession> openAt(data::Database& db, const QString& terminal);
// A drawer by its id; throws DrawerError when there is none.
DrawerSession find(data::Database& db, qint64 id);

// Records a withdrawal or addition at Clock::now(). The amount must be more
// than 0,00 and the drawer open; refused with a DrawerError otherwise.
DrawerMovement move(data::Database& db, qint64 sessionId, DrawerMovement::Kind kind, Money amount,
                    const QString& reason, const QString& user);
// The movements of a drawer, in the order they were made.
QList<DrawerMovement> movements(data::Database& db, qint64 sessionId);

// Links a closed order to the open drawer of a terminal, so the close of
// that drawer, and no other, takes it in. Nothing when the terminal has no
// open drawer or the order already belongs to one.
void attachOrder(data::Database& db, const QString& terminal, double orderCode);

// How times are stored in the drawer's tables.
QString storedTime(const QDateTime& moment);
QDateTime readTime(const QString& stored);

} // namespace drawer_session
} // namespace velkora::drawer
