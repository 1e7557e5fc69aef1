/*
 * An editable combo box over a three-column model of the customer register, filled on first need.
 * Typing turns the text to upper case and moves the current row to the first name that starts with
 * it. Choosing a row, or chooseShown, emits that customer's telephone. showPopup, typed and
 * chooseShown each call load, which reads only once; reload clears the flag so the next of them
 * reads again.
 */
#include "delivery/customer_name_search.h"

#include "data/dataset.h"
#include "models/display_format.h"
#include "service/product_list.h"

#include <QLineEdit>
#include <QStandardItemModel>

namespace velkora::delivery {

namespace {
// Column positions in the list model, in the order of the headers passed to setColumnList.
enum Column { Name, Phone, LastPurchase };
} // namespace

CustomerNameSearch::CustomerNameSearch(data::Database& db, QWidget* parent)
    : QComboBox(parent), m_db(db) {
    setObjectName(QStringLiteral("dblConsulta"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // No completer is used, because typed does the matching itself.
    setCompleter(nullptr);
    m_list = service::setColumnList(
        *this, {QStringLiteral("Nome"), QStringLiteral("Fone"), QStringLiteral("Ultima Compra")},
        {50, 16, 12}, Name);
    connect(lineEdit(), &QLineEdit::textEdited, this, &CustomerNameSearch::typed);
    // The telephone is read from the Phone column of the activated row. A row outside the model
    // emits nothing.
    connect(this, &QComboBox::activated, this, [this](int row) {
        if (row >= 0 && row < m_list->rowCount())
            emit phoneChosen(m_list->item(row, Phone)->text());
    });
}

void CustomerNameSearch::load() {
    if (m_loaded)
        return;
    m_loaded = true;
    // Clearing and refilling the model can change the edit text, so the shown text is saved here
    // and restored at the end.
    const QString shown = currentText();
    data::Dataset customers(QStringLiteral("clientes.DB"), m_db);
    customers.setFieldNames(QStringLiteral("Nome;Fone;UltimaCompra"));
    // The NomeKey index sets the row order, so the StartsWith searches below return the first
    // matching row in that order.
    customers.setIndexName(QStringLiteral("NomeKey"));
    customers.open();
    m_list->removeRows(0, m_list->rowCount());
    const int rows = customers.recordCount();
    const int name = customers.fieldIndex(QStringLiteral("Nome"));
    const int phone = customers.fieldIndex(QStringLiteral("Fone"));
    const int last = customers.fieldIndex(QStringLiteral("UltimaCompra"));
    // The last-purchase column is shown in the field's display format rather than as the raw
    // value.
    const data::FieldDef& lastField = customers.field(last).def();
    for (int row = 0; row < rows; ++row)
        m_list->appendRow({new QStandardItem(customers.rowValue(row, name).toString()),
                           new QStandardItem(customers.rowValue(row, phone).toString()),
                           new QStandardItem(models::display_format::text(
                               lastField, customers.rowValue(row, last)))});
    setEditText(shown);
}

void CustomerNameSearch::showPopup() {
    load();
    QComboBox::showPopup();
}

void CustomerNameSearch::typed(const QString& text) {
    const QString upper = text.toUpper();
    if (upper != text) {
        // The text is upper-cased without moving the cursor.
        const int cursor = lineEdit()->cursorPosition();
        lineEdit()->setText(upper);
        lineEdit()->setCursorPosition(cursor);
    }
    if (upper.isEmpty())
        return;
    load();
    // The search is case-sensitive on upper-case text, so only names stored in upper case can
    // match.
    const int row = findText(upper, Qt::MatchStartsWith | Qt::MatchCaseSensitive);
    if (row < 0)
        return;
    // The list follows the typing; the text typed stays as typed.
    setCurrentIndex(row);
    // setCurrentIndex has just put the full name into the edit line; this puts the typed prefix
    // back.
    lineEdit()->setText(upper);
}

void CustomerNameSearch::chooseShown() {
    load();
    // An exact name wins. Failing that, the first name that starts with the text is chosen, but
    // never for an empty text, which would match the first row.
    const int row = findText(currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row >= 0)
        emit phoneChosen(m_list->item(row, Phone)->text());
    else {
        const int first = findText(currentText(), Qt::MatchStartsWith | Qt::MatchCaseSensitive);
        if (first >= 0 && !currentText().isEmpty())
            emit phoneChosen(m_list->item(first, Phone)->text());
    }
}

} // namespace velkora::delivery
