#include "delivery/delivery_kitchen_copy.h"
#include "delivery/delivery_receipt.h"
#include "pix/pix_settings.h"
#include "printing/device_output.h"
#include "printing/printer_model.h"
#include "printing/text_encoder.h"
#include "service/pix_charge.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using velkora::delivery::DeliveryKitchenCopy;
using velkora::delivery::DeliveryReceipt;
using velkora::delivery::DeliverySnapshot;
using velkora::numbers::Money;
using velkora::printing::PrinterModel;

Q_DECLARE_METATYPE(velkora::printing::PrinterModel)

// The delivery receipt and the kitchen copy of one order, byte for byte,
// against printouts laid out by hand (golden/make_expected.py).
class TestDeliveryPrintouts : public QObject {
    Q_OBJECT

    static Money reais(double amount) { return Money::fromDouble(amount); }

    static DeliverySnapshot sample() {
        DeliverySnapshot o;
        o.code = 8;
        o.customer = QStringLiteral("JOSÉ DA SILVA");
        o.address = QStringLiteral("RUA DAS FLORES, 120");
        o.reference = QStringLiteral("PERTO DA PADARIA");
        o.district = QStringLiteral("CENTRO");
        o.phone = QStringLiteral("(85) 99876-5432");
        o.note1 = QStringLiteral("SEM CEBOLA");
        o.note2 = QStringLiteral("TROCO PARA 2.400");
        o.deliverer = QStringLiteral("ZÉ MOTOBOY");
        o.fee = reais(5);
        o.total = reais(2345.5);
        o.paid = reais(2400);
        o.change = reais(54.5);
        o.items = {
            {1, 2, QStringLiteral("CALABRESA"), reais(30), reais(60), QString()},
            {2, 0.5, QStringLiteral("PIZZA CALABRESA"), reais(34), reais(34), QString()},
            {3, 0.5, QStringLiteral("PIZZA MUSSARELA"), reais(34), reais(0), QString()},
            {4, 0.33, QStringLiteral("PIZZA PORTUGUESA"), reais(42.5), reais(42.5), QString()},
            {5, 2, QStringLiteral("REFRIGERANTE LATA"), reais(6), reais(12), QStringLiteral("NAO")},
            {6, 1, QStringLiteral("CHURRASCO PARA VINTE PESSOAS COM ACOMPANHAMENTOS"), reais(2192),
             reais(2192), QString()}};
        return o;
    }
    static QDateTime printedAt() { return QDateTime(QDate(2026, 12, 17), QTime(21, 5, 9)); }

    static QByteArray golden(const QString& name) {
        QFile file(QStringLiteral(VELKORA_DELIVERY_GOLDEN "/") + name);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("no golden file %s", qPrintable(name));
        return file.readAll();
    }

private slots:
    void receiptByPrinterModel_data() {
        QTest::addColumn<PrinterModel>("model");
        QTest::addColumn<QString>("golden");
        QTest::newRow("Daruma") << PrinterModel::Daruma << "receipt-D.bin";
        QTest::newRow("Epson") << PrinterModel::Epson << "receipt-E.bin";
        QTest::newRow("Bematech") << PrinterModel::Bematech << "receipt-B.bin";
        QTest::newRow("any other") << PrinterModel::Other << "receipt-N.bin";
    }
    // Whole quantities with the name and the prices below; pizza fractions
    // as "1/2" and "1/3" (never "0,33") with the prices on their line;
    // every item, the kitchen's flag aside; 5,00 and 2.345,50; the ending
    // of each printer model.
    void receiptByPrinterModel() {
        QFETCH(PrinterModel, model);
        QFETCH(QString, golden);
        DeliveryReceipt receipt{QStringLiteral("PIZZARIA BELLA NAPOLI"),
                                sample(),
                                QStringLiteral("    Agradecemos pela preferencia."),
                                QStringLiteral("         Volte Sempre!"),
                                printedAt(),
                                std::nullopt};
        const QByteArray bytes = receipt.bytes(model, velkora::printing::TextEncoder());
        const QByteArray expected = TestDeliveryPrintouts::golden(golden);
        const QList<QByteArray> got = bytes.split('\n');
        const QList<QByteArray> want = expected.split('\n');
        for (int i = 0; i < std::min(got.size(), want.size()); ++i)
            QCOMPARE(got.at(i), want.at(i));
        QCOMPARE(bytes, expected);
    }

