// Speed of the register windows over an SQLite database of 32,767 customers
// (the most the register holds: the customer code is a 16-bit number)
// and 5,000 products (with 20 groups and 200 suppliers), on the offscreen
// platform. Prints the median of:
//   - opening each register window (created, its tables opened, shown);
//   - a "Consulta" look-up of a customer by the beginning of the name;
//   - the "Consulta" list: opening it on every customer, narrowing it by a
//     typed beginning, and scrolling it to its last line (all names read),
//     for the customers and for 100,000 products;
//   - "Pesquisar" in the product query, by supplier and group.
//
//   bench_registers [--runs N]

#include "bench_support.h"
#include "data/database.h"
#include "data/dataset.h"
#include "registers/customers_window.h"
#include "registers/employees_window.h"
#include "registers/groups_window.h"
#include "registers/lookup_list_dialog.h"
#include "registers/product_query_window.h"
#include "registers/products_window.h"
#include "registers/record_lookup.h"
#include "registers/suppliers_window.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>

using namespace velkora;

namespace {

using bench::exec;

constexpr int kCustomers = 32767;
constexpr int kProducts = 5000;
constexpr int kManyProducts = 100000; // for the look-up list, in a second database
constexpr int kGroups = 20;
constexpr int kSuppliers = 200;

// Twenty names, several of them accented, picked by i % 20, so look-ups and lists see non-ASCII
// text.
const QStringList kNames{"ANA",   "ÁLVARO", "BEATRIZ", "CARLOS", "ÉRICA",  "FÁBIO",   "GABRIELA",
                         "HUGO",  "ÍRIS",   "JOÃO",    "LUCAS",  "MARIA",  "NATÁLIA", "OTÁVIO",
                         "PAULO", "RAFAEL", "SÉRGIO",  "TÂNIA",  "ÚRSULA", "VÍTOR"};

void seed(data::Database& db) {
    db.writeTransaction([&] {
        QSqlQuery c(db.sql());
        c.prepare(QStringLiteral("INSERT INTO clientes (codigo, nome, fone, endereco, bairro) "
                                 "VALUES (?, ?, ?, 'RUA DAS FLORES 100', 'CENTRO')"));
        for (int i = 1; i <= kCustomers; ++i) {
            c.addBindValue(i);
            // The code is zero-padded to five digits. For example, i = 10011 gives "MARIA 10011 DA
            // SILVA", which the prefix "MARIA 1" later matches.
            c.addBindValue(QStringLiteral("%1 %2 DA SILVA")
                               .arg(kNames.at(i % kNames.size()))
                               .arg(i, 5, 10, QLatin1Char('0')));
            // A phone of "3" and seven padded digits, e.g. i = 42 gives "30000042".
            c.addBindValue(QStringLiteral("3%1").arg(i, 7, 10, QLatin1Char('0')));
            exec(c);
        }
        QSqlQuery g(db.sql());
        g.prepare(QStringLiteral("INSERT INTO grupos (codigo, grupo) VALUES (?, ?)"));
        for (int i = 1; i <= kGroups; ++i) {
            g.addBindValue(i);
            g.addBindValue(QStringLiteral("GRUPO %1").arg(i));
            exec(g);
        }
        QSqlQuery s(db.sql());
        s.prepare(QStringLiteral("INSERT INTO fornecedores (codigo, razaosocial) VALUES (?, ?)"));
        for (int i = 1; i <= kSuppliers; ++i) {
            s.addBindValue(i);
            s.addBindValue(QStringLiteral("FORNECEDOR %1 LTDA").arg(i));
            exec(s);
        }
        QSqlQuery p(db.sql());
        p.prepare(QStringLiteral("INSERT INTO produtos (codigo, produto, grupo, fornecedor, custo, "
                                 "margem, venda, estoque) VALUES (?, ?, ?, ?, 10, 50, 15, 100)"));
        for (int i = 1; i <= kProducts; ++i) {
            p.addBindValue(i);
            p.addBindValue(
                QStringLiteral("%1 PRODUTO %2").arg(kNames.at(i % kNames.size())).arg(i));
            // Groups cycle over 1..20 and suppliers over 1..200: i = 1 gives group 2 and supplier
            // 2, and i = 20 gives group 1.
            p.addBindValue(1 + i % kGroups);
            p.addBindValue(1 + i % kSuppliers);
            exec(p);
        }
    });
}

// Returns the upper middle value when the count is even. It needs runs >= 1, which main guarantees
// by clamping.
double medianMs(int runs, const std::function<void()>& step) {
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        step();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char* what, double ms, double target) {
    std::printf("%-46s %8.3f ms  (target <= %.0f ms)\n", what, ms, target);
}

// The "Consulta" list of a window: opened on every row, narrowed by typing,
// and walked to its end as the user scrolling down would make it read.
void benchLookupList(registers::RegisterWindow& window, const char* what, int runs,
                     const QString& typed) {
    // Assumes the window has a record lookup; the same name source feeds every dialog below.
    registers::RecordLookup& lookup = *window.recordLookup();
    const registers::RecordLookupForm& form = window.form().lookup;
    const QString name = QString::fromLatin1(what);
    report(qPrintable(QStringLiteral("list: open, first screen (%1)").arg(name)),
           medianMs(runs,
                    [&] {
                        // A fresh dialog each run, destroyed when the lambda returns, so each time
                        // covers creating it, showing it and one round of events.
                        registers::LookupListDialog d(form, lookup.names(), QString());
                        d.show();
                        QApplication::processEvents();
                    }),
           20);
    registers::LookupListDialog d(form, lookup.names(), QString());
    d.show();
    QApplication::processEvents();
    int next = 0;
    report(qPrintable(QStringLiteral("list: narrowed by a typed letter (%1)").arg(name)),
           medianMs(runs * 5,
                    [&] {
                        // The typed length cycles from 1 to the whole text: for "MARIA 1" (7
                        // characters) the runs type "M", "MA", … "MARIA 1", then start again at
                        // "M".
                        d.filter()->setText(typed.left(1 + next++ % typed.size()));
                        // setText does not emit textEdited in Qt, so the signal is emitted by hand
                        // to act like the user typing.
                        emit d.filter()->textEdited(d.filter()->text());
                        QApplication::processEvents();
                    }),
           5);
    d.filter()->clear();
    // Clearing the text and emitting the edit restores the full list before the scroll, so all
    // rows are fetched.
    emit d.filter()->textEdited(QString());
    QTableView* table = d.table();
    report(qPrintable(QStringLiteral("list: scrolled to the last line (%1)").arg(name)),
           medianMs(1,
                    [&] {
                        // Fetches until the model reports nothing more. This runs only once,
                        // because after the first pass nothing is left to fetch.
                        while (table->model()->canFetchMore({}))
                            table->model()->fetchMore({});
                    }),
           1000);
    std::printf("  (%d lines listed)\n", table->model()->rowCount());
}

template <typename Window> double openWindow(data::Database& db, int runs) {
    return medianMs(runs, [&] {
        // The window is constructed and destroyed in each run, so every run opens its tables anew.
        Window w(db);
        w.show();
        QApplication::processEvents();
    });
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is built, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("runs"),
                                  QStringLiteral("N"), QStringLiteral("21"));
    parser.addOption(runsOption);
    parser.process(app);
    // A --runs value that is not a number gives 0, and the clamp turns it into 1.
    const int runs = std::max(1, parser.value(runsOption).toInt());

