#pragma once

#include <QObject>
#include <functional>
#include <optional>

namespace velkora::data {
class Dataset;
}

namespace velkora::service {

// The order an order window shows: the one the user chose last (a new
// order, a search, the navigator, a click in a list, the opener's choice),
// while the window's cursor over the open orders still stands on it. A
// cursor that moved by itself (the order was closed at another terminal
// and left the list) shows none: the window then shows no order rather
// than another customer's, and every write is refused.
class ShownOrder : public QObject {
    Q_OBJECT

public:
    // The order the cursor stands on now is the one shown.
    explicit ShownOrder(data::Dataset& orders, QObject* parent = nullptr);

    // The order the cursor stands on, chosen or not.
    std::optional<double> cursor() const;
    // The order shown: the cursor's, when it is the one chosen.
    std::optional<double> current() const;

    // Runs a move of the cursor the user asked for: the order it ends on is
    // the one shown (also when the move throws).
    void choose(const std::function<void()>& move);
    // The next move of the cursor, made before control returns to the
    // event loop, is the user's (a click in a grid over the cursor).
    void chooseNextMove();

signals:
    // After a choice, and after every move of the cursor.
    void changed();

private:
    void follow();

    data::Dataset& m_orders;
    std::optional<double> m_shown;
    bool m_choosing = false;
    bool m_nextMoveChosen = false;
};

} // namespace velkora::service
