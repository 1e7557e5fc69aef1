/*
 * Applies the comanda window's rules to three cursors: the open comandas, their items and the
 * products. ComandaDesk connects ShownOrder, which tracks the chosen comanda, ComandaGuard, which
 * checks every header and item write, and the hosted ItemEntryController. Every step that can
 * throw goes through run(), which turns a closed comanda, an input error or a store error into
 * hook calls and a false result. Signals from the orders cursor drive the header, button and
 * payment notifications. m_newComanda and m_paymentComanda remember the comanda opened here and
 * the one a payment was opened for, and both are dropped once another comanda becomes current.
 */
#include "service/comanda_desk.h"

#include "base/clock.h"
#include "data/data_error.h"
#include "data/dataset.h"
#include "service/comanda_book.h"
#include "service/comanda_closing.h"
#include "service/comanda_guard.h"
#include "service/item_entry_controller.h"
#include "service/pix_charge.h"
#include "service/quantity_text.h"
#include "service/service_error.h"
#include "service/shown_order.h"
#include "service/stored_money.h"
#include "service/stored_printer_model.h"

#include <array>

namespace velkora::service {

using data::Dataset;
using numbers::Money;

const QString ComandaDesk::kNewComandaQuestion =
    QStringLiteral("CONFIRMAÇÃO!\nDeseja abrir uma nova comanda ?");
const QString ComandaDesk::kClosed = QStringLiteral("Comanda Fechada com sucesso!");
const QString ComandaDesk::kUnsavedHeader =
    QStringLiteral("Alteração Nao salva favor Gravar para sair!");
const QString ComandaDesk::kNotFound = QStringLiteral("Não localizado !!!");

// The items cursor is made a detail of orders on Codigo before either opens, so it follows the
// current comanda. Orders is filtered to open comandas and uses the MesaKey index for table order.
ComandaDesk::Cursors ComandaDesk::openCursors(QObject* owner) {
    Cursors cursors;
    cursors.items = new Dataset(QStringLiteral("prodpedidos.DB"), owner);
    cursors.items->setObjectName(QStringLiteral("tabprodpedidos"));
    cursors.orders = new Dataset(QStringLiteral("pedidos.db"), owner);
    cursors.orders->setObjectName(QStringLiteral("tabpedidos"));
    cursors.orders->setFilter(comanda_book::kOpenComandasFilter);
    cursors.orders->setFiltered(true);
    cursors.orders->setIndexName(QStringLiteral("MesaKey"));
    cursors.products = new Dataset(QStringLiteral("produtos.DB"), owner);
    cursors.products->setObjectName(QStringLiteral("tabprodutos"));
    cursors.items->setMaster(cursors.orders, QStringLiteral("Codigo"), QStringLiteral("Codigo"));
    cursors.items->open();
    cursors.orders->open();
    cursors.products->open();
    return cursors;
}

ComandaDesk::ComandaDesk(Dataset& orders, Dataset& items, Dataset& products,
                         ServiceSettings settings, Hooks hooks, QObject* parent)
    : QObject(parent), m_orders(orders), m_items(items), m_settings(std::move(settings)),
      m_businessDate(m_settings.businessDate()), m_hooks(std::move(hooks)) {
    // A question left out answers No, a message left out is not shown, and
    // without header controls the cursor's edit buffer is the header.
    for (auto* question : {&m_hooks.ask, &m_hooks.warn})
        if (!*question)
            *question = [](const QString&) { return false; };
    for (auto* message : {&m_hooks.tell, &m_hooks.fail})
        if (!*message)
            *message = [](const QString&) {};
    if (!m_hooks.flushHeader)
        m_hooks.flushHeader = [] { return true; };
    if (!m_hooks.editHeader)
        m_hooks.editHeader = [this] { return run([this] { m_orders.edit(); }); };
    if (!m_hooks.discardHeader)
        m_hooks.discardHeader = [this] {
            if (m_orders.isEditing())
                m_orders.cancel();
        };
    for (auto* step : {&m_hooks.showHeader, &m_hooks.dropPizza})
        if (!*step)
            *step = [] {};
    if (!m_hooks.startPizza)
        m_hooks.startPizza = [](const QString&) {};
    if (!m_hooks.assemblingPizza)
        m_hooks.assemblingPizza = [] { return false; };

    // ShownOrder must exist before the guard and the item host, because their callbacks read
    // current() through it.
    m_shown = new ShownOrder(m_orders, this);
    // Every write of an item or header checks that its comanda is still
    // open and is the one on screen, and stores the total with it.
    auto* guard = new ComandaGuard(m_orders, m_items, m_settings.commissionPercent, this);
    // Each guarded write compares its comanda with current(), so a write made while the cursor has
    // drifted to another row is refused.
    guard->setShownComanda([this] { return current(); });

    ItemEntryController::Host host;
    host.items = &m_items;
    host.products = &products;
    host.orderCode = [this] { return current(); };
    // The header edit is saved or dropped before a line is written, because the guard posts the
    // header again after each item write.
    host.postHeader = [this] { return saveHeaderEdit(); };
    // The total was stored with the line (or its removal); a percentage that
    // is no number is still told, as the recalculation tells it.
    host.linesChanged = [this] { checkCommissionPercent(); };
    host.tell = m_hooks.tell;
    host.ask = m_hooks.warn;
    host.run = [this](const std::function<void()>& work) { return run(work); };
    host.startPizza = m_hooks.startPizza;
    host.assemblingPizza = m_hooks.assemblingPizza;
    host.kitchenFlag = QStringLiteral("SIM");
    host.businessDate = m_businessDate;
    m_entry = new ItemEntryController(std::move(host), this);

    connect(m_shown, &ShownOrder::changed, this, [this] {
        // A comanda opened here stops counting as a mistake once another is chosen, so
        // abandonMistake never removes one that is not on screen.
        if (m_newComanda && m_newComanda != current())
            m_newComanda.reset();
        emit shownChanged();
        emit headerChanged();
    });
    // Each of these events can change what header() returns.
    for (auto signal :
         {&Dataset::afterPost, &Dataset::afterCancel, &Dataset::afterInsert, &Dataset::afterEdit})
        connect(&m_orders, signal, this, &ComandaDesk::headerChanged);
    connect(&m_orders, &Dataset::fieldChanged, this, &ComandaDesk::headerChanged);
    // The payment is for the comanda it was opened on: when another becomes
    // current (a move, or the comanda left the list because another
    // terminal closed it) its amounts no longer apply.
    connect(&m_orders, &Dataset::afterScroll, this, [this] {
        if (m_paymentComanda && current() != m_paymentComanda) {
            m_paymentComanda.reset();
            emit paymentOutdated();
        }
    });
    // m_buttons is seeded below, so buttonsChanged fires only when one of the three flags actually
    // differs.
    connect(&m_orders, &Dataset::stateChanged, this, &ComandaDesk::updateButtons);
    connect(&m_orders, &Dataset::afterScroll, this, &ComandaDesk::updateButtons);
    connect(&m_orders, &Dataset::viewChanged, this, &ComandaDesk::updateButtons);
    m_buttons = buttons();
}

ComandaDesk::~ComandaDesk() = default;

std::optional<double> ComandaDesk::current() const {
    return m_shown->current();
}

bool ComandaDesk::showsAnother() const {
    // True when the cursor has a row but ShownOrder reports no chosen comanda, for example after
    // the chosen one left the filtered list.
    return m_shown->cursor().has_value() && !current();
}

bool ComandaDesk::requireComanda() {
    if (current())
        return true;
    m_hooks.tell(kNoOrderOpen);
    return false;
}

// Returns true only when work finishes. The three handled error kinds each go to a different hook;
// any other exception passes through.
bool ComandaDesk::run(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const ComandaClosedError& e) {
        closedElsewhere(e);
    } catch (const InputError& e) {
        m_hooks.tell(e.message());
    } catch (const data::DataError& e) {
        m_hooks.fail(e.message());
    }
    return false;
}

