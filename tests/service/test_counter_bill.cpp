#include "printing/device_output.h"
#include "service/counter_bill.h"
#include "service/device_printout.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using velkora::printing::DeviceOutput;
using velkora::service::CounterBill;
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
