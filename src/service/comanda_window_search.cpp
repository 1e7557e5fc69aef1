// Finding comandas by table, number and customer name, and leaving the
// comanda window.
#include "service/comanda_window.h"

#include "data/dataset.h"
#include "models/binding_set.h"
#include "models/dataset_model.h"
#include "models/grid_cursor_link.h"
#include "service/order_items_view.h"
#include "service/shown_order.h"
#include "ui/prompt.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

namespace velkora::service {

using data::Dataset;

namespace {
// Shown when the comanda header is still being edited after the flush, which keeps the window
// open.
const QString kUnsavedHeader = QStringLiteral("Alteração Nao salva favor Gravar para sair!");
}

// found starts false, so it stays false unless findKey ran and matched. The cursor is left on the
// MesaKey index afterwards.
bool ComandaWindow::showTable(const QString& table) {
    bool found = false;
    runGuarded([&] {
        m_shown->choose([&] {
            m_orders->setIndexName(QStringLiteral("MesaKey"));
            found = m_orders->findKey(table);
        });
    });
    return found;
}

// On a match the total is recalculated; otherwise the table number is named in the message.
void ComandaWindow::findTable(const QString& table) {
    if (showTable(table))
        recalculate();
    else
        ui::Prompt::info(this, windowTitle(),
                         QStringLiteral("Nenhum lançamento para a mesa %1 !").arg(table));
}

void ComandaWindow::findByNumber() {
    const auto typed = ui::Prompt::current().input(
        this, {QStringLiteral("Localizar "),
               QStringLiteral("Digite aqui, o numéro da comanda a ser localizado:"), QString()});
    // Cancelling the input returns before recalculating. Any confirmed text recalculates first,
    // even text that is not a number.
    if (!typed)
        return;
    recalculate();
    bool isNumber = false;
    // The text is trimmed and read as a number, so " 12 " looks for Codigo 12. Text that is not a
    // number skips the search and ends in "Não localizado".
    const double code = typed->trimmed().toDouble(&isNumber);
    bool found = false;
    if (isNumber)
        runGuarded([&] {
            m_shown->choose([&] {
                found =
                    m_orders->locate(QStringLiteral("Codigo"), code, Dataset::LocateMode::Exact);
            });
        });
    if (!found)
        ui::Prompt::info(this, windowTitle(), QStringLiteral("Não localizado !!!"));
}

void ComandaWindow::searchName(const QString& text) {
    runGuarded([&] { m_shown->choose([&] { comanda_book::filterByName(*m_orders, text); }); });
}

void ComandaWindow::leave() {
    reject();
}

bool ComandaWindow::mayLeave() {
    // Pending edits are flushed into the cursor first, so the isEditing check sees them.
    m_headerBindings->flush();
    // A new comanda left as it was opened (a double click on a free table)
    // is not kept: nothing is stored and nothing is asked.
    if (abandonMistake())
        return true;
    if (m_orders->isEditing()) {
        ui::Prompt::info(this, windowTitle(), kUnsavedHeader);
        return false;
    }
    return true;
}

void ComandaWindow::closeEvent(QCloseEvent* event) {
    if (!mayLeave()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ComandaWindow::reject() {
    // Esc, the close box and F12 leave alike.
    if (!mayLeave())
        return;
    // Only once leaving is allowed are the pending entry line and any pizza in assembly dropped,
    // before the dialog closes.
    m_entry->cancelLine();
    m_itemsView->cancelPizza();
    QDialog::reject();
}

} // namespace velkora::service
