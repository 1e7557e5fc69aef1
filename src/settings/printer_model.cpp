/*
 * Holds one printer-model code in the first row of a dataset that is opened and positioned at
 * construction. choose() starts an edit, or an append on an empty table, and sets the code; save()
 * posts it and discard() cancels it.
 */
#include "settings/printer_model.h"

#include "data/dataset.h"

namespace velkora::settings {

namespace {
const QString kModelField = QStringLiteral("Daruma");
}

PrinterModel::PrinterModel(data::Database& db)
    : m_table(std::make_unique<data::Dataset>(QStringLiteral("tbPortaImpressora.DB"), db)) {
    m_table->open();
    m_table->first();
}

PrinterModel::~PrinterModel() = default;

QString PrinterModel::current() const {
    // Editing is tested first so that a row still being appended reports its pending code instead
    // of an empty table.
    if (!m_table->isEditing() && m_table->isEmpty())
        return QString();
    return m_table->asString(kModelField);
}

void PrinterModel::choose(const QString& code) {
    if (!m_table->isEditing()) {
        if (m_table->isEmpty())
            m_table->append();
        else
            m_table->edit();
    }
    m_table->setValue(kModelField, code);
}

bool PrinterModel::isPending() const {
    return m_table->isEditing();
}

void PrinterModel::save() {
    if (m_table->isEditing())
        m_table->post();
}

void PrinterModel::discard() {
    m_table->cancel();
}

} // namespace velkora::settings
