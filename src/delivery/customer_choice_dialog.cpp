/*
 * Builds a modal list of the customers who share a telephone, one row per PhoneMatch in the order
 * given, and reports the row that was current when the dialog was accepted. chooseCustomer shows
 * the dialog through the program's prompt and turns a rejection into no choice. Enter on the
 * table, caught by an event filter, and a double click both accept.
 */
#include "delivery/customer_choice_dialog.h"

#include "ui/ok_cancel_buttons.h"
#include "ui/prompt.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velkora::delivery {

CustomerChoiceDialog::CustomerChoiceDialog(const QList<PhoneMatch>& matches, QWidget* parent)
    : QDialog(parent), m_table(new QTableWidget(int(matches.size()), 3, this)) {
    setObjectName(QStringLiteral("dlgEscolheCliente"));
    setWindowTitle(QStringLiteral("Escolha o Cliente"));
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(
        QStringLiteral("Mais de um cliente tem este telefone. Escolha o cliente do pedido:"), this);
    caption->setObjectName(QStringLiteral("lblEscolha"));
    layout->addWidget(caption);

    m_table->setObjectName(QStringLiteral("grdClientes"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Nome"), QStringLiteral("Fone"), QStringLiteral("Endereço")});
    // The table is read-only and selects whole rows, one at a time, so currentRow alone is the
    // choice.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    for (int row = 0; row < matches.size(); ++row) {
        const PhoneMatch& m = matches.at(row);
        m_table->setItem(row, 0, new QTableWidgetItem(m.name));
        m_table->setItem(row, 1, new QTableWidgetItem(m.phone));
        m_table->setItem(row, 2, new QTableWidgetItem(m.address));
    }
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // With no matches no row is made current, and chosen() then gives nullopt.
    if (!matches.isEmpty())
        m_table->setCurrentCell(0, 0);
    layout->addWidget(m_table);

    layout->addWidget(ui::okCancelButtons(*this));
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    // The filter sees key presses before the table does, so Enter accepts instead of moving the
    // current cell.
    m_table->installEventFilter(this);
    m_table->setFocus();
    resize(640, 260);
}

std::optional<qsizetype> CustomerChoiceDialog::chosen() const {
    const int row = m_table->currentRow();
    // A row outside the table, such as -1 when none is current, gives no choice.
    if (row < 0 || row >= m_table->rowCount())
        return std::nullopt;
    return row;
}

bool CustomerChoiceDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the table are handled here; everything else goes on to QDialog.
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<qsizetype> chooseCustomer(QWidget* parent, const QList<PhoneMatch>& matches) {
    CustomerChoiceDialog dialog(matches, parent);
    // Any result other than Accepted, for example from Esc, gives no choice. The row returned is
    // also the position in matches.
    if (ui::Prompt::current().showModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosen();
}

} // namespace velkora::delivery
