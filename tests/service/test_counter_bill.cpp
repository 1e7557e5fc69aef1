#include "printing/device_output.h"
#include "printing/printer_model.h"
#include "printing/text_encoder.h"
#include "service/counter_bill.h"
#include "service/customer_receipt.h"
#include "service/device_printout.h"
#include "service/kitchen_ticket.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using velkora::printing::DeviceOutput;
using velkora::service::CounterBill;
using velkora::service::CustomerReceipt;
using velkora::service::KitchenTicket;
namespace device_printout = velkora::service::device_printout;

// The counter bill written to a device file, against bytes written out by
// hand, and the currency text of its prices and totals.
class TestCounterBill : public QObject {
    Q_OBJECT

    // Pizza halves (the second flavour at 0), a third, a long name cut to 28
    // characters, a price and totals above a thousand, a decimal quantity,
    // an accented city in the default code page.
    static CounterBill sample() {
        CounterBill b;
        b.shop.companyName = QStringLiteral("PIZZARIA BELLA NAPOLI");
        b.shop.address = QStringLiteral("RUA DAS FLORES, 120");
        b.shop.district = QStringLiteral("CENTRO");
        b.shop.city = QStringLiteral("SÃO PAULO");
        b.shop.telephone = QStringLiteral("(11) 3333-4444");
        b.code = 1234;
        b.table = QStringLiteral("007");
        b.items = {{2, QStringLiteral("REFRIGERANTE LATA"), 6.5, 13},
                   {0.5, QStringLiteral("PIZZA CALABRESA"), 36, 36},
                   {0.5, QStringLiteral("PIZZA MUSSARELA"), 36, 0},
                   {0.33, QStringLiteral("PIZZA PORTUGUESA COM CATUPIRY"), 45, 45},
                   {1, QStringLiteral("RODIZIO FAMILIA"), 1234.5, 1234.5},
                   {12.5, QStringLiteral("CHOPP"), 8, 100}};
        b.itemSum = 1428.5;
        b.discount = 10;
        b.addition = 2.75;
        b.total = 1421.25;
        b.waiter = QStringLiteral("JOAO");
        b.printedAt = QDateTime(QDate(2026, 12, 17), QTime(21, 5, 9));
        return b;
    }

    // Names typed or pasted with printer commands in them, stored before
    // they could be refused: a drawer kick (ESC p 0 25 25), a paper cut
    // (GS V B 0), a bell, a line break.
    static QString hostile(const char* name) {
        return QString::fromLatin1(name) + QStringLiteral("\x1Bp") + QChar(0) +
               QStringLiteral("\x19\x19|\x1DVB") + QChar(0) + QStringLiteral("|\x07|\r\n|");
    }

    // The bytes a printout sends apart from its text, in the order sent.
    static QByteArray controlBytes(const QByteArray& printout) {
        QByteArray out;
        for (const char c : printout)
            if (uchar(c) < 0x20 || uchar(c) == 0x7F)
                out.append(c);
        return out;
    }

    static QByteArray writtenToDevice(const std::function<void(DeviceOutput&)>& write) {
        QTemporaryDir dir;
        const QString device = dir.filePath(QStringLiteral("impressora.prn"));
        {
            DeviceOutput out(device);
            write(out);
        }
        QFile written(device);
        return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    }

private slots:
    void billOnADeviceFile() {
        QTemporaryDir dir;
        const QString device = dir.filePath(QStringLiteral("balcao.prn"));
        {
            DeviceOutput out(device);
            sample().write(out, QStringLiteral("0"));
            QVERIFY(!out.isOpen());
        }
        QFile written(device);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QFile golden(QStringLiteral(VELKORA_SERVICE_GOLDEN "/counter-bill.bin"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), golden.readAll());
    }

    void storedTextSendsNoCommand_data() {
        QTest::addColumn<QByteArray>("printout");
        QTest::addColumn<QByteArray>("commands"); // every control byte it may send
        CustomerReceipt receipt;
        receipt.companyName = hostile("PIZZARIA");
        receipt.customer = hostile("MARIA");
        receipt.waiter = hostile("JOAO");
        receipt.table = hostile("007");
        receipt.message1 = hostile("VOLTE SEMPRE");
        receipt.items = {{2, hostile("REFRIGERANTE"), 5, 10}, {0.5, hostile("CALABRESA"), 36, 36}};
        const QByteArray crlf("\r\n");
        const int receiptLines = int(receipt.lines().size());
        QTest::newRow("customer receipt, Epson cut")
            << receipt.bytes(velkora::printing::PrinterModel::Epson,
                             velkora::printing::TextEncoder())
            << crlf.repeated(receiptLines + 5) + QByteArray("\x1D\x00", 2); // GS V B 0
        QTest::newRow("customer receipt, Daruma")
            << receipt.bytes(velkora::printing::PrinterModel::Daruma,
                             velkora::printing::TextEncoder())
            << crlf.repeated(receiptLines + 5) + QByteArray("\x1B"); // ESC m

        CounterBill bill = sample();
        bill.shop.companyName = hostile("PIZZARIA");
        bill.shop.address = hostile("RUA");
        bill.table = hostile("007");
        bill.waiter = hostile("JOAO");
        bill.items = receipt.items;
        const QByteArray totalLine = QByteArray("\x0F\x12") + crlf;
        QTest::newRow("counter bill")
            << writtenToDevice([&](DeviceOutput& out) { bill.write(out, QStringLiteral("0")); })
            << QByteArray("\x0F") + crlf.repeated(16) + totalLine.repeated(4) + QByteArray("\x0F") +
                   crlf.repeated(5);

        KitchenTicket ticket;
        ticket.companyName = hostile("PIZZARIA");
        ticket.table = hostile("007");
        ticket.items = {{2, hostile("REFRIGERANTE"), QString()}};
        QTest::newRow("kitchen ticket")
            << writtenToDevice([&](DeviceOutput& out) { ticket.write(out, QStringLiteral("0")); })
            << QByteArray("\x0F") + crlf.repeated(14);
    }
    // Stored text prints as text: the only control bytes on the paper's way
    // are the printout's own (line ends, condensed print, feed and cut).
    void storedTextSendsNoCommand() {
        QFETCH(QByteArray, printout);
        QFETCH(QByteArray, commands);
        QCOMPARE(controlBytes(printout), commands);
        QVERIFY(printout.contains("MARIA") || printout.contains("REFRIGERANTE"));
    }

    void currency_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "R$ 0,00";
        QTest::newRow("cents") << 6.5 << "R$ 6,50";
        QTest::newRow("thousands") << 1234.5 << "R$ 1.234,50";
        QTest::newRow("millions") << 2345678.9 << "R$ 2.345.678,90";
        QTest::newRow("negative") << -3.0 << "-R$ 3,00";
        QTest::newRow("negative zero") << -0.0 << "R$ 0,00";
    }
    // An ordinary blank after "R$", never the locale's no-break space.
    void currency() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(device_printout::currency(value), text);
    }
};

QTEST_MAIN(TestCounterBill)
#include "test_counter_bill.moc"
