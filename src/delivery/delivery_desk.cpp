/*
 * Runs the delivery window's work on two cursors, the orders and their lines. It opens a new
 * order, finds an open order or a customer by telephone, and copies the customer into the order
 * header and back into the register. It also works out totals and change, records Pix payment,
 * saves the header, cancels, and takes the snapshot to print. Questions and messages go through
 * hooks, so the logic needs no widgets. Write rules lock the order on every write except a new
 * order's insert, and changes to a whole order run in one write transaction.
 */
#include "delivery/delivery_desk.h"

#include "base/clock.h"
#include "data/database.h"
#include "data/dataset.h"
#include "data/phone_keys.h"
#include "data/sql_query.h"
#include "delivery/phone_number.h"
#include "delivery/stored_delivery.h"
#include "service/quantity_text.h"
#include "service/stored_comanda.h"
#include "service/stored_money.h"

namespace velkora::delivery {

using data::Dataset;
using numbers::Money;
namespace stored_money = service::stored_money;

const QString DeliveryDesk::kNewOrderQuestion =
    QStringLiteral("CONFIRMAÇÃO!\nDeseja abrir um novo pedido ?");
const QString DeliveryDesk::kUnknownPhone = QStringLiteral("Telefone não encontrado no cadastro !");
const QString DeliveryDesk::kNoOrderForCustomer =
    QStringLiteral("Nenhum pedido está aberto: os dados do cliente não foram copiados. "
                   "Abra um novo pedido e consulte o telefone outra vez.");
const QString DeliveryDesk::kNoCustomerChosen =
    QStringLiteral("Mais de um cliente tem este telefone e nenhum foi escolhido: os dados do "
                   "cliente não foram copiados.");
const QString DeliveryDesk::kCancelled = QStringLiteral("O pedido foi cancelado !");
const QString DeliveryDesk::kNoOrderToPrint =
    QStringLiteral("Nenhum pedido selecionado: nada foi impresso.");

namespace {

// The header fields copied from the customer register into a new order,
// as (order field, customer field).
const QList<QPair<QString, QString>> kCustomerFields{
    {QStringLiteral("Nome"), QStringLiteral("Nome")},
    {QStringLiteral("Endereco"), QStringLiteral("Endereco")},
    {QStringLiteral("Referencia"), QStringLiteral("Referencia")},
    {QStringLiteral("Bairro"), QStringLiteral("Bairro")},
    {QStringLiteral("Telefone"), QStringLiteral("Fone")},
    {QStringLiteral("Celular"), QStringLiteral("Celular")}};

// The customers whose kept telephone key is the number's, by code.
void openCustomersOf(data::SqlQuery& q, const PhoneNumber& number, const QString& localArea) {
    const std::optional<QStringList> areas = number.matchingAreas(localArea);
    q.setSql(QStringLiteral("SELECT c.Codigo, c.Nome, c.Endereco, c.Referencia, c.Bairro, "
                            "c.Cidade, c.Fone, c.Celular, c.TaxaEntrega FROM %1 k JOIN clientes c "
                            "ON c.rid = k.rid WHERE k.sub = :sub%2 ORDER BY c.Codigo, c.rid")
                 .arg(data::PhoneKeys::kTable,
                      areas ? QStringLiteral(" AND k.ddd IN (:area, :other)") : QString()));
    q.setParam(0, number.subscriber());
    if (areas) {
        q.setParam(1, areas->constFirst());
        q.setParam(2, areas->constLast());
    }
    q.open();
}

} // namespace

DeliveryDesk::DeliveryDesk(Dataset& orders, Dataset& items, DeliverySettings settings, Hooks hooks,
                           QObject* parent)
    : QObject(parent), m_orders(orders), m_items(items), m_settings(std::move(settings)),
      m_hooks(std::move(hooks)) {
    // A hook left out answers No and shows nothing.
    if (!m_hooks.ask)
        m_hooks.ask = [](const QString&) { return false; };
    if (!m_hooks.tell)
        m_hooks.tell = [](const QString&) {};
    if (!m_hooks.registerCustomer)
        m_hooks.registerCustomer = [](const QString&) {};
    // A missing chooser gives nullopt, which lookUpPhone treats as no customer chosen.
    if (!m_hooks.chooseCustomer)
        m_hooks.chooseCustomer = [](const QList<PhoneMatch>&) { return std::nullopt; };
    guardWrites();
}

DeliveryDesk::~DeliveryDesk() = default;

void DeliveryDesk::guardWrites() {
    // A new order is numbered and written in a transaction of its own,
    // without the rule; every later write of it checks it is still open.
    m_orders.setWriteRule(*this, {[this](Dataset::WriteKind kind) {
                                      if (kind != Dataset::WriteKind::Insert)
                                          stored_delivery::lockOpen(
                                              m_orders.database(),
                                              m_orders.asDouble(QStringLiteral("Codigo")));
                                  },
                                  {}});
    // Every write of a line, inserts included, locks the order named in the line's Codigo. A line
    // therefore cannot be written to an order that lockOpen refuses.
    m_items.setWriteRule(*this,
                         {[this](Dataset::WriteKind) {
                              stored_delivery::lockOpen(m_items.database(),
                                                        m_items.asDouble(QStringLiteral("Codigo")));
                          },
                          {}});
}

data::Database& DeliveryDesk::database() const {
    return m_orders.database();
}

bool DeliveryDesk::hasOrder() const {
    // True while a row is current, and also while a new row is being inserted into an otherwise
    // empty cursor.
    return m_orders.isActive() &&
           (!m_orders.isEmpty() || m_orders.state() == Dataset::State::Insert);
}

double DeliveryDesk::currentCode() const {
    // 0 stands for no order.
    return hasOrder() ? m_orders.asDouble(QStringLiteral("Codigo")) : 0;
}

void DeliveryDesk::setOrderButtonsEnabled(bool enabled) {
    // Emits only when the state changes, so listeners see each switch once.
    if (m_orderButtonsEnabled == enabled)
        return;
    m_orderButtonsEnabled = enabled;
    emit orderButtonsChanged(enabled);
}

std::optional<double> DeliveryDesk::newOrder() {
    if (!m_hooks.ask(kNewOrderQuestion))
        return std::nullopt;
    // An order already in edit is never replaced, and the call then returns nullopt. Data takes
    // the business date from the settings; Hora takes the clock's time.
    if (m_orders.isEditing())
        return std::nullopt;
    const QDateTime now = Clock::now();
    m_orders.append();
    m_orders.setValue(QStringLiteral("Data"), m_settings.order.businessDate());
    m_orders.setValue(QStringLiteral("Hora"), now.time());
    m_orders.setValue(QStringLiteral("Tipo"), stored_delivery::kDeliveryType);
    m_orders.setValue(QStringLiteral("Fechado"), QStringLiteral("NAO"));
    double code = 0;
    try {
        code = m_orders.postWithNewCode();
    } catch (...) {
        // If numbering fails, the appended row is dropped so the cursor is not left in insert, and
        // then the error goes on.
        if (m_orders.isEditing())
            m_orders.cancel();
        throw;
    }
    // If the current row's code is not the one returned, the cursor is moved to the new order by
    // its code.
    if (m_orders.asDouble(QStringLiteral("Codigo")) != code)
        m_orders.locate(QStringLiteral("Codigo"), code, Dataset::LocateMode::Exact);
    // The new order is left in edit so the header can be filled, and the order buttons stay off
    // until saveHeader.
    m_orders.edit();
    setOrderButtonsEnabled(false);
    return code;
}

std::optional<double> DeliveryDesk::openDeliveryOf(const PhoneNumber& number) const {
    // The open deliveries are few (the index on Fechado and Tipo finds
    // them); their telephones are compared as keys, in order of number.
    data::SqlQuery q(m_orders.database());
    q.setSql(QStringLiteral("SELECT Codigo, Telefone FROM pedidos WHERE Fechado = 'NAO' AND "
                            "Tipo = 'PEDIDO' ORDER BY Codigo"));
    q.open();
    // Each stored Telefone is parsed and compared with sameCaller using the local area code. The
    // scan stops at the lowest-numbered open delivery that matches.
    for (; !q.eof(); q.next())
        if (number.sameCaller(PhoneNumber::fromText(q.asString(QStringLiteral("Telefone"))),
                              m_settings.areaCode))
            return q.asDouble(QStringLiteral("Codigo"));
    return std::nullopt;
}

DeliveryDesk::PhoneOutcome DeliveryDesk::lookUpPhone(const QString& typed) {
    if (typed.trimmed().isEmpty())
        return PhoneOutcome::Nothing;
    const PhoneNumber number = PhoneNumber::fromText(typed, m_settings.areaCode);
    // An open delivery for this caller takes precedence. Any unsaved edit is dropped, and if the
    // cursor's rows do not hold the order yet, it refreshes once and locates again.
    if (const std::optional<double> open = openDeliveryOf(number)) {
        if (m_orders.isEditing())
            m_orders.cancel();
        if (!m_orders.locate(QStringLiteral("Codigo"), *open, Dataset::LocateMode::Exact)) {
            m_orders.refresh();
            m_orders.locate(QStringLiteral("Codigo"), *open, Dataset::LocateMode::Exact);
        }
        setOrderButtonsEnabled(true);
        return PhoneOutcome::OpenOrderShown;
    }
    // Otherwise a new order is started unless one is already in edit. The user may decline, which
    // leaves no edit.
    if (!m_orders.isEditing())
        newOrder();

    data::SqlQuery customer(m_orders.database());
    openCustomersOf(customer, number, m_settings.areaCode);
    // The register is checked before the edit, so an unknown telephone is offered for registration
    // even when no order was opened.
    if (number.isEmpty() || customer.isEmpty()) {
        m_hooks.tell(kUnknownPhone);
        m_hooks.registerCustomer(typed);
        return PhoneOutcome::NotRegistered;
    }
    // The new order was declined: the customer was found, but there is no order to copy the data
    // into.
    if (!m_orders.isEditing()) {
        m_hooks.tell(kNoOrderForCustomer);
        return PhoneOutcome::NoOrderForCopy;
    }
    if (customer.rowCount() > 1) {
        QList<PhoneMatch> matches;
        for (; !customer.eof(); customer.next())
            matches.append({customer.asDouble(QStringLiteral("Codigo")),
                            customer.asString(QStringLiteral("Nome")),
                            customer.asString(QStringLiteral("Fone")),
                            customer.asString(QStringLiteral("Endereco"))});
        const std::optional<qsizetype> chosen = m_hooks.chooseCustomer(matches);
        // The chooser's index is range-checked. The query is then walked from its first row to
        // that row, so the index refers to the same order in which matches was built.
        if (!chosen || *chosen < 0 || *chosen >= matches.size()) {
            m_hooks.tell(kNoCustomerChosen);
            return PhoneOutcome::NoCustomerChosen;
        }
        customer.first();
        for (qsizetype i = 0; i < *chosen; ++i)
            customer.next();
    }
    // The code, the shared fields, the city, and the customer's delivery fee as Acrescimo are
    // copied. Cidade is copied only in this direction, because kCustomerFields is also used to
    // write back to the register.
    m_orders.setValue(QStringLiteral("CodCli"), customer.asDouble(QStringLiteral("Codigo")));
    for (const auto& [orderField, customerField] : kCustomerFields)
        m_orders.setValue(orderField, customer.asString(customerField));
    m_orders.setValue(QStringLiteral("Cidade"), customer.asString(QStringLiteral("Cidade")));
    stored_money::write(m_orders, QStringLiteral("Acrescimo"),
                        stored_money::read(customer, QStringLiteral("TaxaEntrega")));
    return PhoneOutcome::CustomerCopied;
}

void DeliveryDesk::productFound() {
    // A pending header edit is saved first, so the order is no longer in insert and
    // recordSaleOnCustomer can act on it.
    if (m_orders.isEditing())
        m_orders.post();
    recordSaleOnCustomer();
}

bool DeliveryDesk::recordSaleOnCustomer() {
    // Only a saved order with a customer code updates the register. An order still in insert, a
    // code of 0, or a code not found in the register gives false.
    if (!hasOrder() || m_orders.state() == Dataset::State::Insert)
        return false;
    const double customerCode = m_orders.asDouble(QStringLiteral("CodCli"));
    if (customerCode == 0)
        return false;
    Dataset customers(QStringLiteral("clientes"), m_orders.database());
    customers.open();
    if (!customers.findKey(customerCode))
        return false;
    customers.edit();
    // The order's name, address, district and telephones overwrite the register's, and
    // UltimaCompra becomes today.
    for (const auto& [orderField, customerField] : kCustomerFields)
        customers.setValue(customerField, m_orders.asString(orderField));
    customers.setValue(QStringLiteral("UltimaCompra"), Clock::today());
    customers.post();
    return true;
}

// Total is Acrescimo plus the sum of the stored lines. For example, a fee of 5.00 and lines of
// 32.50 give 37.50, and with a commission of 10 the commission is 3.75. The commission is written
// only when the order was already in edit.
std::optional<DeliveryDesk::Totals> DeliveryDesk::recalculate() {
    if (!hasOrder())
        return std::nullopt;
    const bool wasEditing = m_orders.isEditing();
    // A percentage that is no number is told before anything is written.
    const double percent =
        wasEditing ? service::quantity_text::percentage(m_settings.order.commissionPercent) : 0;
    data::Database& db = m_orders.database();
    Totals t;
    try {
        // In one transaction, the saved order is locked, summed from the lines held in the
        // database, written and posted. A row still in insert has nothing saved to lock.
        db.writeTransaction([&] {
            const double code = m_orders.asDouble(QStringLiteral("Codigo"));
            if (m_orders.state() != Dataset::State::Insert)
                stored_delivery::lockOpen(db, code);
            if (!m_orders.isEditing())
                m_orders.edit();
            t.itemSum = service::stored_comanda::itemSum(service::stored_comanda::lines(db, code));
            t.total = stored_money::read(m_orders, QStringLiteral("Acrescimo")) + t.itemSum;
            stored_money::write(m_orders, QStringLiteral("Total"), t.total);
            if (wasEditing) {
                t.commission = t.total.toDouble() * percent / 100;
                m_orders.setValue(QStringLiteral("Comissao"), *t.commission);
            }
            m_orders.post();
        });
    } catch (...) {
        // A failure cancels only an edit this call began; an edit that was already open stays as
        // it was.
        if (!wasEditing && m_orders.isEditing())
            m_orders.cancel();
        throw;
    }
    return t;
}

std::optional<Money> DeliveryDesk::noteChange() {
    if (!m_orders.isEditing())
        return std::nullopt;
    // Troco is Pago minus Total. For example, 50.00 paid on 37.50 gives 12.50, and an underpayment
    // gives a negative value. This works only while the header is in edit.
    const Money change = stored_money::read(m_orders, QStringLiteral("Pago")) -
                         stored_money::read(m_orders, QStringLiteral("Total"));
    stored_money::write(m_orders, QStringLiteral("Troco"), change);
    return change;
}

std::optional<Money> DeliveryDesk::payByPix() {
    if (!hasOrder())
        return std::nullopt;
    if (!m_orders.isEditing())
        m_orders.edit();
    // Pix pays the exact total: Pago becomes Total and Troco becomes zero. The header stays in
    // edit, waiting to be saved.
    const Money total = stored_money::read(m_orders, QStringLiteral("Total"));
    stored_money::write(m_orders, QStringLiteral("Pago"), total);
    stored_money::write(m_orders, QStringLiteral("Troco"), Money());
    return total;
}

void DeliveryDesk::saveHeader() {
    // Stamps the header again with the business date and the current time before posting, then
    // refreshes. The buttons come back on whether or not anything was saved.
    if (m_orders.isEditing()) {
        m_orders.setValue(QStringLiteral("Data"), m_settings.order.businessDate());
        m_orders.setValue(QStringLiteral("Hora"), Clock::time());
        m_orders.setValue(QStringLiteral("Tipo"), stored_delivery::kDeliveryType);
        m_orders.setValue(QStringLiteral("Fechado"), QStringLiteral("NAO"));
        m_orders.post();
        m_orders.refresh();
    }
    setOrderButtonsEnabled(true);
}

// Cancels in two steps: an order with lines loses its lines, and a later cancel on the empty order
// removes it. The header is posted first, so both steps run on saved data within one transaction.
DeliveryDesk::CancelOutcome DeliveryDesk::cancel() {
    if (!hasOrder())
        return CancelOutcome::Nothing;
    if (m_items.isEditing())
        m_items.cancel(); // a line still being entered goes with the others
    if (m_orders.isEditing())
        m_orders.post();
    // Checked again after the post: with no row there is nothing to cancel.
    if (m_orders.isEmpty())
        return CancelOutcome::Nothing;
    data::Database& db = m_orders.database();
    const double code = m_orders.asDouble(QStringLiteral("Codigo"));
    CancelOutcome outcome = CancelOutcome::Nothing;
    try {
        db.writeTransaction([&] {
            stored_delivery::lockOpen(db, code);
            if (!service::stored_comanda::lines(db, code).isEmpty()) {
                // The lines go and the total follows them, as after any
                // line removed: the order keeps only its delivery fee.
                m_items.refresh();
                // The lines are removed through the cursor, so each removal goes through the line
                // write rule.
                while (!m_items.isEmpty())
                    m_items.remove();
                m_orders.edit();
                stored_money::write(m_orders, QStringLiteral("Total"),
                                    stored_money::read(m_orders, QStringLiteral("Acrescimo")));
                m_orders.post();
                outcome = CancelOutcome::LinesRemoved;
            } else {
                m_orders.remove();
                outcome = CancelOutcome::OrderRemoved;
            }
        });
    } catch (...) {
        if (m_orders.isEditing())
            m_orders.cancel();
        throw;
    }
    // Only a removed order refreshes the cursor, turns the buttons on and tells the user; removing
    // lines says nothing.
    if (outcome == CancelOutcome::OrderRemoved) {
        m_orders.refresh();
        setOrderButtonsEnabled(true);
        m_hooks.tell(kCancelled);
    }
    return outcome;
}

std::optional<DeliverySnapshot> DeliveryDesk::orderToPrint(bool recalculateFirst) {
    if (!hasOrder()) {
        m_hooks.tell(kNoOrderToPrint);
        return std::nullopt;
    }
    // The totals are written before the snapshot is taken from both cursors, and a recalculate
    // that throws stops the print.
    if (recalculateFirst)
        recalculate();
    return DeliverySnapshot::ofCursors(m_orders, m_items);
}

} // namespace velkora::delivery
