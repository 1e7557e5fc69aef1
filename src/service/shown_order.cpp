/*
 * Decides which order is shown by comparing the cursor's code with m_shown, which changes only
 * when a move is marked as chosen. follow() runs on every afterScroll and always emits changed().
 * A move counts as chosen if it happens inside choose(), or if it is the first move after
 * chooseNextMove().
 */
#include "service/shown_order.h"

#include "data/dataset.h"

#include <QScopeGuard>
#include <QTimer>

namespace velkora::service {

using data::Dataset;

ShownOrder::ShownOrder(Dataset& orders, QObject* parent) : QObject(parent), m_orders(orders) {
    m_shown = cursor();
    connect(&m_orders, &Dataset::afterScroll, this, &ShownOrder::follow);
}

std::optional<double> ShownOrder::cursor() const {
    // No code when the dataset is inactive, the code is null, or the dataset is empty; an empty
    // dataset counts only while a new row is being inserted.
    if (!m_orders.isActive() || m_orders.isNull(QStringLiteral("Codigo")))
        return std::nullopt;
    if (m_orders.isEmpty() && m_orders.state() != Dataset::State::Insert)
        return std::nullopt;
    return m_orders.asDouble(QStringLiteral("Codigo"));
}

std::optional<double> ShownOrder::current() const {
    const auto code = cursor();
    // Example: shown 12 with the cursor still on 12 gives 12. If the cursor has moved by itself to
    // 15, the result is none.
    return code == m_shown ? code : std::nullopt;
}

void ShownOrder::choose(const std::function<void()>& move) {
    m_choosing = true;
    // The scope guard also runs when move() throws, so the flag is reset and the shown order
    // updated in every case.
    const auto chosen = qScopeGuard([this] {
        m_choosing = false;
        m_shown = cursor();
        emit changed();
    });
    move();
}

void ShownOrder::chooseNextMove() {
    m_nextMoveChosen = true;
    // If no move happens before control returns to the event loop, the timer clears the flag, so a
    // later move is not taken as chosen.
    QTimer::singleShot(0, this, [this] { m_nextMoveChosen = false; });
}

void ShownOrder::follow() {
    if (m_choosing || m_nextMoveChosen) {
        // The flag is cleared by the first move, so only one move counts as the user's.
        m_nextMoveChosen = false;
        m_shown = cursor();
    }
    emit changed();
}

} // namespace velkora::service
