#pragma once

#include "registers/stock_listing.h"

#include <QDialog>
#include <memory>
#include <optional>

class QComboBox;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QToolButton;

namespace velkora::data {
class Database;
class Dataset;
} // namespace velkora::data

namespace velkora::models {
class DatasetModel;
}

namespace velkora::registers {

// The product query ("Consulta de Produtos"): the products in name order,
// narrowed to one supplier and/or one group by "Pesquisar" and shown whole
// again by "Limpar".
class ProductQueryWindow : public QDialog {
    Q_OBJECT

public:
    // company: the company name the stock listing prints.
    explicit ProductQueryWindow(data::Database& db, QWidget* parent = nullptr,
                                const QString& company = QString());
    ~ProductQueryWindow() override;

    data::Dataset& products() const { return *m_products; }
    QTableView* grid() const { return m_grid; }
    // The products shown, in the grid's order.
    QList<stock_listing::Product> shownProducts() const;
    QList<double> shownCodes() const;

    // The supplier and group codes of the boxes' texts (`vFornecedor`,
    // `vGrupo`): none when the box is empty or its text names no record.
    std::optional<double> supplierCode() const { return m_supplierCode; }
    std::optional<double> groupCode() const { return m_groupCode; }

    void search();
    void clear();
    // Shows the stock listing of the products shown in the print preview.
    void print();

private:
    QComboBox* lookupBox(const QString& name, data::Dataset& table, const QString& nameField);
    static std::optional<double> codeOf(const QComboBox* box);

    std::unique_ptr<data::Dataset> m_products;  // `tabprodutos`
    std::unique_ptr<data::Dataset> m_suppliers; // `tabfornecedor`
    std::unique_ptr<data::Dataset> m_groups;    // `tabgrupo`
    models::DatasetModel* m_model = nullptr;
    QSortFilterProxyModel* m_order = nullptr;
    QTableView* m_grid = nullptr;
    QComboBox* m_supplierBox = nullptr;
    QComboBox* m_groupBox = nullptr;
    QToolButton* m_searchButton = nullptr;
    QToolButton* m_clearButton = nullptr;
    QPushButton* m_printButton = nullptr;
    std::optional<double> m_supplierCode;
    std::optional<double> m_groupCode;
    QString m_company;
};

} // namespace velkora::registers