void ComandaDesk::closedElsewhere(const ComandaClosedError& error) {
    // Pending work for the closed comanda is dropped before the refresh rereads the filtered list,
    // so nothing typed for it gets written on a later step.
    m_entry->cancelLine();
    m_hooks.dropPizza();
    m_hooks.discardHeader();
    try {
        m_orders.refresh();
    } catch (const data::DataError&) {
        // the message below says what matters; the list is read again on the next move
    }
    m_entry->reset();
    m_hooks.tell(error.message() + QStringLiteral("\nEscolha a comanda (Pesquisa Mesa, F3) "
                                                  "ou abra uma nova (F5)."));
}

ComandaDesk::Header ComandaDesk::header() const {
    Header shown;
    shown.code = current();
    if (!shown.code)
        return shown;
    // The total is read as stored money and shown as its text, not as the raw field.
    shown.total = stored_money::read(m_orders, QStringLiteral("Total")).text();
    shown.table = m_orders.asString(QStringLiteral("Mesa"));
    shown.waiter = m_orders.asString(QStringLiteral("Entregador"));
    return shown;
}

ComandaDesk::Buttons ComandaDesk::buttons() const {
    const bool editing = m_orders.isEditing();
    const bool browsing = m_orders.state() == Dataset::State::Browse;
    // With the cursor in Browse over an empty list, open is true and navigate is false. In Insert
    // or Edit, only save is true.
    return {.open = browsing, .save = editing, .navigate = browsing && !m_orders.isEmpty()};
}

