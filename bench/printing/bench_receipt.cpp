// Time to build the bytes of a customer receipt of a comanda with 20 item
// lines: the header, the items with their number texts in the Brazilian
// locale, the totals, the messages and the model's ending, encoded in each
// code page. Prints the median and the slowest of many runs.
//
//   bench_receipt [--runs N]

#include "bench_support.h"
#include "printing/receipt_text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velkora::printing;

namespace {

// One comanda line as the receipt prints it; the line total is quantity times price, computed in
// buildReceipt.
struct Item {
    double quantity;
    QString name;
    double price;
};

QList<Item> comandaItems() {
    const QStringList names = {QStringLiteral("PIZZA CALABRESA ACEBOLADA"),
                               QStringLiteral("REFRIGERANTE LATA"),
                               QStringLiteral("PORÇÃO DE FRITAS"),
                               QStringLiteral("SUCO DE LARANJA"),
                               QStringLiteral("ÁGUA SEM GÁS"),
                               QStringLiteral("PIZZA QUATRO QUEIJOS"),
                               QStringLiteral("CERVEJA LONG NECK"),
                               QStringLiteral("PUDIM DE LEITE"),
                               QStringLiteral("PASTEL DE CAMARÃO"),
                               QStringLiteral("FRANGO À PASSARINHO")};
    QList<Item> items;
    for (int i = 0; i < 20; ++i) {
        // Gives the receipt fraction lines: i = 0, 5, 10, 15 get 0.5; i = 7 and 14 (multiples of 7
        // but not of 5) get 0.33; the rest get 1 + i % 3, e.g. i = 4 gives 2.
        const double quantity = i % 5 == 0 ? 0.5 : (i % 7 == 0 ? 0.33 : 1 + i % 3);
        // The ten names repeat, so each is used twice. Prices rise by 3.25 per line, from 5.5 at i
        // = 0 to 67.25 at i = 19.
        items.append({quantity, names.at(i % names.size()), 5.5 + i * 3.25});
    }
    return items;
}

QByteArray buildReceipt(const QList<Item>& items, CodePage page, const QLocale& locale) {
    const QString equals(40, u'=');
    const QString rule(40, u'-');
    // In the Brazilian locale 'g' with 15 digits drops trailing zeros and uses a comma, so 0.33
    // prints "0,33" and 2 prints "2". money always keeps two decimals, e.g. 0 prints "0,00".
    const auto general = [&](double v) { return locale.toString(v, 'g', 15); };
    const auto money = [&](double v) { return locale.toString(v, 'f', 2); };
    // The encoder is built inside the timed call, so its set-up for the code page counts in every
    // run.
    ReceiptText receipt{TextEncoder(page)};
    receipt.line(equals).line(u"PIZZARIA BELLA NAPOLI").line(equals);
    receipt.line(u"COMANDA...: 123 | 17/12/2026 | 20:15:42")
        .line(u"MESA Nr...: 007")
        .line(u"Cliente...: JOÃO CONCEIÇÃO")
        .line(rule)
        .line(u"QTDE.   PRODUTO    VALOR UN  VALOR TOTAL")
        .line(rule);
    // The sum stays a double, and it is rounded only when money() formats it.
    double sum = 0;
    for (const Item& item : items) {
        const double total = item.quantity * item.price;
        sum += total;
        // Exact comparisons hold because comandaItems assigns exactly these literals. A fractional
        // quantity prints only its fraction and no item name, while other quantities get a line
        // with the quantity and the name.
        if (item.quantity == 0.5)
            receipt.text(u"1/2   ");
        else if (item.quantity == 0.33)
            receipt.text(u"1/3   ");
        else
            receipt.line(QString(u" " + general(item.quantity) + u"  X  " + item.name));
        receipt.line(
            QString(u"                    R$ " + general(item.price) + u"  R$ " + general(total)));
    }
    receipt.line(rule)
        .line(QString(u"TOTAL............:         R$ " + money(sum)))
        .line(QString(u"ACRESCIMO........:         R$ " + money(0)))
        .line(QString(u"DESCONTO.........:         R$ " + money(0)))
        .line(QString(u"TOTAL A PAGAR....:         R$ " + money(sum)))
        .line(rule)
        .line(u"ATENDENTE.: JOSÉ")
        .line(rule)
        .line(u"    Agradecemos pela preferência.")
        .line(u"         Volte Sempre!");
    // The ending is always Epson's, so across the three loops only the code page changes.
    return receipt.end(PrinterModel::Epson).bytes();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = velkora::bench::runsFrom(app.arguments(), 2000);

    // The locale and the items are built once, outside the timed loop.
    const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    const QList<Item> items = comandaItems();
    std::printf("receipt of a comanda with %lld lines, %d runs each\n",
                static_cast<long long>(items.size()), runs);
    for (const CodePage page : {CodePage::Windows1252, CodePage::Pc850, CodePage::Pc860}) {
        std::vector<double> ms;
        ms.reserve(runs);
        qsizetype size = 0;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer timer;
            timer.start();
            // Only the last size is kept; the inputs are fixed, so every run gives the same size.
            size = buildReceipt(items, page, locale).size();
            ms.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        // After sorting, index size / 2 is the median; with 2000 runs it is element 1000, the
        // upper of the two middle values.
        std::printf("%-13s %5lld bytes  median %.4f ms  slowest %.4f ms  (target <= 1 ms)\n",
                    qPrintable(codePageName(page)), static_cast<long long>(size), ms[ms.size() / 2],
                    ms.back());
    }
    return 0;
}
