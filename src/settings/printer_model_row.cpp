/*
 * Wraps the first row of a dataset, opened at construction, that holds the printer-model code.
 * choose() edits that row, or appends one when the table is empty, and sets the code, which stays
 * pending until save() posts it or discard() cancels it.
 */
#include "settings/printer_model_row.h"

#include "data/dataset.h"

namespace velkora::settings {

namespace {
const QString kModelField = QStringLiteral("Daruma");
}

PrinterModelRow::PrinterModelRow(data::Database& db)
    : m_table(std::make_unique<data::Dataset>(QStringLiteral("tbPortaImpressora.DB"), db)) {
    m_table->open();
    m_table->first();
}

PrinterModelRow::~PrinterModelRow() = default;

QString PrinterModelRow::current() const {
    if (!m_table->isEditing() && m_table->isEmpty())
        return QString();
    return m_table->asString(kModelField);
}

void PrinterModelRow::choose(const QString& code) {
    // A second choice while editing only overwrites the pending value, without starting another
    // edit or append.
    if (!m_table->isEditing()) {
        if (m_table->isEmpty())
            m_table->append();
        else
            m_table->edit();
    }
    m_table->setValue(kModelField, code);
}

bool PrinterModelRow::isPending() const {
    return m_table->isEditing();
}

void PrinterModelRow::save() {
    if (m_table->isEditing())
        m_table->post();
}

void PrinterModelRow::discard() {
    m_table->cancel();
}

} // namespace velkora::settings