void ComandaDesk::updateButtons() {
    const Buttons now = buttons();
    if (now == m_buttons)
        return;
    m_buttons = now;
    emit buttonsChanged(now);
}

bool ComandaDesk::flushHeader() {
    return m_hooks.flushHeader();
}

// --- the header

bool ComandaDesk::newComanda(const QString& table) {
    if (!m_hooks.ask(kNewComandaQuestion))
        return false;
    // A header being typed is written first. If a value is refused, nothing is opened.
    if (m_orders.isEditing() && !flushHeader())
        return false;
    // A new comanda opened by mistake just before goes: nothing was typed in it.
    abandonMistake();
    if (!run([&] {
            // Opening inside choose makes the new comanda the one on screen.
            m_shown->choose([&] {
                m_newComanda = comanda_book::openComanda(m_orders, m_businessDate, Clock::time());
                if (!table.isEmpty()) {
                    m_orders.setValue(QStringLiteral("Mesa"), table);
                    // The table is posted so it is stored with the new comanda, then the header
                    // goes back into edit as newComanda promises.
                    m_orders.post();
                    m_orders.edit();
                }
            });
        }))
        return false;
    m_hooks.showHeader();
    return true;
}

bool ComandaDesk::abandonMistake() {
    // Only an unsaved comanda opened here, still on screen and with nothing typed, may be removed.
    if (!m_newComanda || m_newComanda != current() || m_orders.isModified())
        return false;
    bool removed = false;
    const bool done = run([&] { removed = comanda_book::abandonUntouched(m_orders); });
    // m_newComanda stays set when comanda_book did not remove the row, so a later call can try
    // again.
    if (removed)
        m_newComanda.reset();
    return done && removed;
}

bool ComandaDesk::saveComanda() {
    if (!flushHeader())
        return false;
    if (!run([&] { comanda_book::saveHeader(m_orders, m_businessDate, Clock::time()); }))
        return false;
    m_newComanda.reset(); // saved on purpose: kept even without items
    return true;
}

bool ComandaDesk::saveHeaderEdit() {
    // Nothing is being edited, so there is nothing to save and the caller may go on.
    if (!m_orders.isEditing())
        return true;
    if (!flushHeader())
        return false;
    // Nothing typed: nothing to write (the header is as stored).
    return run([&] {
        if (m_orders.isModified())
            m_orders.post();
        else
            m_orders.cancel();
    });
}

bool ComandaDesk::recalculate() {
    if (!flushHeader())
        return false;
    if (!current())
        return true; // nothing to recalculate
    return run([&] { comanda_book::recalculate(m_orders, m_settings.commissionPercent); });
}

void ComandaDesk::discountOrAdditionLeft() {
    // Recalculation runs only after the typed discount or addition has been stored.
    if (saveHeaderEdit())
        recalculate();
}

void ComandaDesk::writeHeader(const QString& field, const QString& value) {
    run([&] {
        // If the header is not in edit and the hook refuses to start one, the value is not
        // written.
        if (m_orders.isEditing() || m_hooks.editHeader())
            m_orders.setValue(field, value);
    });
}

void ComandaDesk::checkCommissionPercent() {
    // This matters only with a waiter set; any error the percentage check throws is reported
    // through run.
    if (current() && !m_orders.asString(QStringLiteral("Entregador")).isEmpty())
        run([&] { quantity_text::percentage(m_settings.commissionPercent); });
}

void ComandaDesk::toggleKitchenFlag() {
    run([&] { comanda_book::toggleKitchenFlag(m_items); });
}

// --- finding comandas

