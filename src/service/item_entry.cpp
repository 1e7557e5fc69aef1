/*
 * Holds the item being entered as values and computes its amounts. The product parts come from a
 * register product or from free text, and the unit price and sub-total come from itemSubTotal with
 * a quantity or fraction parsed from text. entry() copies the held state into a
 * comanda_book::ItemEntry.
 */
#include "service/item_entry.h"

#include "service/comanda_snapshot.h"
#include "service/quantity_text.h"

namespace velkora::service {

using numbers::Money;

void ItemEntry::chooseProduct(const Product& product, const QString& quantityText) {
    showProduct(product);
    // showProduct runs first, so when the quantity text fails to parse, the product and price are
    // already taken and m_subTotal keeps its old value.
    m_subTotal = itemSubTotal(product.price, quantity_text::itemQuantity(quantityText));
}

void ItemEntry::showProduct(const Product& product) {
    m_productCode = product.code;
    m_productName = product.name;
    m_unitPrice = product.price;
}

void ItemEntry::freeText(const QString& name) {
    // The unit price is left as it was; priceTyped sets it.
    m_productCode = comanda_book::kFreeTextProductCode;
    m_productName = name;
}

void ItemEntry::priceTyped(const QString& valueText, const QString& fractionText) {
    // Both texts are parsed before any member changes, so a bad fraction leaves the unit price and
    // sub-total as they were.
    const Money value = Money::fromDouble(quantity_text::decimal(valueText));
    const double fraction = quantity_text::decimal(fractionText);
    m_unitPrice = value;
    m_subTotal = itemSubTotal(value, fraction);
}

void ItemEntry::clearAmounts() {
    m_unitPrice = Money();
    m_subTotal = Money();
}

std::optional<qlonglong> ItemEntry::codeOf(const QString& text) {
    bool whole = false;
    // Only a whole number after trimming counts: " 25 " gives 25, while "2,5" and "COCA" give
    // nothing.
    const qlonglong code = text.trimmed().toLongLong(&whole);
    return whole ? std::optional<qlonglong>(code) : std::nullopt;
}

comanda_book::ItemEntry ItemEntry::entry(const QString& quantityText, double group) const {
    comanda_book::ItemEntry e;
    e.productCode = m_productCode;
    e.productName = m_productName;
    e.group = group;
    e.unitPrice = m_unitPrice;
    e.quantityText = quantityText;
    e.subTotal = m_subTotal;
    return e;
}

} // namespace velkora::service
