#pragma once

#include "delivery/delivery_settings.h"
#include "delivery/delivery_snapshot.h"
#include "delivery/phone_match.h"
#include "numbers/money.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace velkora::data {
class Database;
class Dataset;
} // namespace velkora::data

namespace velkora::delivery {

class PhoneNumber;

// The rules of the delivery window ("Terminal de Vendas") on its two
// cursors, without widgets: the open deliveries (filter
// stored_delivery::kOpenDeliveriesFilter, its current row the order on
// screen) and their item lines (a detail of it). Opening an order with the
// number shared with comandas, the telephone look-up, the sale recorded on
// the customer, the recalculation, the change, saving and cancelling.
// Amounts are Money; the store's doubles are read and written through
// service::stored_money.
//
// Between terminals: every write of an order's header or of its lines
// first locks the header and checks, in the write's own transaction, that
// the order is still an open delivery; an order another terminal confirmed
// or cancelled is never written again (DeliveryGoneError, nothing stored),
// so "Grava" can never reopen a confirmed order.
//
// The window answers the desk's questions and shows its messages through
// the hooks (the prompt seam in the program, a script in tests); a hook left
// empty answers No and shows nothing.
class DeliveryDesk : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // A Yes/No question; true for Yes.
        std::function<bool(const QString& question)> ask;
        // An information box.
        std::function<void(const QString& text)> tell;
        // The customer window, opened (modally) on a telephone number that
        // no customer has; nothing is copied when it closes.
        std::function<void(const QString& phone)> registerCustomer;
        // The pick list, when more than one customer has the number typed:
        // the index of the one chosen; none (or a hook left empty) copies
        // nothing.
        std::function<std::optional<qsizetype>(const QList<PhoneMatch>& matches)> chooseCustomer;
    };

    static const QString kNewOrderQuestion;   // "CONFIRMAÇÃO!\nDeseja abrir um novo pedido ?"
    static const QString kUnknownPhone;       // "Telefone não encontrado no cadastro !"
    static const QString kNoOrderForCustomer; // a customer found, but no order open
    static const QString kNoCustomerChosen;   // several customers, none chosen
    static const QString kCancelled;          // "O pedido foi cancelado !"
    static const QString kNoOrderToPrint;     // a printout without an order

    DeliveryDesk(data::Dataset& orders, data::Dataset& items, DeliverySettings settings,
                 Hooks hooks, QObject* parent = nullptr);
    ~DeliveryDesk() override;

    const DeliverySettings& settings() const { return m_settings; }
    data::Database& database() const;
    // True when an order is current (the list is not empty).
    bool hasOrder() const;
    double currentCode() const;

    // "Novo Pedido": asks, then appends an open delivery with the next free
    // order number (counted over every order, comandas included), the
    // business date and the time; it is stored at once and stays current
    // and in edit. Returns its number; none when the answer was No or the
    // header is already being edited (nothing happens then).
    std::optional<double> newOrder();

    // The telephone look-up (Enter in the telephone box, or leaving it).
    // The number is compared as PhoneNumber keys it, however it was typed
    // or kept ("(85) 99876-5432", "+55 85 9876-5432", "9876-5432" with
    // [DELIVERY] DDD 85 are one number): an open delivery by its Telefone,
    // the customers by the keys the database keeps (data::PhoneKeys).
    enum class PhoneOutcome {
        Nothing,          // an empty box
        OpenOrderShown,   // the number has an open delivery: it is now current
        CustomerCopied,   // the customer's data and delivery fee are in the order
        NotRegistered,    // told, and handed to the customer window
        NoOrderForCopy,   // a customer found, but no order was opened: told
        NoCustomerChosen, // several customers, none picked from the list: told
    };
    PhoneOutcome lookUpPhone(const QString& typed);

    // A product was found by its code for the current order: the header
    // being edited is saved, and the sale is recorded on the order's
    // customer (recordSaleOnCustomer). The window then empties the
    // telephone box.
    void productFound();
    // The order's customer (CodCli) takes the order's name, address,
    // reference, district, telephone (as Fone) and mobile, and today's
    // computer date as UltimaCompra, not the business date; the city is not
    // written back. An order without a customer, or whose customer is gone,
    // changes nothing. Returns whether a customer was written.
    bool recordSaleOnCustomer();

    // Total = delivery fee (Acrescimo) + the sum of the order's lines as
    // stored. From a saved header only Total changes; while the header is
    // being edited (a typed fee, say) Comissao is also set to Total ×
    // [ENTREGAS] COMISSAO ÷ 100, whether or not a deliverer is chosen.
    // The header is saved. Nothing happens without a current order. Throws
    // service::InputError, writing nothing, when the percentage is needed
    // and is not a number.
    struct Totals {
        numbers::Money itemSum;
        numbers::Money total;
        std::optional<double> commission; // set only when it was computed
    };
    std::optional<Totals> recalculate();

    // Leaving "Valor à ser Pago:" while the header is being edited: Troco =
    // Pago − Total (kept in the edit buffer, saved with the header).
    // Returns the change set; none when the header is not being edited.
    std::optional<numbers::Money> noteChange();

    // Paid by Pix: Pago = Total and Troco = 0, the header put into edit
    // (saved with it). Returns the amount; none without a current order.
    std::optional<numbers::Money> payByPix();

    // "Grava": a header being edited is saved with the business date, the
    // time, "PEDIDO" and "NAO"; the order buttons are free again.
    void saveHeader();

    // "Cancela" (no question): the header being edited is saved first.
    // An order with lines loses its lines (and its total becomes the fee
    // alone); an order without lines is deleted and "O pedido foi
    // cancelado !" is told. So an order with lines takes two presses.
    enum class CancelOutcome { Nothing, LinesRemoved, OrderRemoved };
    CancelOutcome cancel();

    // The current order as a value for the printouts, read from the
    // cursors; none (and kNoOrderToPrint told) without a current order.
    // For the receipt the order is recalculated first.
    std::optional<DeliverySnapshot> orderToPrint(bool recalculateFirst);

    // "Novo Pedido", "Ver Pedidos" and "Venda Balcão" are free except from
    // "Novo Pedido" until the order is saved, cancelled, or a look-up lands
    // on an open order.
    bool orderButtonsEnabled() const { return m_orderButtonsEnabled; }

signals:
    void orderButtonsChanged(bool enabled);

private:
    void setOrderButtonsEnabled(bool enabled);
    void guardWrites();
    std::optional<double> openDeliveryOf(const PhoneNumber& number) const;

    data::Dataset& m_orders;
    data::Dataset& m_items;
    DeliverySettings m_settings;
    Hooks m_hooks;
    bool m_orderButtonsEnabled = true;
};

} // namespace velkora::delivery