    QTemporaryDir dir;
    data::AliasConfig config;
    config.sqlitePath = dir.filePath(QStringLiteral("velkora.db"));
    data::Database db(config);
    std::printf("seeding %d customers and %d products...\n", kCustomers, kProducts);
    seed(db);

    report("open the customers window", openWindow<registers::CustomersWindow>(db, runs), 50);
    report("open the products window", openWindow<registers::ProductsWindow>(db, runs), 50);
    report("open the groups window", openWindow<registers::GroupsWindow>(db, runs), 50);
    report("open the employees window", openWindow<registers::EmployeesWindow>(db, runs), 50);
    report("open the suppliers window", openWindow<registers::SuppliersWindow>(db, runs), 50);
    report("open the product query", openWindow<registers::ProductQueryWindow>(db, runs), 50);

    {
        registers::CustomersWindow w(db);
        w.show();
        int next = 0;
        // The prefix pairs name k % 20 with digit k % 4. For example, k = 13 gives "OTÁVIO 1".
        // Every such pair has padded codes in the seeded range, so a miss means the look-up
        // failed, and it aborts the benchmark.
        const double ms = medianMs(runs * 10, [&] {
            const int k = next++;
            const QString prefix = kNames.at(k % kNames.size()) + QStringLiteral(" %1").arg(k % 4);
            if (!w.recordLookup()->find(prefix))
                throw std::runtime_error("look-up found nothing");
        });
        report("\"Consulta\" look-up by name prefix (customers)", ms, 2);
        benchLookupList(w, "customers", runs, QStringLiteral("MARIA 1"));
    }
    {
        registers::ProductQueryWindow w(db);
        w.show();
        auto* suppliers = w.findChild<QComboBox*>(QStringLiteral("dblfornecedor"));
        auto* groups = w.findChild<QComboBox*>(QStringLiteral("dblgrupo"));
        int next = 0;
        const double ms = medianMs(runs, [&] {
            // next increases once per run, so the supplier index is n % count and the group index
            // is (n + 1) % count.
            suppliers->setCurrentIndex(next++ % suppliers->count());
            groups->setCurrentIndex(next % groups->count());
            w.search();
            QApplication::processEvents();
        });
        report("product query \"Pesquisar\" (supplier and group)", ms, 10);
        const double all = medianMs(runs, [&] {
            // "Limpar" brings back the unfiltered query, so each run lists every seeded product.
            w.clear();
            QApplication::processEvents();
        });
        report("product query \"Limpar\" (all 5,000 shown)", all, 10);
    }
    {
        QTemporaryDir manyDir;
        data::AliasConfig many;
        many.sqlitePath = manyDir.filePath(QStringLiteral("velkora.db"));
        // A second Database with its own name, so it can be open next to db.
        data::Database manyDb(many, QStringLiteral("many-products"));
        std::printf("seeding %d products...\n", kManyProducts);
        manyDb.writeTransaction([&] {
            QSqlQuery p(manyDb.sql());
            // Only code, name and price are filled in, which is enough for the name list.
            p.prepare(QStringLiteral("INSERT INTO produtos (codigo, produto, venda) "
                                     "VALUES (?, ?, 15)"));
            for (int i = 1; i <= kManyProducts; ++i) {
                p.addBindValue(i);
                p.addBindValue(
                    QStringLiteral("%1 PRODUTO %2").arg(kNames.at(i % kNames.size())).arg(i));
                exec(p);
            }
        });
        registers::ProductsWindow w(manyDb);
        w.show();
        QElapsedTimer first;
        first.start();
        // Timed once, before benchLookupList, so this first page request is not folded into the
        // list-opening median.
        w.recordLookup()->names().page(QString(), std::nullopt, 1);
        report("first listing ever: the name index made (100,000)",
               double(first.nsecsElapsed()) / 1e6, 2000);
        benchLookupList(w, "100,000 products", runs, QStringLiteral("JOÃO PRODUTO 1"));
    }
    return 0;
}
