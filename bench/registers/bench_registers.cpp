// Speed of the register windows over an SQLite database of 32,767 customers
// (the most the register holds: the customer code is a 16-bit number)
// and 5,000 products (with 20 groups and 200 suppliers), on the offscreen
// platform. Prints the median of:
//   - opening each register window (created, its tables opened, shown);
//   - a "Consulta" look-up of a customer by the beginning of the name;
//   - "Pesquisar" in the product query, by supplier and group.
//
//   bench_registers [--runs N]

#include "bench_support.h"
#include "data/database.h"
#include "data/dataset.h"
#include "registers/customers_window.h"
#include "registers/employees_window.h"
#include "registers/groups_window.h"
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
constexpr int kGroups = 20;
constexpr int kSuppliers = 200;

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
            c.addBindValue(QStringLiteral("%1 %2 DA SILVA")
                               .arg(kNames.at(i % kNames.size()))
                               .arg(i, 5, 10, QLatin1Char('0')));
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
            p.addBindValue(1 + i % kGroups);
            p.addBindValue(1 + i % kSuppliers);
            exec(p);
        }
    });
}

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

template <typename Window> double openWindow(data::Database& db, int runs) {
    return medianMs(runs, [&] {
        Window w(db);
        w.show();
        QApplication::processEvents();
    });
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("runs"),
                                  QStringLiteral("N"), QStringLiteral("21"));
    parser.addOption(runsOption);
    parser.process(app);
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
        const double ms = medianMs(runs * 10, [&] {
            const int k = next++;
            const QString prefix = kNames.at(k % kNames.size()) + QStringLiteral(" %1").arg(k % 4);
            if (!w.recordLookup()->find(prefix))
                throw std::runtime_error("look-up found nothing");
        });
        report("\"Consulta\" look-up by name prefix (customers)", ms, 2);
    }
    {
        registers::ProductQueryWindow w(db);
        w.show();
        auto* suppliers = w.findChild<QComboBox*>(QStringLiteral("dblfornecedor"));
        auto* groups = w.findChild<QComboBox*>(QStringLiteral("dblgrupo"));
        int next = 0;
        const double ms = medianMs(runs, [&] {
            suppliers->setCurrentIndex(next++ % suppliers->count());
            groups->setCurrentIndex(next % groups->count());
            w.search();
            QApplication::processEvents();
        });
        report("product query \"Pesquisar\" (supplier and group)", ms, 10);
        const double all = medianMs(runs, [&] {
            w.clear();
            QApplication::processEvents();
        });
        report("product query \"Limpar\" (all 5,000 shown)", all, 10);
    }
    return 0;
}
