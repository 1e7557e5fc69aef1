// Time to build a Pix payment code and its QR matrix, and a customer receipt
// of a comanda with 20 item lines carrying the code as a raster image (and
// with the Epson's QR command), for 58 and 80 mm paper. Prints the median
// and the slowest of many runs.
//
//   bench_pix [--runs N]

#include "bench_support.h"
#include "numbers/money.h"
#include "pix/pix_settings.h"
#include "pix/qr_matrix.h"
#include "printing/printer_model.h"
#include "printing/text_encoder.h"
#include "service/customer_receipt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velkora;

namespace {

template <typename Step> void measure(const char* what, int runs, double target, Step step) {
    std::vector<double> ms;
    ms.reserve(runs);
    qsizetype size = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        size = step();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s size %6lld  median %.4f ms  slowest %.4f ms  (target <= %g ms)\n", what,
                static_cast<long long>(size), ms[ms.size() / 2], ms.back(), target);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = bench::runsFrom(app.arguments(), 500);

    pix::PixSettings settings;
    // a long key, name and city: the largest code a shop can have
    settings.receiver = pix::PixReceiver{
        QString(64, QLatin1Char('c')) + QStringLiteral("@bella.com.br"),
        QStringLiteral("PIZZARIA E CHURRASCARIA G"), QStringLiteral("FLORIANOPOLIS S")};
    const numbers::Money total = numbers::Money::fromCents(234550);
    std::printf("%d runs each\n", runs);
    measure("payload and QR matrix", runs, 2, [&] {
        const QString payload = settings.receiver->payload(total, 123456);
        return qsizetype(pix::QrMatrix::encode(payload.toLatin1())->size());
    });

    service::CustomerReceipt receipt;
    receipt.companyName = QStringLiteral("PIZZARIA BELLA NAPOLI");
    receipt.code = 123456;
    receipt.table = QStringLiteral("007");
    for (int i = 0; i < 20; ++i)
        receipt.items.append({1.0 + i % 3, QStringLiteral("PIZZA CALABRESA"), 36, 36});
    receipt.total = total.toDouble();
    const printing::TextEncoder encoder;
    for (const int paper : {58, 80}) {
        settings.paperMm = paper;
        for (const auto model : {printing::PrinterModel::Daruma, printing::PrinterModel::Epson}) {
            const QByteArray name =
                QStringLiteral("receipt, %1, %2 mm")
                    .arg(model == printing::PrinterModel::Epson ? QStringLiteral("GS ( k")
                                                                : QStringLiteral("raster"))
                    .arg(paper)
                    .toLatin1();
            measure(name.constData(), runs, 5, [&] {
                receipt.pix = service::PixCharge::of(settings, total, receipt.code);
                return receipt.bytes(model, encoder).size();
            });
        }
    }
    return 0;
}
