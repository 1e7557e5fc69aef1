#pragma once

#include "registers/register_window.h"

namespace velkora::registers {

// The product register ("Cadastro de Produtos"): the menu's items with their
// group and supplier, cost, margin, sale price and stock control. Leaving
// "Margem %" while the record is being changed sets the sale price from the
// cost and the margin.
class ProductsWindow : public RegisterWindow {
    Q_OBJECT

public:
    explicit ProductsWindow(data::Database& db, QWidget* parent = nullptr);
    ~ProductsWindow() override;

    static RegisterForm productsForm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillLookups();
    void applyMargin();

    std::unique_ptr<data::Dataset> m_groups;    // `tabgrupos`
    std::unique_ptr<data::Dataset> m_suppliers; // `tabfornecedores`
};

} // namespace velkora::registers
