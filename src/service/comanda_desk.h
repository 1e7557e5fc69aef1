#pragma once

#include "numbers/money.h"
#include "pix/pix_settings.h"
#include "printing/printer_model.h"
#include "service/customer_receipt.h"
#include "service/service_settings.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace velkora::data {
class Dataset;
}

namespace velkora::service {

class ComandaClosedError;
class ItemEntryController;
class ShownOrder;

// The rules of the comanda window on its cursors, without widgets: the
// open comandas (comanda_book::kOpenComandasFilter; the row the user chose
// is the comanda on screen, see ShownOrder), their items (a detail of it)
// and the products. Opening a comanda, saving its header, the recalculation,
// the table and waiter chosen, finding comandas, the hand-off to the
// closing, leaving, and what the window shows of the header and its
// buttons. Every write goes through ComandaGuard; the item entry is an
// ItemEntryController hosted here.
//
// The window answers the questions, shows the messages and keeps its
// header controls through the hooks (the prompt seam and a BindingSet in the
// program, a script in tests); a question left without a hook answers No, a
// message without one is not shown, and without header hooks the header is
// the cursor's own edit buffer.
class ComandaDesk : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<bool(const QString& question)> ask;  // "Nova Comanda"
        std::function<bool(const QString& question)> warn; // removing an item line
        std::function<void(const QString& text)> tell;     // an information box
        std::function<void(const QString& text)> fail;     // a store error box
        // The header controls: write what is typed into the cursor (false
        // when a typed value was refused, said near it), put the header in
        // edit (false when refused, said), drop what is typed with the
        // edit, and show the cursor's values again.
        std::function<bool()> flushHeader;
        std::function<bool()> editHeader;
        std::function<void()> discardHeader;
        std::function<void()> showHeader;
        // The pizza assembly over the item grid: start it on a fraction,
        // whether one is under way, drop one under way.
        std::function<void(const QString& fraction)> startPizza;
        std::function<bool()> assemblingPizza;
        std::function<void()> dropPizza;
    };

    static const QString kNewComandaQuestion; // "CONFIRMAÇÃO!\nDeseja abrir uma nova comanda ?"
    static const QString kClosed;             // "Comanda Fechada com sucesso!"
    static const QString kUnsavedHeader;      // leaving with the header being edited
    static const QString kNotFound;           // a number searched that no open comanda has

    // The cursors of an order window over the comandas, owned by owner and
    // open: the open comandas in table order (MesaKey), their items as its
    // detail, and the products.
    struct Cursors {
        data::Dataset* orders = nullptr;
        data::Dataset* items = nullptr;
        data::Dataset* products = nullptr;
    };
    static Cursors openCursors(QObject* owner);

    ComandaDesk(data::Dataset& orders, data::Dataset& items, data::Dataset& products,
                ServiceSettings settings, Hooks hooks, QObject* parent = nullptr);
    ~ComandaDesk() override;

    const ServiceSettings& settings() const { return m_settings; }
    const QDate& businessDate() const { return m_businessDate; }
    ShownOrder& shown() const { return *m_shown; }
    ItemEntryController& itemEntry() const { return *m_entry; }

    // The comanda on screen; none when nothing was chosen or the cursor
    // moved by itself to another (closed elsewhere).
    std::optional<double> current() const;
    // The cursor stands on a comanda other than the one chosen: the window
    // shows none of it (neither its items nor its amounts to type over).
    bool showsAnother() const;
    // Tells kNoOrderOpen and returns false when no comanda is on screen.
    bool requireComanda();
    // Runs a step that may throw: a comanda closed at another terminal
    // drops what was pending for it (the line, the pizza, the header typed)
    // and says so; an input error is told, a store error failed; false then.
    bool run(const std::function<void()>& work);

    // What the window shows of the header: the total as money text, the
    // table and the waiter; all empty without a comanda on screen.
    struct Header {
        std::optional<double> code;
        QString total;
        QString table;
        QString waiter;
    };
    Header header() const;

    // Which of the window's buttons are free: "Nova Comanda" and "Imprime"
    // while the header is not being edited, "Grava" while it is, the
    // navigator while it is not and there is a comanda to move over.
    struct Buttons {
        bool open = false;
        bool save = false;
        bool navigate = false;
        bool operator==(const Buttons&) const = default;
    };
    Buttons buttons() const;

    // "Nova Comanda (F5)": asks, saves a header being typed, drops a new
    // comanda opened just before and left untouched, then opens one (with
    // table, when given, saved with it) that stays on screen in edit.
    // False when the answer was No or nothing was opened.
    bool newComanda(const QString& table = QString());
    // "Grava Comanda": the header typed is saved; a new comanda saved this
    // way is kept even without items.
    bool saveComanda();
    // Saves a header being edited, or drops an edit in which nothing changed.
    bool saveHeaderEdit();
    // Recomputes and stores the total of the comanda on screen; false when
    // it could not be saved (said); true without a comanda.
    bool recalculate();
    // Leaving "DESCONTO" or "ACRÉSCIMO": the header is saved and recalculated.
    void discountOrAdditionLeft();
    // The table or waiter chosen in the header (Mesa, Entregador): written
    // into the header, put in edit.
    void writeHeader(const QString& field, const QString& value);
    // Switches the kitchen flag of the current item line.
    void toggleKitchenFlag();

    // The navigator: moves over the open comandas; the one reached is shown.
    enum class Move { First, Prior, Next, Last };
    void move(Move move);
    // The comanda of table ("007") is shown; false when the table has none.
    bool showTable(const QString& table);
    // "Pesquisa Mesa": shows the table's comanda and recalculates it, or
    // tells there is none.
    void findTable(const QString& table);
    // F3 with the number typed: recalculates the comanda on screen, then
    // shows the open comanda of that number or tells kNotFound.
    void findNumber(const QString& typed);
    // The name search: the open comandas whose customer begins with text.
    void filterByName(const QString& text);

    // What "Fecha Comanda (F6)" charges: the comanda on screen recalculated
    // as stored now, with its means of payment. None (said) without one.
    struct Due {
        numbers::Money total;
        QString means;
        double comanda = 0;
    };
    std::optional<Due> payment();
    // "Confirma" in the payment panel: closes the comanda, as long as its
    // total is still the one shown (else paymentTotalChanged, refused).
    bool close(numbers::Money paid, const QString& means, numbers::Money shownTotal);

    // The customer receipt of the comanda on screen, read now, and the
    // receipt printer's model; none (said) when it could not be read.
    struct Receipt {
        CustomerReceipt receipt;
        printing::PrinterModel model = printing::PrinterModel::Other;
    };
    std::optional<Receipt> receipt(const QString& companyName, const pix::PixSettings& pix);
    // What a receipt of the comanda on screen is known by while it prints,
    // across windows; none without a comanda.
    std::optional<QString> receiptDocument() const;

    // Whether the window may close: a new comanda left as it was opened is
    // removed without a word; a header still being edited is told and
    // keeps the window open.
    bool mayLeave();

signals:
    // The comanda on screen changed (chosen, or the cursor moved by itself).
    void shownChanged();
    // The header's values changed (see header()).
    void headerChanged();
    void buttonsChanged(ComandaDesk::Buttons buttons);
    // The comanda the payment was opened for is no longer on screen.
    void paymentOutdated();
    // The closing was refused because the total changed meanwhile.
    void paymentTotalChanged(numbers::Money total);

private:
    bool flushHeader();
    bool abandonMistake();
    void checkCommissionPercent();
    void closedElsewhere(const ComandaClosedError& error);
    void updateButtons();

    data::Dataset& m_orders;
    data::Dataset& m_items;
    ServiceSettings m_settings;
    QDate m_businessDate;
    Hooks m_hooks;
    ShownOrder* m_shown = nullptr;
    ItemEntryController* m_entry = nullptr;
    std::optional<double> m_newComanda; // opened here and not saved by "Grava Comanda"
    std::optional<double> m_paymentComanda;
    Buttons m_buttons;
};

} // namespace velkora::service
