#pragma once

#include <QComboBox>

class QStandardItemModel;

namespace velkora::data {
class Database;
}

namespace velkora::delivery {

// The customer search by name beside the telephone box (dblConsulta): a
// drop-down of the customers in name order ("Nome", "Fone", "Ultima
// Compra") where typing, in upper case, goes to the first name that starts
// with the text, case-sensitive. Closing the list on a customer, or Enter
// while the box shows a name, hands that customer's telephone to the window
// (phoneChosen), which puts it into the telephone box for the look-up.
//
// The register is read when the list is first wanted, not when the window
// opens: most orders are found by their number.
class CustomerNameSearch : public QComboBox {
    Q_OBJECT

public:
    CustomerNameSearch(data::Database& db, QWidget* parent = nullptr);

    // Reads the register again the next time the list is wanted (a customer
    // was added meanwhile).
    void reload() { m_loaded = false; }
    // Enter: the customer shown, if the box shows one of the list's names.
    void chooseShown();
    void showPopup() override;

signals:
    void phoneChosen(const QString& phone);

private:
    void load();
    void typed(const QString& text);

    data::Database& m_db;
    QStandardItemModel* m_list = nullptr;
    bool m_loaded = false;
};

} // namespace velkora::delivery
