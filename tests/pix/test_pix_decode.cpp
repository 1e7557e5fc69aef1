#include "numbers/money.h"
#include "pix/pix_settings.h"
#include "pix/qr_matrix.h"
#include "printing/device_output.h"
#include "printing/qr_code_bytes.h"
#include "qr_reader.h"
#include "service/counter_bill.h"
#include "service/customer_receipt.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace velkora;
using numbers::Money;

namespace {

pix::PixReceiver shortReceiver() {
    return {QStringLiteral("+5511987654321"), QStringLiteral("BELLA"), QStringLiteral("SANTOS")};
}

// The longest payload the settings allow: a 77-character e-mail key, a name
// of 25 and a city of 15, an amount of ten digits, a txid of 22.
pix::PixReceiver longestReceiver() {
    return {QString(68, QLatin1Char('p')) + QStringLiteral("@pizza.br"),
            QStringLiteral("PIZZARIA E CHURRASCARIA G"), QStringLiteral("FLORIANOPOLIS S")};
}

void addPayloadRows() {
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("paperMm");
    for (const int paper : {58, 80}) {
        QTest::addRow("short, %d mm", paper)
            << shortReceiver().payload(Money::fromCents(3800), 12) << paper;
        QTest::addRow("longest, %d mm", paper)
            << longestReceiver().payload(Money::fromCents(9999999999), 9007199254740992.0) << paper;
    }
}

} // namespace

// The Pix codes as they print, read back by a real QR decoder: the raster
// image that every printer here takes, the Epson's own QR command, and the
// receipt and counter bill carrying the code.
class TestPixDecode : public QObject {
    Q_OBJECT
private slots:
    // The raster code fits the paper's line, quiet zone included, and
    // decodes to the payload.
    void rasterDecodes_data() { addPayloadRows(); }
    void rasterDecodes() {
        QFETCH(QString, payload);
        QFETCH(int, paperMm);
        const auto matrix = pix::QrMatrix::encode(payload.toLatin1());
        QVERIFY(matrix);
        const QImage image = qr_reader::rasterImage(printing::rasterQrBytes(*matrix, paperMm));
        QCOMPARE(image.width(), paperMm == 58 ? 384 : 576);
        const int dots = printing::qrModuleDots(*matrix, paperMm);
        QVERIFY(dots >= 4);
        QVERIFY((matrix->size() + 2 * pix::QrMatrix::kQuietZone) * dots <= image.width());
        QString error;
        QCOMPARE(qr_reader::decode(image, &error), payload);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // GS ( k as the Epson manual writes it: model 2, module size, error
    // correction M, the payload stored with its length, then printed,
    // centred and back to the left.
    void nativeCommand() {
        const QByteArray payload = shortReceiver().payload(Money::fromCents(3800), 12).toLatin1();
        const int stored = payload.size() + 3;
        const QByteArray expected =
            QByteArray("\x1b\x61\x01", 3) + QByteArray("\x1d(k\x04\x00\x31\x41\x32\x00", 9) +
            QByteArray("\x1d(k\x03\x00\x31\x43\x07", 8) +
            QByteArray("\x1d(k\x03\x00\x31\x45\x31", 8) + QByteArray("\x1d(k", 3) +
            char(stored % 256) + char(stored / 256) + QByteArray("\x31\x50\x30") + payload +
            QByteArray("\x1d(k\x03\x00\x31\x51\x30", 8) + QByteArray("\x1b\x61\x00\r\n", 5);
        QCOMPARE(printing::nativeQrBytes(payload, 7), expected);
    }

    // The customer receipt of a model without a QR command carries the
    // code as a raster image below the total, read back as the payload;
    // the Epson's carries the payload in its QR command.
    void receiptCarriesTheCode_data() {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("paperMm");
        QTest::newRow("Daruma, 58 mm") << int(printing::PrinterModel::Daruma) << 58;
        QTest::newRow("Bematech, 80 mm") << int(printing::PrinterModel::Bematech) << 80;
        QTest::newRow("other, 80 mm") << int(printing::PrinterModel::Other) << 80;
        QTest::newRow("Epson, 80 mm") << int(printing::PrinterModel::Epson) << 80;
    }
    void receiptCarriesTheCode() {
        QFETCH(int, model);
        QFETCH(int, paperMm);
        pix::PixSettings settings;
        settings.receiver = shortReceiver();
        settings.paperMm = paperMm;
        service::CustomerReceipt receipt;
        receipt.code = 77;
        receipt.total = 1234.5;
        receipt.pix = service::PixCharge::of(settings, Money::fromCents(123450), 77);
        QVERIFY(receipt.pix);
        const QString payload = shortReceiver().payload(Money::fromCents(123450), 77);
        QCOMPARE(receipt.pix->payload, payload);
        const QByteArray bytes =
            receipt.bytes(printing::PrinterModel(model), printing::TextEncoder());
        // below the total to pay, after "Pague com Pix" and the amount
        const qsizetype total = bytes.indexOf("TOTAL A PAGAR");
        const qsizetype pay = bytes.indexOf("Pague com Pix\r\nValor: R$ 1.234,50\r\n");
        QVERIFY(total >= 0 && pay > total);
        if (printing::PrinterModel(model) == printing::PrinterModel::Epson) {
            QVERIFY(bytes.indexOf(QByteArray(QByteArray("\x31\x50\x30") + payload.toLatin1())) >
                    pay);
            QCOMPARE(bytes.indexOf("\x1d\x76\x30"), -1);
            return;
        }
        QVERIFY(bytes.indexOf("\x1d\x76\x30") > pay);
        QString error;
        QCOMPARE(qr_reader::decode(qr_reader::rasterImage(bytes), &error), payload);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // The counter bill written to its device carries the code below the
    // total as a raster image, read back as the payload.
    void counterBillCarriesTheCode() {
        pix::PixSettings settings;
        settings.receiver = longestReceiver();
        service::CounterBill bill;
        bill.code = 1234;
        bill.total = 32.75;
        bill.pix = service::PixCharge::of(settings, Money::fromCents(3275), 1234);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("balcao.prn"));
        {
            printing::DeviceOutput device(path);
            bill.write(device, QStringLiteral("0"));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.indexOf("\x1d\x76\x30") > bytes.indexOf("VALOR TOTAL R$"));
        QString error;
        QCOMPARE(qr_reader::decode(qr_reader::rasterImage(bytes), &error),
                 longestReceiver().payload(Money::fromCents(3275), 1234));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // Nothing to charge, or receipts told not to carry it: no code.
    void noCharge() {
        pix::PixSettings settings;
        QVERIFY(!service::PixCharge::of(settings, Money::fromCents(100), 1));
        settings.receiver = shortReceiver();
        QVERIFY(!service::PixCharge::of(settings, Money(), 1));
        settings.onReceipts = false;
        QVERIFY(!service::PixCharge::of(settings, Money::fromCents(100), 1));
    }
};

QTEST_GUILESS_MAIN(TestPixDecode)
#include "test_pix_decode.moc"