void ComandaDesk::move(Move move) {
    // Indexed by the Move enumerators in order: First 0, Prior 1, Next 2, Last 3.
    const std::array moves{&Dataset::first, &Dataset::prior, &Dataset::next, &Dataset::last};
    run([&] { m_shown->choose([&] { (m_orders.*moves.at(std::size_t(move)))(); }); });
}

bool ComandaDesk::showTable(const QString& table) {
    bool found = false;
    run([&] {
        m_shown->choose([&] {
            // findKey searches the index set here, so MesaKey is set again right before it.
            m_orders.setIndexName(QStringLiteral("MesaKey"));
            found = m_orders.findKey(table);
        });
    });
    return found;
}

void ComandaDesk::findTable(const QString& table) {
    if (showTable(table))
        recalculate();
    else
        m_hooks.tell(QStringLiteral("Nenhum lançamento para a mesa %1 !").arg(table));
}

void ComandaDesk::findNumber(const QString& typed) {
    // The comanda on screen is recalculated before leaving it, whatever the outcome; the result is
    // ignored.
    recalculate();
    bool isNumber = false;
    // "  12 " finds comanda 12. "12a" is not a number, so the cursor does not move and kNotFound
    // is told.
    const double code = typed.trimmed().toDouble(&isNumber);
    bool found = false;
    if (isNumber)
        run([&] {
            m_shown->choose([&] {
                found = m_orders.locate(QStringLiteral("Codigo"), code, Dataset::LocateMode::Exact);
            });
        });
    if (!found)
        m_hooks.tell(kNotFound);
}

void ComandaDesk::filterByName(const QString& text) {
    run([&] { m_shown->choose([&] { comanda_book::filterByName(m_orders, text); }); });
}

// --- closing and printing

std::optional<ComandaDesk::Due> ComandaDesk::payment() {
    // A refused header value or the absence of a comanda stops the payment before anything is
    // read.
    if (!flushHeader() || !requireComanda())
        return std::nullopt;
    // The total charged is the one of the items as stored now, which the
    // closing charges (or refuses, when it changes before "Confirma").
    if (!recalculate() || !current())
        return std::nullopt;
    // Remembered so the afterScroll handler can emit paymentOutdated when another comanda becomes
    // current.
    m_paymentComanda = current();
    return Due{stored_money::read(m_orders, QStringLiteral("Total")),
               m_orders.asString(QStringLiteral("ForPagamento")), *m_paymentComanda};
}

bool ComandaDesk::close(Money paid, const QString& means, Money shownTotal) {
    if (!flushHeader())
        return false;
    return run([&] {
        try {
            ComandaClosing(m_orders, m_settings.commissionPercent)
                .close(paid, means, m_businessDate, Clock::time(), shownTotal);
        } catch (const ComandaChangedError& e) {
            // The stored total is announced so the panel can show it, then the error is rethrown
            // so the step still fails.
            emit paymentTotalChanged(e.newTotal());
            throw;
        }
    });
}

std::optional<ComandaDesk::Receipt> ComandaDesk::receipt(const QString& companyName,
                                                         const pix::PixSettings& pix) {
    Receipt printout;
    if (!run([&] {
            // Both reads go through run, so a store error is reported and no receipt is returned.
            printout.model = readPrinterModel(m_orders.database());
            printout.receipt = CustomerReceipt::ofComanda(m_orders, m_items);
        }))
        return std::nullopt;
    CustomerReceipt& receipt = printout.receipt;
    receipt.companyName = companyName;
    receipt.message1 = m_settings.message1;
    receipt.message2 = m_settings.message2;
    receipt.printedAt = Clock::now();
    // The Pix charge uses the receipt's own total and code, as read from the stored comanda.
    receipt.pix = PixCharge::of(pix, Money::fromDouble(receipt.total), receipt.code);
    return printout;
}

std::optional<QString> ComandaDesk::receiptDocument() const {
    if (const std::optional<double> code = current())
        return QStringLiteral("comanda %1").arg(*code, 0, 'f', 0);
    return std::nullopt;
}

bool ComandaDesk::mayLeave() {
    // The result is ignored. A refused value leaves the header in edit, which the check below
    // catches.
    flushHeader();
    // A new comanda left as it was opened (a double click on a free table)
    // is not kept: nothing is stored and nothing is asked.
    if (abandonMistake())
        return true;
    if (m_orders.isEditing()) {
        m_hooks.tell(kUnsavedHeader);
        return false;
    }
    return true;
}

} // namespace velkora::service
