/*
 * Checks how a kitchen ticket is written out. A fixed sample ticket is written through
 * `DeviceOutput` to a file in a temporary folder, and the bytes are compared with a golden file. A
 * path that cannot be opened must throw a `PrintError` naming the file. Data rows pin the text of
 * the quantity column.
 */
#include "printing/device_output.h"
#include "printing/print_error.h"
#include "service/kitchen_ticket.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using velkora::printing::DeviceOutput;
using velkora::service::KitchenTicket;

// The kitchen ticket written to a device file, against bytes written out by
// hand.
class TestKitchenTicket : public QObject {
    Q_OBJECT

    static KitchenTicket sample() {
        KitchenTicket t;
        t.companyName = QStringLiteral("PIZZARIA BELLA NAPOLI");
        t.code = 1234;
        t.table = QStringLiteral("007");
        // The items mix a whole quantity, halves, 0.33 and 12.5; one item leaves its third field
        // empty.
        t.items = {{2, QStringLiteral("REFRIGERANTE LATA"), QStringLiteral("SIM")},
                   {0.5, QStringLiteral("PIZZA CALABRESA"), QStringLiteral("SIM")},
                   {0.5, QStringLiteral("PIZZA MUSSARELA"), QStringLiteral("NAO")},
                   {0.33, QStringLiteral("PIZZA PORTUGUESA COM CATUPIRY"), QString()},
                   {12.5, QStringLiteral("CHOPP"), QStringLiteral("SIM")}};
        // A fixed time, so the printed date and hour match the golden bytes on every run.
        t.printedAt = QDateTime(QDate(2026, 12, 17), QTime(21, 5, 9));
        return t;
    }

private slots:
    void ticketOnADeviceFile() {
        QTemporaryDir dir;
        const QString device = dir.filePath(QStringLiteral("cozinha.prn"));
        {
            // The inner block ends `out`'s lifetime before the file is reopened and read back.
            DeviceOutput out(device);
            sample().write(out, QStringLiteral("0"));
        }
        QFile written(device);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // `VELKORA_SERVICE_GOLDEN` is pasted next to the literal, so it must expand to a string
        // literal naming the folder.
        QFile golden(QStringLiteral(VELKORA_SERVICE_GOLDEN "/kitchen-ticket.bin"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), golden.readAll());
    }

    void deviceThatCannotBeOpened() {
        QTemporaryDir dir;
        // The parent folder is never created, so the device path cannot be opened.
        const QString device = dir.filePath(QStringLiteral("no-such-folder/cozinha.prn"));
        try {
            DeviceOutput out(device);
            sample().write(out, QStringLiteral("5"));
            // Reached only if neither the constructor nor `write` threw.
            QFAIL("a ticket was written to a device that does not exist");
        } catch (const velkora::printing::PrintError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("cozinha.prn")), qPrintable(e.message()));
        }
    }

    void quantityColumn_data() {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 2.0 << "2     ";
        QTest::newRow("half") << 0.5 << "1/2   ";
        QTest::newRow("quarter") << 0.25 << "1/4   ";
        QTest::newRow("decimal") << 12.5 << "12,5  ";
        QTest::newRow("five wide") << 12345.0 << "12345 ";
        // 123456 has six digits, so it is cut to "12345" before the padding.
        QTest::newRow("cut to five") << 123456.0 << "12345 ";
        // Decimals use a comma, and the cut still applies: 1.2345 becomes "1,2345", then "1,234".
        QTest::newRow("decimal cut to five") << 1.2345 << "1,234 ";
    }
    // Six columns, like the "QTDE. " heading: the text cut to five, then
    // padded to six, so a long quantity never runs into the name.
    void quantityColumn() {
        QFETCH(double, quantity);
        QFETCH(QString, text);
        QCOMPARE(KitchenTicket::quantityColumn(quantity), text);
    }
};

QTEST_MAIN(TestKitchenTicket)
#include "test_kitchen_ticket.moc"
