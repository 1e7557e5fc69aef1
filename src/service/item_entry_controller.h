#pragma once

#include "service/item_entry.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace velkora::data {
class Dataset;
}

namespace velkora::service {

// Said when an item or a pizza is entered while no order is open.
inline const QString kNoOrderOpen =
    QStringLiteral("Prezado Operador:\nComanda não aberta para abrir uma Nova Tecle (F5)!");
// Asked before a line is removed.
inline const QString kRemoveLineQuestion =
    QStringLiteral("ATENÇÃO\nDeseja excluir o produto selecionado ?");

// The item entry of an order window, without widgets: the main line
// ("Codigo:", "Qtd:", "Valor Un.:", "SubTotal") and the second line (the
// fraction or quantity, a product code or a free-text name, a value). It
// holds the texts of those fields, turns a code and quantity (or a
// free-text product with its value, or a pizza fraction) into an item line
// of the host's current order, and says what the fields show afterwards.
//
// A window mirrors the texts in its controls (textChanged, setText), runs the
// operations from its keys and buttons, and moves the focus when asked
// (focusWanted). What differs between the order windows (the comanda window,
// the delivery window) is handed in as the Host: the current order, how its
// header is saved before a line is added, what runs after a line is saved or
// removed (the window's recalculation), how messages are shown and store errors
// handled, and the pizza assembly.
class ItemEntryController : public QObject {
    Q_OBJECT

public:
    enum class Field {
        Code,        // "Codigo:" (mskCodigo)
        Quantity,    // "Qtd:" (mskQuantidade), "01" after every line
        UnitPrice,   // "Valor Un.:" (fldPrecoUnitario), read only
        SubTotal,    // "SubTotal" (eSubTotal), read only
        Fraction,    // second line: quantity or pizza fraction (edQtde)
        ProductText, // second line: a product code or a free-text name (eProduto)
        Value,       // second line: the value typed (eValor)
        ProductName, // the product of the pending line (lblProduto), not typed
    };

    struct Host {
        data::Dataset* items = nullptr;    // the current order's lines
        data::Dataset* products = nullptr; // produtos.DB: its current row is the product looked up
        // The order lines go to; none when no order is open (said, nothing added).
        std::function<std::optional<double>()> orderCode;
        // Saves the order's header before a line is appended (the delivery
        // window also records the sale on its customer there); false stops.
        // None: nothing to save.
        std::function<bool()> postHeader;
        // Runs after a line is saved or removed (the host's recalculation).
        std::function<void()> linesChanged;
        // An information message for the user.
        std::function<void(const QString&)> tell;
        // A warning question (Yes/No) for the user; true for Yes.
        std::function<bool(const QString&)> ask;
        // Runs a step that may throw (InputError, DataError) and returns
        // false, after telling the user, when it did. By default the
        // message is told with tell().
        std::function<bool(const std::function<void()>&)> run;
        // A pizza fraction ("1/2", "1/3", "1/4") was left in the fraction
        // field: the host starts its assembly panel, unless one is under way.
        std::function<void(const QString&)> startPizza;
        std::function<bool()> assemblingPizza;
        // Imprime of a line added by code: "SIM" sends it to the kitchen
        // ticket; empty leaves the field empty.
        QString kitchenFlag;
        QDate businessDate;
    };

    explicit ItemEntryController(Host host, QObject* parent = nullptr);
    ~ItemEntryController() override;

    QString text(Field field) const { return m_texts.at(std::size_t(field)); }
    // A field typed into (or written by the product search); no operation runs.
    void setText(Field field, const QString& text);
    const ItemEntry& entry() const { return m_entry; }
    data::Dataset& products() const { return *m_host.products; }

    // Enter in "Codigo:": looks the code up and adds the product with the
    // quantity in "Qtd:".
    void codeEntered();
    // Enter in "Qtd:": adds the product of "Codigo:", or only moves to it
    // while it is empty.
    void quantityEntered();
    // Appends a line for the product looked up last and saves it; nothing
    // while a line is pending insertion.
    void addLine();
    // "Grava": saves the pending line from the fields, then clears the
    // fields and runs the host's linesChanged.
    void saveLine();
    // Esc: drops a pending line.
    void cancelLine();
    // The remove button: asks, then removes the current line of the items.
    void removeLine();
    // Enter in the second line's product field: a whole number is looked up
    // as a product code (nothing when none has it), any other text becomes a
    // free-text product of that name.
    void productTextEntered();
    // Leaving the value: unit price and sub-total from the value and the
    // fraction field.
    void valueLeft();
    // Leaving the fraction field: "1/2", "1/3" or "1/4" starts a pizza.
    void fractionLeft();
    // A product chosen in a list of products: its code goes to the second
    // line's product field and to "Codigo:", which gets the focus.
    void productChosen(const QString& code);
    // The order changed underneath (closed elsewhere): a pending line is
    // dropped and every field starts over.
    void reset();

signals:
    void textChanged(ItemEntryController::Field field, const QString& text);
    // The host moves the focus there ("Codigo:" with its text selected).
    void focusWanted(ItemEntryController::Field field);

private:
    void addByCode(bool fromQuantity);
    void clearFields();
    void showAmounts();
    bool run(const std::function<void()>& work);
    ItemEntry::Product product() const;

    Host m_host;
    ItemEntry m_entry;
    std::array<QString, 8> m_texts;
};

} // namespace velkora::service
