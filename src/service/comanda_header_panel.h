#pragma once

#include <QFrame>
#include <QList>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QToolButton;

namespace velkora::data {
class Dataset;
}

namespace velkora::service {

// The comanda window's header panel (Panel6), shown while a comanda is
// current: "Pesquisa Mesa", the business date, "MESA", "GARÇOM" (the
// employees by nickname), "CLIENTE/NOME", "COMANDA Nº" (a click searches by
// number) and the navigator over the open comandas. It shows the comanda's
// number, table and waiter, and says what the user chose; the window writes
// it to the comanda.
class ComandaHeaderPanel : public QFrame {
    Q_OBJECT

public:
    enum class Move { First, Prior, Next, Last };

    ComandaHeaderPanel(const QString& businessDate, data::Dataset& employees,
                       QWidget* parent = nullptr);

    // Shows the comanda (none: all empty).
    void showComanda(std::optional<double> code, const QString& table, const QString& waiter);
    QString waiter() const;
    QLineEdit* tableSearch() const { return m_tableSearch; }
    // The customer name (bound to the comanda by the window).
    QLineEdit* customerName() const { return m_customerName; }
    const QList<QToolButton*>& navigator() const { return m_navigator; }

signals:
    void tableChosen(const QString& table);
    void waiterChosen(const QString& nickname);
    void moveWanted(ComandaHeaderPanel::Move move);
    // Enter in "Pesquisa Mesa" with a table typed.
    void tableSearched(const QString& table);
    void numberSearchWanted();

private:
    void fillWaiterList(data::Dataset& employees);
    void connectOperations();

    QLineEdit* m_tableSearch = nullptr;
    QComboBox* m_table = nullptr;
    QComboBox* m_waiter = nullptr;
    QStandardItemModel* m_waiterList = nullptr;
    QLineEdit* m_customerName = nullptr;
    QLabel* m_numberCaption = nullptr; // Label19
    QLabel* m_number = nullptr;        // DBText1
    QList<QToolButton*> m_navigator;
};

} // namespace velkora::service
