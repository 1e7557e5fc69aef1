/*
 * Drives the entry of order items for a window through the Host callbacks. The window reports
 * texts and keys; the controller finds products in the products dataset, lets an ItemEntry compute
 * the amounts, and appends and saves lines in the items dataset. Field texts are held in m_texts
 * and sent to the window by textChanged, and focus moves through focusWanted. Work goes through
 * run(), which uses the host's runner or shows InputError and DataError with tell.
 */
#include "service/item_entry_controller.h"

#include "base/clock.h"
#include "data/data_error.h"
#include "data/dataset.h"
#include "service/comanda_book.h"
#include "service/pizza_pricing.h"
#include "service/service_error.h"
#include "service/stored_money.h"

namespace velkora::service {

using data::Dataset;
using Field = ItemEntryController::Field;

namespace {
const QString kOne = QStringLiteral("01");
} // namespace

ItemEntryController::ItemEntryController(Host host, QObject* parent)
    : QObject(parent), m_host(std::move(host)) {
    // The shown texts start as a new line: quantity 01, zero amounts and fraction 1.
    m_texts[std::size_t(Field::Quantity)] = kOne;
    m_texts[std::size_t(Field::UnitPrice)] = m_entry.unitPrice().text();
    m_texts[std::size_t(Field::SubTotal)] = QStringLiteral("0");
    m_texts[std::size_t(Field::Fraction)] = QStringLiteral("1");
}

ItemEntryController::~ItemEntryController() = default;

void ItemEntryController::setText(Field field, const QString& text) {
    QString& held = m_texts[std::size_t(field)];
    // An unchanged text emits nothing, so a window that writes back on textChanged does not loop.
    if (held == text)
        return;
    held = text;
    emit textChanged(field, text);
}

bool ItemEntryController::run(const std::function<void()>& work) {
    // A host runner replaces the local catch entirely; otherwise only InputError and DataError are
    // caught and shown, and any other exception propagates.
    if (m_host.run)
        return m_host.run(work);
    try {
        work();
        return true;
    } catch (const InputError& e) {
        m_host.tell(e.message());
    } catch (const data::DataError& e) {
        m_host.tell(e.message());
    }
    return false;
}

ItemEntry::Product ItemEntryController::product() const {
    const Dataset& p = *m_host.products;
    return {p.asDouble(QStringLiteral("Codigo")), p.asString(QStringLiteral("Produto")),
            stored_money::read(p, QStringLiteral("Venda"))};
}

void ItemEntryController::showAmounts() {
    setText(Field::UnitPrice, m_entry.unitPrice().text());
    setText(Field::SubTotal, m_entry.subTotal().text());
}

void ItemEntryController::codeEntered() {
    addByCode(false);
}

// Enter on the quantity with no code typed sends the focus back to the code instead of adding a
// line.
void ItemEntryController::quantityEntered() {
    if (text(Field::Code).trimmed().isEmpty())
        emit focusWanted(Field::Code);
    else
        addByCode(true);
}

void ItemEntryController::addByCode(bool fromQuantity) {
    const QString typed = text(Field::Code).trimmed();
    // With no open order the code is cleared and takes the focus; the quantity resets only when it
    // was the field just entered.
    if (!m_host.orderCode()) {
        m_host.tell(kNoOrderOpen);
        setText(Field::Code, QString());
        if (fromQuantity)
            setText(Field::Quantity, kOne);
        emit focusWanted(Field::Code);
        return;
    }
    bool isNumber = false;
    // A code that is not a number is never looked up, so found stays false and it is reported as
    // not registered, like an unknown number.
    const double code = typed.toDouble(&isNumber);
    bool found = false;
    // A failed lookup has already been reported by run, so nothing else changes.
    if (isNumber && !run([&] { found = m_host.products->findKey(code); }))
        return;
    if (!found) {
        m_host.tell(QStringLiteral("Codigo %1 não cadastrado digite novamente!").arg(typed));
        setText(Field::Code, QString());
        emit focusWanted(Field::Code);
        setText(Field::Quantity, kOne);
        m_entry.clearAmounts();
        setText(Field::UnitPrice, m_entry.unitPrice().text());
        return;
    }
    // The name and unit price are shown even when the quantity fails, since chooseProduct takes
    // the product before parsing; the sub-total and the new line wait for a valid quantity.
    const bool counted = run([&] { m_entry.chooseProduct(product(), text(Field::Quantity)); });
    setText(Field::ProductName, m_entry.productName());
    setText(Field::UnitPrice, m_entry.unitPrice().text());
    if (!counted)
        return;
    setText(Field::SubTotal, m_entry.subTotal().text());
    addLine();
}

void ItemEntryController::addLine() {
    Dataset& items = *m_host.items;
    // The line goes to the order shown now, or nowhere.
    const auto order = m_host.orderCode();
    if (m_host.postHeader && !m_host.postHeader())
        return;
    // A line already being inserted is not appended again.
    if (items.state() == Dataset::State::Insert)
        return;
    if (!order || m_host.orderCode() != order)
        return;
    if (!run([&] {
            // A line being edited is posted first, so append starts from a saved record.
            if (items.isEditing())
                items.post();
            items.append();
            if (!m_host.kitchenFlag.isEmpty())
                items.setValue(QStringLiteral("Imprime"), m_host.kitchenFlag);
        }))
        return;
    saveLine();
}

void ItemEntryController::saveLine() {
    Dataset& items = *m_host.items;
    if (!items.isEditing())
        return;
    const auto order = m_host.orderCode();
    if (!order)
        return;
    const bool saved = run([&] {
        const Dataset& products = *m_host.products;
        // The group comes from the current products record, or 0 when the products dataset is
        // empty.
        const double group = products.isEmpty() ? 0 : products.asDouble(QStringLiteral("Grupo"));
        comanda_book::saveItem(items, *order, m_entry.entry(text(Field::Quantity), group),
                               m_host.businessDate, Clock::time());
    });
    if (!saved)
        return;
    // Fields are cleared only after a successful save; a failed save keeps the typed texts.
    clearFields();
    if (m_host.linesChanged)
        m_host.linesChanged();
    setText(Field::Code, QString());
    emit focusWanted(Field::Code);
}

void ItemEntryController::clearFields() {
    setText(Field::ProductText, QString());
    setText(Field::Value, QString());
    setText(Field::Fraction, QStringLiteral("1"));
    m_entry.clearAmounts();
    setText(Field::SubTotal, QStringLiteral("0"));
    setText(Field::Quantity, kOne);
    setText(Field::UnitPrice, m_entry.unitPrice().text());
}

void ItemEntryController::cancelLine() {
    if (m_host.items->isEditing())
        m_host.items->cancel();
}

void ItemEntryController::removeLine() {
    // An empty items dataset asks nothing; removal needs the host's confirmation, and linesChanged
    // runs only when the removal succeeded.
    if (m_host.items->isEmpty())
        return;
    if (!m_host.ask(kRemoveLineQuestion))
        return;
    if (run([&] { m_host.items->remove(); }) && m_host.linesChanged)
        m_host.linesChanged();
}

void ItemEntryController::reset() {
    cancelLine();
    clearFields();
    setText(Field::Code, QString());
}

void ItemEntryController::productTextEntered() {
    const QString typed = text(Field::ProductText).trimmed();
    const std::optional<qlonglong> code = ItemEntry::codeOf(typed);
    // Text that is no whole number becomes a free-text product named by it; the amounts stay as
    // they were.
    if (!code) {
        m_entry.freeText(typed);
        setText(Field::ProductName, typed);
        return;
    }
    bool found = false;
    // An unknown code or a failed lookup changes nothing: the name and price fields keep their
    // texts.
    if (!run([&] { found = m_host.products->findKey(double(*code)); }) || !found)
        return;
    m_entry.showProduct(product());
    setText(Field::ProductName, m_entry.productName());
    setText(Field::Value, m_entry.unitPrice().text());
    setText(Field::UnitPrice, m_entry.unitPrice().text());
}

void ItemEntryController::valueLeft() {
    // An empty value leaves the amounts alone; otherwise both texts are parsed, and the fields
    // change only when both are numbers.
    if (text(Field::Value).trimmed().isEmpty())
        return;
    if (run([&] { m_entry.priceTyped(text(Field::Value), text(Field::Fraction)); }))
        showAmounts();
}

void ItemEntryController::fractionLeft() {
    const QString fraction = text(Field::Fraction);
    // Only a fraction that pizzaFractionFromText accepts starts a pizza, and not while
    // assemblingPizza reports one under way.
    if (!pizzaFractionFromText(fraction) || (m_host.assemblingPizza && m_host.assemblingPizza()))
        return;
    if (!m_host.orderCode()) {
        m_host.tell(kNoOrderOpen);
        return;
    }
    if (m_host.postHeader && !m_host.postHeader())
        return;
    if (m_host.startPizza)
        m_host.startPizza(fraction);
}

void ItemEntryController::productChosen(const QString& code) {
    // A product picked elsewhere fills both the product text and the code, then the code field
    // takes the focus.
    setText(Field::ProductText, code);
    setText(Field::Code, code);
    emit focusWanted(Field::Code);
}

} // namespace velkora::service
