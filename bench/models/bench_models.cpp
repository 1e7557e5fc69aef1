// Speed of the grids and bound editors the windows are built from, on the
// offscreen platform, over an SQLite database of 1,000,000 orders (500 days
// of 2,000) plus 60 open comandas. Prints the median of:
//   - scrolling a grid over one day's 2,000 orders by one screen;
//   - re-reading the 60-row grid of open comandas after a refresh;
//   - moving the cursor of a form with four bound editors and a detail grid
//     of the order's items.
// Each twice: the models' work alone (the cursor, the model's data for every
// cell on screen, the editors and the detail grid following), and the same
// with the grid painted by Qt on the offscreen platform.
//
//   bench_models [--runs N]

#include "bench_support.h"
#include "data/database.h"
#include "data/dataset.h"
#include "models/binding_set.h"
#include "models/dataset_model.h"
#include "models/grid_cursor_link.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>

using namespace velkora;
using data::Dataset;

namespace {

using bench::exec;

constexpr int kDays = 500;
constexpr int kOrdersPerDay = 2000;
constexpr int kOpenComandas = 60;
const QDate kFirstDay(2024, 1, 1);
// The day the grids and the form show; its orders have 3 item lines, the
// others one.
constexpr int kShownDay = kDays - 2; // the open comandas are of the last day

// Orders of kDays days with their item lines, then the open comandas.
void seed(data::Database& db) {
    db.writeTransaction([&] {
        QSqlQuery order(db.sql());
        order.prepare(QStringLiteral("INSERT INTO pedidos (codigo, tipo, fechado, mesa, nome, "
                                     "total, data) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery item(db.sql());
        item.prepare(QStringLiteral("INSERT INTO prodpedidos (codigo, codproduto, nomeproduto, "
                                    "quantidade, valor, valortotal, imprime) "
                                    "VALUES (?, ?, ?, 1, 12.5, 12.5, 'SIM')"));
        const int total = kDays * kOrdersPerDay + kOpenComandas;
        for (int code = 1; code <= total; ++code) {
            const bool open = code > kDays * kOrdersPerDay;
            const int day = open ? kDays - 1 : (code - 1) / kOrdersPerDay;
            order.addBindValue(code);
            order.addBindValue(open ? QStringLiteral("BALCAO") : QStringLiteral("PEDIDO"));
            order.addBindValue(open ? QStringLiteral("NAO") : QStringLiteral("SIM"));
            order.addBindValue(
                QStringLiteral("%1").arg((code - 1) % 60 + 1, 3, 10, QLatin1Char('0')));
            order.addBindValue(QStringLiteral("CLIENTE %1").arg(code));
            order.addBindValue(37.5);
            order.addBindValue(kFirstDay.addDays(day));
            exec(order);
            const int lines = day == kShownDay ? 3 : 1;
            for (int p = 1; p <= lines; ++p) {
                item.addBindValue(code);
                item.addBindValue(p);
                item.addBindValue(QStringLiteral("PRODUTO %1").arg(p));
                exec(item);
            }
        }
    });
}

// The shown day's orders, by code.
void showDay(Dataset& orders) {
    const QString day = kFirstDay.addDays(kShownDay).toString(QStringLiteral("dd/MM/yyyy"));
    orders.setIndexFieldNames(QStringLiteral("Codigo"));
    orders.setConditions(
        {QStringLiteral("DATA >= \"%1\"").arg(day), QStringLiteral("DATA <= \"%1\"").arg(day)});
    orders.applyConditions();
}

QList<models::GridColumn> orderColumns() {
    QList<models::GridColumn> columns{{QStringLiteral("Codigo"), QStringLiteral("Código")},
                                      {QStringLiteral("Mesa"), QStringLiteral("Mesa")},
                                      {QStringLiteral("Nome"), QStringLiteral("Cliente")},
                                      {QStringLiteral("Total"), QStringLiteral("Total")},
                                      {QStringLiteral("Data"), QStringLiteral("Data")}};
    columns[3].numberForm = models::NumberForm::Money;
    return columns;
}

// Median of `runs` timings of `step`, in milliseconds.
double medianMs(int runs, const std::function<void()>& step) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms.at(ms.size() / 2);
}

struct Timing {
    double models;  // the step and the model's data for every cell on screen
    double painted; // the step and the view painted
};

void report(const char* what, const Timing& t, double target) {
    std::printf("%-54s %7.3f ms  painted %7.3f ms  (target <= %.0f ms)\n", what, t.models,
                t.painted, target);
}

// Asks the model for every cell a view shows, as its painting does.
void readScreen(const QTableView& view) {
    const QAbstractItemModel& model = *view.model();
    const int first = std::max(0, view.rowAt(0));
    int last = view.rowAt(view.viewport()->height() - 1);
    if (last < 0)
        last = model.rowCount() - 1;
    for (int r = first; r <= last; ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            for (int role : {Qt::DisplayRole, Qt::TextAlignmentRole, Qt::BackgroundRole})
                model.data(model.index(r, c), role);
}

// Times step followed by what the view shows: once reading the screen's
// cells from the model, once painting the view.
Timing timeShown(int runs, QTableView& view, const std::function<void()>& step) {
    const auto timed = [&](bool paint) {
        return medianMs(runs, [&] {
            step();
            if (paint)
                view.viewport()->repaint();
            else
                readScreen(view);
        });
    };
    const double models = timed(false);
    return {models, timed(true)};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Timed repetitions."),
                      QStringLiteral("N"), QStringLiteral("200")});
    parser.addHelpOption();
    parser.process(app);
    const int runs = std::max(3, parser.value(QStringLiteral("runs")).toInt());

    QTemporaryDir dir;
    data::AliasConfig config;
    config.sqlitePath = dir.filePath(QStringLiteral("velkora.db"));
    data::Database db(config, QStringLiteral("bench"));
    std::printf("seeding %d orders...\n", kDays * kOrdersPerDay + kOpenComandas);
    std::fflush(stdout);
    seed(db);

    // One day's orders in a grid, scrolled a screen at a time, wrapping
    // around at the end.
    {
        Dataset day(QStringLiteral("pedidos"), db);
        showDay(day);
        day.open();
        models::DatasetModel model(day, orderColumns());
        QTableView view;
        models::GridCursorLink link(view, model);
        view.resize(800, 600);
        view.show();
        app.processEvents();
        if (model.rowCount() != kOrdersPerDay)
            throw std::runtime_error("the day's view does not hold the day's orders");
        QScrollBar* bar = view.verticalScrollBar();
        const Timing t = timeShown(runs, view, [&] {
            const int next = bar->value() + bar->pageStep();
            bar->setValue(next > bar->maximum() ? 0 : next);
        });
        report("grid over a day's 2,000 orders, scrolled one screen", t, 2);
    }

    // The open comandas (what the table map and the counter show): refresh
    // and paint the 60 rows again.
    {
        Dataset open(QStringLiteral("pedidos"), db);
        open.setIndexName(QStringLiteral("MesaKey"));
        open.setFilter(QStringLiteral("FECHADO='NAO' and TIPO='BALCAO'"));
        open.setFiltered(true);
        open.open();
        models::DatasetModel model(open, orderColumns());
        QTableView view;
        models::GridCursorLink link(view, model);
        view.resize(800, 1600); // every row on screen
        view.show();
        app.processEvents();
        if (model.rowCount() != kOpenComandas)
            throw std::runtime_error("the open comandas are not 60");
        report("60-row grid re-read after a refresh",
               timeShown(runs, view, [&] { open.refresh(); }), 2);
    }

    // A form over the day's orders: four bound editors and the order's
    // items in a detail grid, the cursor moving one row at a time.
    {
        Dataset orders(QStringLiteral("pedidos"), db);
        showDay(orders);
        orders.open();
        Dataset items(QStringLiteral("prodpedidos"), db);
        items.setIndexFieldNames(QStringLiteral("Codigo"));
        items.setMaster(&orders, QStringLiteral("Codigo"), QStringLiteral("Codigo"));
        items.open();

        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        QLineEdit* editors[4];
        for (QLineEdit*& e : editors) {
            e = new QLineEdit(&form);
            layout->addWidget(e);
        }
        auto* itemView = new QTableView(&form);
        layout->addWidget(itemView);
        models::BindingSet bindings(orders);
        bindings.bindLineEdit(editors[0], QStringLiteral("Nome"));
        bindings.bindLineEdit(editors[1], QStringLiteral("Mesa"));
        bindings.bindLineEdit(editors[2], QStringLiteral("Total"));
        bindings.bindMaskedEdit(editors[3], QStringLiteral("Data"),
                                QStringLiteral("!99/99/0000;1;_"));
        models::DatasetModel itemModel(items,
                                       {{QStringLiteral("NomeProduto"), QStringLiteral("Produto")},
                                        {QStringLiteral("Quantidade"), QStringLiteral("Qtd")},
                                        {QStringLiteral("ValorTotal"), QStringLiteral("Total")}});
        models::GridCursorLink itemLink(*itemView, itemModel);
        form.resize(800, 600);
        form.show();
        app.processEvents();
        orders.first();
        const Timing t = timeShown(runs, *itemView, [&] {
            orders.next();
            if (orders.eof())
                orders.first();
        });
        if (itemModel.rowCount() != 3 ||
            editors[0]->text() != orders.asString(QStringLiteral("Nome")))
            throw std::runtime_error("the editors or the detail grid do not follow the cursor");
        report("cursor move: four bound editors and a detail grid", t, 1);
    }
    return 0;
}
