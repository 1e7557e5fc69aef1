#pragma once

#include <QFrame>
#include <functional>

class QLineEdit;
class QTableView;

namespace velkora::data {
class Dataset;
}

namespace velkora::service {

// The search of open comandas by customer name (Panpesquisa): "Digite o
// nome Cliente para pesquisar", the name field, the list of the comandas
// (table, name, waiter) over the window's cursor, and "FECHAR PESQUISA",
// which only hides the panel. The window filters its cursor as the name is
// typed.
class ComandaNameSearch : public QFrame {
    Q_OBJECT

public:
    ComandaNameSearch(data::Dataset& orders, QWidget* parent = nullptr);

    // Asked before a click in the list moves the cursor; false keeps it.
    void setMoveGuard(std::function<bool()> guard) { m_moveGuard = std::move(guard); }
    // Shows the panel (the list is built the first time) and focuses the name.
    void open();

signals:
    // Every change of the name field.
    void nameTyped(const QString& text);
    // Enter in the name field with a text: looked up as a table.
    void tableSearched(const QString& text);

private:
    data::Dataset& m_orders;
    std::function<bool()> m_moveGuard;
    QLineEdit* m_name = nullptr;
    QTableView* m_list = nullptr;
};

} // namespace velkora::service