    // With a Pix receiver the receipt carries the code for the order's
    // total below the change, so the customer pays at the door; the rest
    // of the receipt is the golden one, line for line.
    void receiptWithPixCode() {
        velkora::pix::PixSettings settings;
        settings.receiver = velkora::pix::PixReceiver{QStringLiteral("pix@bellanapoli.com.br"),
                                                      QStringLiteral("PIZZARIA BELLA NAPOLI"),
                                                      QStringLiteral("FORTALEZA")};
        DeliveryReceipt receipt{QStringLiteral("PIZZARIA BELLA NAPOLI"),
                                sample(),
                                QStringLiteral("    Agradecemos pela preferencia."),
                                QStringLiteral("         Volte Sempre!"),
                                printedAt(),
                                std::nullopt};
        receipt.pix =
            velkora::service::PixCharge::of(settings, receipt.order.total, receipt.order.code);
        QVERIFY(receipt.pix);
        const QByteArray bytes =
            receipt.bytes(PrinterModel::Epson, velkora::printing::TextEncoder());
        const QByteArray code = QByteArray::fromHex("1d286b");
        QVERIFY(bytes.contains("Pague com Pix\r\n"));
        QVERIFY(bytes.contains("54072345.50")); // the order's total
        QVERIFY(bytes.contains("0507PEDIDO8")); // transaction id from the order
        QVERIFY(bytes.indexOf("TROCO") < bytes.indexOf(code));
        QVERIFY(bytes.indexOf(code) < bytes.indexOf("Entregador: "));
        // Without the code's lines, the golden receipt.
        const qsizetype from = bytes.indexOf("Pague com Pix");
        const qsizetype to = bytes.indexOf("Entregador: ");
        const QByteArray rest = bytes.left(from) + bytes.mid(to);
        QCOMPARE(rest, golden(QStringLiteral("receipt-E.bin")));
    }

    // Quantities and names cut to 28, the item marked "NAO" left off, the
    // notes, and with ESPACAMENTO 0 a single empty line at the end.
    void kitchenCopyOnADeviceFile() {
        QTemporaryDir dir;
        const QString device = dir.filePath(QStringLiteral("cozinha.prn"));
        {
            velkora::printing::DeviceOutput out(device);
            DeliveryKitchenCopy{QStringLiteral("PIZZARIA BELLA NAPOLI"), sample(), printedAt()}
                .write(out, QStringLiteral("0"));
        }
        QFile written(device);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), golden(QStringLiteral("kitchen-copy.bin")));
    }

    // With the default ESPACAMENTO the copy ends with six empty lines; a
    // negative one adds none.
    void kitchenCopySpacing_data() {
        QTest::addColumn<QString>("spacing");
        QTest::addColumn<int>("emptyLines");
        QTest::newRow("default 5") << "5" << 6;
        QTest::newRow("negative") << "-1" << 0;
    }
    void kitchenCopySpacing() {
        QFETCH(QString, spacing);
        QFETCH(int, emptyLines);
        QTemporaryDir dir;
        const QString device = dir.filePath(QStringLiteral("cozinha.prn"));
        {
            velkora::printing::DeviceOutput out(device);
            DeliveryKitchenCopy{QStringLiteral("PIZZARIA BELLA NAPOLI"), sample(), printedAt()}
                .write(out, spacing);
        }
        QFile written(device);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        const QByteArray body = golden(QStringLiteral("kitchen-copy.bin")).chopped(2);
        QCOMPARE(bytes, body + QByteArray("\r\n").repeated(emptyLines));
    }
};

QTEST_MAIN(TestDeliveryPrintouts)
#include "test_delivery_printouts.moc"
