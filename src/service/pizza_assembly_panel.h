#pragma once

#include "service/pizza_pricing.h"

#include <QDate>
#include <QFrame>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace velkora::data {
class Dataset;
}
namespace velkora::models {
class BindingSet;
class DatasetModel;
} // namespace velkora::models

namespace velkora::service {

// The pizza assembly panel (pnlComb): the operator picks two, three or four
// flavours into the scratch rows of Temp.db and confirms; the panel then
// appends one item line per flavour to the host window's current order.
// A host window (the comanda window, the delivery window) embeds it over its
// item grid and tells it its order, business date, product table and what
// to run after a confirmed assembly.
class PizzaAssemblyPanel : public QFrame {
    Q_OBJECT

public:
    struct Host {
        data::Dataset* items = nullptr;    // the order's item lines
        data::Dataset* products = nullptr; // its cursor gives a line's group
        // The current order's number; none when no order is open.
        std::function<std::optional<double>()> orderCode;
        // Cancels an item line the host has pending (before an assembly).
        std::function<void()> cancelPendingItem;
        // Runs after a confirmed assembly (the host's recalculation).
        std::function<void()> recalculate;
        QDate businessDate;
        PizzaPriceRule priceRule = PizzaPriceRule::DearestFlavour;
    };

    PizzaAssemblyPanel(Host host, QWidget* parent = nullptr);
    ~PizzaAssemblyPanel() override;

    // Starts an assembly for "1/2", "1/3" or "1/4" and returns true; any
    // other text does nothing.
    bool start(const QString& fractionText);
    bool isAssembling() const;

    data::Dataset& scratch() const { return *m_scratch; }
    QComboBox* flavourBox() const { return m_flavour; }
    QLineEdit* priceBox() const { return m_price; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

    void confirm();
    void cancel();

signals:
    void assembled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillFlavourList();
    // A pending scratch row, appended when there is none (false when the
    // table refused it; the user was told).
    bool ensurePendingRow();
    void leaveFlavourBox();
    void saveFlavour();
    void endPicking();
    std::optional<double> chosenCode() const;

    Host m_host;
    data::Dataset* m_scratch = nullptr;
    std::unique_ptr<models::BindingSet> m_bindings;
    std::optional<PizzaFraction> m_fraction;
    QComboBox* m_flavour = nullptr;
    QStandardItemModel* m_flavourList = nullptr;
    QLineEdit* m_price = nullptr;
    QTableView* m_grid = nullptr;
    models::DatasetModel* m_gridModel = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace velkora::service
