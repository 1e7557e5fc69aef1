#pragma once

#include "numbers/money.h"
#include "service/comanda_book.h"

#include <QString>

namespace velkora::service {

// The item being entered in an order window, without widgets: the product
// (chosen by code, or typed as free text), its unit price and the line's
// sub-total as amounts. The window shows what it holds and hands entry() to
// comanda_book::saveItem; nothing is read back from the texts shown.
class ItemEntry {
public:
    // A product of the register as the entry needs it.
    struct Product {
        double code = 0;
        QString name;
        numbers::Money price;
    };

    // The main line: the product found by its code and the quantity typed
    // ("01", "2,5"): unit price and sub-total. Throws InputError when the
    // quantity is not a number above zero: the product and its price are then taken,
    // the sub-total stays.
    void chooseProduct(const Product& product, const QString& quantityText);
    // The second line: a product found by its code; its price becomes the
    // unit price, the sub-total waits for the value and fraction.
    void showProduct(const Product& product);
    // The second line with a text that is no code: the free-text product
    // (comanda_book::kFreeTextProductCode) named by that text.
    void freeText(const QString& name);
    // The value typed on the second line and the fraction ("1", "0,5"):
    // unit price and sub-total. Throws InputError, changing nothing, when
    // either is not a number.
    void priceTyped(const QString& valueText, const QString& fractionText);
    // The product is kept; the amounts return to 0 (a new line).
    void clearAmounts();

    // The whole number a code text holds ("25"), or nothing ("COCA", "2,5").
    static std::optional<qlonglong> codeOf(const QString& text);

    double productCode() const { return m_productCode; }
    const QString& productName() const { return m_productName; }
    numbers::Money unitPrice() const { return m_unitPrice; }
    numbers::Money subTotal() const { return m_subTotal; }

    // The line to save, with the quantity as typed and the product's group.
    comanda_book::ItemEntry entry(const QString& quantityText, double group) const;

private:
    double m_productCode = 0;
    QString m_productName;
    numbers::Money m_unitPrice;
    numbers::Money m_subTotal;
};

} // namespace velkora::service
