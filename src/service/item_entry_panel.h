#pragma once

#include "service/item_entry_controller.h"

#include <QWidget>
#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QToolButton;

namespace velkora::data {
class Dataset;
}

namespace velkora::service {

// The item entry lines of an order window, shown over an ItemEntryController:
// the group box "Adicionar Produtos - Cadastrados" (GroupBox_Vendas: the
// "(F1)" search button, "Codigo:", "Qtd:", "Valor Un.:", "SubTotal",
// "Grava", the remove button, the hidden "Inclui" and "Cancela") and the
// second line (edQtde, eProduto, eValor and a product drop-down). The
// controls show the controller's texts and run its operations from their
// keys and buttons; the item buttons follow the state of the items.
class ItemEntryPanel : public QWidget {
    Q_OBJECT

public:
    struct Options {
        // Enter in "Qtd:" adds the product of "Codigo:" (the comanda window).
        bool quantityEnterAdds = true;
        QString quantityHint = QStringLiteral("Dite a Quatidade Desejada!");
    };

    ItemEntryPanel(ItemEntryController& entry, data::Dataset& items, Options options,
                   QWidget* parent = nullptr);

    // "Codigo:" with its text selected.
    void focusCode();
    // The code box the product search writes a chosen code into.
    QLineEdit* codeBox() const { return m_code; }
    // Puts the second line (fraction, product, value, drop-down) after
    // `previous` in the tab order.
    void placeSecondLineAfter(QWidget* previous);

signals:
    // "(F1)": the host opens its product search.
    void productSearchWanted();

private:
    QWidget* buildMainLine();
    QWidget* buildSecondLine();
    void mirrorTexts();
    void connectKeys(const Options& options);

    ItemEntryController& m_entry;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_quantity = nullptr;
    QLineEdit* m_unitPrice = nullptr;
    QLineEdit* m_subTotal = nullptr;
    QLineEdit* m_fraction = nullptr;
    QLineEdit* m_productText = nullptr;
    QLineEdit* m_value = nullptr;
    QComboBox* m_productLookup = nullptr;
    QStandardItemModel* m_productList = nullptr;
    std::array<QPushButton*, 4> m_buttons{}; // Grava, remove, Inclui, Cancela
};

} // namespace velkora::service
