/*
 * Builds the delivery tests' data by running SQL text through exec, and opens the two cursors the
 * delivery window works with. Each add or set helper formats its arguments into one INSERT or
 * UPDATE with QString::arg, so the values go into the statement as text. openCursors returns an
 * orders cursor narrowed by the open-deliveries filter and an items cursor tied to it on Codigo.
 * number and count read single values back for checks.
 */
#pragma once

#include "delivery/stored_delivery.h"
#include "service/service_fixture.h"

#include <QString>
#include <memory>

// Seeds for the delivery tests, written straight in SQL (independent of the
// cursors under test): customers, open deliveries and their lines, products
// with stock.
namespace velkora::testing {

class DeliveryFixture : public ServiceFixture {
public:
    using ServiceFixture::ServiceFixture;

    void addCustomer(int code, const QString& name, const QString& phone, double fee,
                     const QString& city = QStringLiteral("FORTALEZA")) {
        // %1 takes code, then the three-string arg fills %2, %3 and %4 wherever they appear, so
        // the name also builds the address, reference and district, and %5 takes the fee; celular
        // is the phone with a leading 9, e.g. 3333 gives 93333.
        exec(QStringLiteral("INSERT INTO clientes (codigo, nome, fone, endereco, referencia, "
                            "bairro, cidade, celular, taxaentrega) VALUES (%1, '%2', '%3', "
                            "'RUA %2', 'REF %2', 'BAIRRO %2', '%4', '9%3', %5)")
                 .arg(code)
                 .arg(name, phone, city)
                 .arg(fee));
    }
    // closed goes into fechado; the default NAO is the value the tests use for an open delivery,
    // and SIM for an ended one. The date is always the same fixed day, and acrescimo is 0.
    void addDelivery(int code, const QString& name, const QString& phone, double total = 0,
                     const QString& closed = QStringLiteral("NAO")) {
        exec(QStringLiteral("INSERT INTO pedidos (codigo, tipo, fechado, nome, telefone, total, "
                            "acrescimo, data) VALUES (%1, 'PEDIDO', '%2', '%3', '%4', %5, 0, "
                            "'2026-12-17')")
                 .arg(code)
                 .arg(closed, name, phone)
                 .arg(total));
    }
    // order becomes the line's codigo, the key the items cursor matches to the delivery's Codigo;
    // the name comes from the product, e.g. product 4 gives PRODUTO 4. amount is stored as given,
    // not computed from quantity times value.
    void addLine(int order, int product, double quantity, double value, double amount) {
        exec(QStringLiteral("INSERT INTO prodpedidos (codigo, codproduto, nomeproduto, quantidade, "
                            "valor, valortotal) VALUES (%1, %2, 'PRODUTO %2', %3, %4, %5)")
                 .arg(order)
                 .arg(product)
                 .arg(quantity)
                 .arg(value)
                 .arg(amount));
    }
    // Only changes an existing produtos row, so a product not yet added gets no stock and nothing
    // fails; controlled=false writes FALSE to controlaestoque.
    void setStock(int product, double stock, bool controlled = true) {
        exec(QStringLiteral("UPDATE produtos SET estoque = %1, controlaestoque = %2 WHERE "
                            "codigo = %3")
                 .arg(stock)
                 .arg(controlled ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
                 .arg(product));
    }
    // The delivery window's two cursors: the open deliveries, and the
    // current one's lines as their detail.
    struct Cursors {
        // Declared before items, so as members are destroyed in reverse order items goes first;
        // items is handed a raw pointer to this cursor.
        std::unique_ptr<data::Dataset> orders;
        std::unique_ptr<data::Dataset> items;
    };
    // orders gets its filter and is opened, then items is tied to it by setMaster on Codigo and
    // opened, so items follows whichever delivery orders has current.
    Cursors openCursors() {
        Cursors c;
        c.orders = std::make_unique<data::Dataset>(QStringLiteral("pedidos.db"), db());
        c.orders->setFilter(delivery::stored_delivery::kOpenDeliveriesFilter);
        c.orders->setFiltered(true);
        c.orders->open();
        c.items = std::make_unique<data::Dataset>(QStringLiteral("prodpedidos.DB"), db());
        c.items->setIndexName(QStringLiteral("CodigoKey"));
        c.items->setMaster(c.orders.get(), QStringLiteral("Codigo"), QStringLiteral("Codigo"));
        c.items->open();
        return c;
    }
    // Reads one value from a query for checks, as a double or an int.
    double number(const QString& sql) { return value(sql).toDouble(); }
    int count(const QString& sql) { return value(sql).toInt(); }
};

} // namespace velkora::testing
