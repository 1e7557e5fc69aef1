/*
 * Fills the cash tests' database through the program's SQL layer and reads CSV files back through
 * Python. exec is the single way rows get in: it binds values by position and turns any DataError
 * into a failed test instead of an exception. seedCashDay inserts the orders, then the employees,
 * then the item lines, and each order is set up so that a listing should either include it or
 * leave it out. readCsv runs Python's csv module in a child process and turns its JSON output into
 * rows of strings.
 */
#include "cash_fixture.h"

#include "data/data_error.h"
#include "data/sql_query.h"
#include "support/test_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTime>

namespace velkora::testing::cash {

void exec(data::Database& db, const QString& sql, const QVariantList& params) {
    try {
        data::SqlQuery q(db);
        q.setSql(sql);
        // Values are bound by index in list order, so the list must follow the order in which the
        // placeholders appear in the SQL, even though the placeholders are named.
        for (int i = 0; i < params.size(); ++i)
            q.setParam(i, params.at(i));
        q.exec();
    } catch (const data::DataError& e) {
        // QFAIL records the failure and returns from this helper only; the calling slot keeps
        // running afterwards.
        QFAIL(qPrintable(e.message() + QLatin1Char(' ') + e.detail()));
    }
}

namespace {

// One Order per pedidos row; its fields follow the column list of the insert below, and kind and
// closed are Latin-1 literals converted when they are bound.
struct Order {
    int code;
    const char* kind;
    const char* closed;
    QDate date;
    QTime time;
    QString name;
    double total;
    double paid;
    double change;
    QString payment;
    QString employee;
    // Every commission seeded here is a tenth of its total: 3.5 of 35, 1.2 of 12, 2.79 of 27.9.
    double commission;
};

// order is the code of the order the line belongs to, written to prodpedidos.codigo.
struct Item {
    int order;
    QString product;
    double quantity;
    double price;
    double total;
};

} // namespace

void seedCashDay(data::Database& db) {
    const QDate yesterday = kToday.addDays(-1);
    const QList<Order> orders = {
        // Today: a comanda of 50,00 and a delivery of 35,00 with 3,50 commission.
        {1, "BALCAO", "SIM", kToday, QTime(12, 10), QStringLiteral("MESA 007"), 50, 50, 0,
         QStringLiteral("DINHEIRO"), QStringLiteral("ANA"), 0},
        {2, "PEDIDO", "SIM", kToday, QTime(19, 30), QStringLiteral("BRUNO SOUZA"), 35, 50, 15,
         QStringLiteral("PIX"), QStringLiteral("BRUNO"), 3.5},
        // Opened under yesterday's business date and closed after midnight.
        {3, "BALCAO", "SIM", yesterday, QTime(23, 50), QStringLiteral("MESA 002"), 20, 20, 0,
         QStringLiteral("CARTÃO"), QStringLiteral("ANA"), 0},
        // Open: never listed.
        {4, "BALCAO", "NAO", kToday, QTime(13, 0), QStringLiteral("MESA 010"), 99, 0, 0, QString(),
         QStringLiteral("ANA"), 0},
        // December, the month before.
        {5, "PEDIDO", "SIM", QDate(2024, 12, 31), QTime(20, 0), QStringLiteral("CARLA"), 12, 12, 0,
         QStringLiteral("PIX"), QStringLiteral("BRUNO"), 1.2},
        {6, "BALCAO", "SIM", QDate(2024, 12, 1), QTime(11, 0), QStringLiteral("MESA 001"), 8, 10, 2,
         QStringLiteral("DINHEIRO"), QStringLiteral("ANA"), 0},
        // November.
        {7, "BALCAO", "SIM", QDate(2024, 11, 30), QTime(11, 0), QStringLiteral("MESA 001"), 40, 40,
         0, QStringLiteral("DINHEIRO"), QStringLiteral("ANA"), 0},
        // Quotes and a ";" in the name and the employee; no means of payment.
        {8, "PEDIDO", "SIM", QDate(2024, 10, 5), QTime(18, 0), QStringLiteral("PIZZA; \"DA CASA\""),
         27.9, 30, 2.1, QString(), QStringLiteral("D\"ÁVILA"), 2.79},
        {9, "BALCAO", "NAO", QDate(2024, 12, 15), QTime(21, 0), QStringLiteral("MESA 003"), 70, 0,
         0, QString(), QStringLiteral("ANA"), 0},
    };
    // The table column mesa is fixed to '001' in the SQL for every order, while the table's name
    // goes into nome.
    for (const Order& o : orders)
        exec(db,
             QStringLiteral("INSERT INTO pedidos (codigo, tipo, fechado, data, hora, nome, total, "
                            "pago, troco, forpagamento, entregador, comissao, mesa) VALUES "
                            "(:c, :t, :f, :d, :h, :n, :tot, :p, :tr, :fp, :e, :com, '001')"),
             {o.code, QString::fromLatin1(o.kind), QString::fromLatin1(o.closed), o.date, o.time,
              o.name, o.total, o.paid, o.change, o.payment, o.employee, o.commission});
    // The pre-increment numbers the employees 1 to 3 in list order: BRUNO 1, D"ÁVILA 2, ANA 3.
    // Nickname and name get the same text, decoded as UTF-8 for the accent.
    int code = 0;
    for (const char* nickname : {"BRUNO", "D\"ÁVILA", "ANA"})
        exec(db,
             QStringLiteral("INSERT INTO funcionarios (codigo, apelido, nome) VALUES (:c, :a, :n)"),
             {++code, QString::fromUtf8(nickname), QString::fromUtf8(nickname)});
    // Lines exist only for orders 1 to 4, and they add up to those orders' totals: 40+10=50,
    // 30+0+5=35, 20, and 99.
    const QList<Item> items = {
        {1, QStringLiteral("PIZZA CALABRESA"), 1, 40, 40},
        {1, QStringLiteral("REFRIGERANTE"), 2, 5, 10},
        {2, QStringLiteral("PIZZA CALABRESA"), 0.5, 30, 30},
        {2, QStringLiteral("PIZZA MUSSARELA"), 0.5, 0, 0},
        {2, QStringLiteral("REFRIGERANTE"), 1, 5, 5},
        {3, QStringLiteral("CERVEJA"), 2, 10, 20},
        {4, QStringLiteral("PIZZA PORTUGUESA"), 1, 99, 99},
    };
    for (const Item& i : items) {
        // A line takes the business date of its order, so only order 3's line falls on yesterday.
        const QDate date = i.order == 3 ? yesterday : kToday;
        exec(db,
             QStringLiteral("INSERT INTO prodpedidos (codigo, nomeproduto, quantidade, valor, "
                            "valortotal, data, imprime) VALUES (:c, :n, :q, :v, :t, :d, 'SIM')"),
             {i.order, i.product, i.quantity, i.price, i.total, date});
    }
}

QList<QStringList> readCsv(const QString& path) {
    // utf-8-sig drops the BOM that the CSV writer puts first, and newline='' lets the csv module
    // keep line breaks inside quoted cells.
    const QString script = QStringLiteral(
        "import csv, json, sys\n"
        "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
        "    print(json.dumps(list(csv.reader(f, delimiter=';')), ensure_ascii=False))\n");
    const QString out =
        programOutput(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    const QJsonDocument doc = QJsonDocument::fromJson(out.toUtf8());
    // Anything that is not a JSON array, such as a Python traceback, comes back as a single
    // one-cell row, so a failed comparison shows the reason.
    if (!doc.isArray())
        return {{out}};
    QList<QStringList> rows;
    for (const QJsonValue& row : doc.array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells.append(cell.toString());
        rows.append(cells);
    }
    return rows;
}

} // namespace velkora::testing::cash
