#include "registers/lookup_list_dialog.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velkora::registers {

LookupListDialog::LookupListDialog(const RecordLookupForm& form, QList<RecordLookup::Match> matches,
                                   QWidget* parent)
    : QDialog(parent), m_matches(std::move(matches)), m_table(new QTableWidget(this)) {
    setObjectName(form.objectName + QStringLiteral("Lista"));
    setWindowTitle(QStringLiteral("Consulta"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    m_table->setObjectName(QStringLiteral("grdLista"));
    m_table->setColumnCount(int(form.columns.size()));
    m_table->setRowCount(int(m_matches.size()));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    const int charWidth = QFontMetrics(m_table->font()).averageCharWidth();
    int totalWidth = 0;
    for (int c = 0; c < form.columns.size(); ++c) {
        const LookupColumn& column = form.columns.at(c);
        m_table->setHorizontalHeaderItem(c, new QTableWidgetItem(column.title));
        m_table->setColumnWidth(c, column.width * charWidth + 8);
        totalWidth += column.width * charWidth + 8;
    }
    for (int r = 0; r < m_matches.size(); ++r)
        for (int c = 0; c < form.columns.size(); ++c)
            m_table->setItem(r, c, new QTableWidgetItem(m_matches.at(r).values.value(c)));
    if (!m_matches.isEmpty())
        m_table->setCurrentCell(0, 0);
    resize(totalWidth + 40, 360);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::optional<RecordLookup::Match> LookupListDialog::chosen() const {
    const int row = m_table->currentRow();
    if (row < 0 || row >= m_matches.size())
        return std::nullopt;
    return m_matches.at(row);
}

} // namespace velkora::registers
