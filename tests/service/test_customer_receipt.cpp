/*
 * Tests the customer receipt four ways: its text lines against a golden file, the printer bytes a
 * ReceiptText builds from those lines for an Epson printer, the fraction text chosen for a
 * quantity, and the printer model read from the TBPORTAIMPRESSORA table. The first two tests share
 * one fixed receipt built by sample().
 */
#include "data/alias_config.h"
#include "data/database.h"
#include "data/dataset.h"
#include "printing/printer_model.h"
#include "printing/receipt_text.h"
#include "service/customer_receipt.h"
#include "service/stored_printer_model.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using velkora::printing::PrinterModel;
using velkora::service::CustomerReceipt;

// Registering PrinterModel lets it serve as a QTest data column and be read back with QFETCH in
// modelFromTheSettingsRow.
Q_DECLARE_METATYPE(velkora::printing::PrinterModel)

// The customer receipt's lines against a receipt written out by hand.
class TestCustomerReceipt : public QObject {
    Q_OBJECT

    static CustomerReceipt sample() {
        CustomerReceipt r;
        r.companyName = QStringLiteral("PIZZARIA BELLA NAPOLI");
        r.code = 1234;
        r.table = QStringLiteral("007");
        r.customer = QStringLiteral("JOSÉ DA SILVA");
        r.waiter = QStringLiteral("JOÃO");
        // Each item is given as quantity, name, unit price and total. The third item's total is 0,
        // and asPrinterBytes looks for its printed line "R$ 36  R$ 0".
        r.items = {{2, QStringLiteral("REFRIGERANTE LATA"), 5, 10},
                   {0.5, QStringLiteral("PIZZA CALABRESA"), 36, 36},
                   {0.5, QStringLiteral("PIZZA MUSSARELA"), 36, 0},
                   {0.33, QStringLiteral("PIZZA PORTUGUESA"), 42.5, 42.5},
                   {1, QStringLiteral("CAFÉ"), 2247, 2247}};
        // The amounts are set directly and agree with each other: 2345.5 minus the discount of 10
        // gives the total of 2335.5.
        r.itemSum = 2345.5;
        r.discount = 10;
        r.total = 2335.5;
        r.message1 = QStringLiteral("VOLTE SEMPRE!");
        r.message2 = QStringLiteral("OBRIGADO PELA PREFERÊNCIA");
        // A fixed print time keeps the golden file's output the same on every run.
        r.printedAt = QDateTime(QDate(2026, 12, 17), QTime(21, 5, 9));
        return r;
    }

private slots:
    void wholeReceipt() {
        QFile golden(QStringLiteral(VELKORA_SERVICE_GOLDEN "/customer-receipt.txt"));
        QVERIFY(golden.open(QIODevice::ReadOnly | QIODevice::Text));
        QStringList expected = QString::fromUtf8(golden.readAll()).split(QLatin1Char('\n'));
        // Splitting on '\n' leaves an empty string after the final newline. Dropping it makes the
        // two line counts comparable.
        expected.removeLast(); // the file's last line end
        const QStringList lines = sample().lines();
        // Comparing up to the shorter length first reports the first differing line. The size
        // check afterwards catches extra or missing lines.
        for (int i = 0; i < std::min(lines.size(), expected.size()); ++i)
            QCOMPARE(lines.at(i), expected.at(i));
        QCOMPARE(lines.size(), expected.size());
    }

    // Every line is sent with CR LF and the Epson ending follows the last.
    void asPrinterBytes() {
        velkora::printing::ReceiptText text;
        for (const QString& line : sample().lines())
            text.line(line);
        // The Epson ending is appended after the lines, so the byte checks below cover both the
        // text and that ending.
        text.end(PrinterModel::Epson);
        const QByteArray bytes = text.bytes();
        QVERIFY(
            bytes.startsWith(QByteArray(QByteArray(40, '=') + "\r\nPIZZARIA BELLA NAPOLI\r\n")));
        QVERIFY(bytes.contains("1/2                       R$ 36  R$ 0\r\n"));
        QVERIFY(bytes.contains("Cliente...: JOS\xC9 DA SILVA\r\n")); // Windows-1252
        const QByteArray ending = QByteArray("OBRIGADO PELA PREFER\xCA"
                                             "NCIA\r\n") +
                                  QByteArray("\r\n").repeated(5) + QByteArray::fromHex("1d564200");
        QVERIFY(bytes.endsWith(ending));
    }

    void fractions_data() {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("text");
        QTest::newRow("half") << 0.5 << "1/2";
        QTest::newRow("stored third") << 0.33 << "1/3";
        QTest::newRow("quarter") << 0.25 << "1/4";
        // Only the stored value 0.33 counts as a third. The exact 1/3 maps to no fraction text.
        QTest::newRow("exact third is no stored third") << (1.0 / 3) << "";
        QTest::newRow("whole") << 1.0 << "";
        QTest::newRow("one and a half") << 1.5 << "";
    }
    void fractions() {
        QFETCH(double, quantity);
        QFETCH(QString, text);
        QCOMPARE(CustomerReceipt::fractionText(quantity), text);
    }

    void modelFromTheSettingsRow_data() {
        QTest::addColumn<QStringList>("rows"); // Daruma of each row, in order
        QTest::addColumn<PrinterModel>("model");
        // An empty table yields Other, the same as an unknown or empty code.
        QTest::newRow("empty table") << QStringList{} << PrinterModel::Other;
        QTest::newRow("Epson") << QStringList{"E"} << PrinterModel::Epson;
        QTest::newRow("Bematech") << QStringList{"B"} << PrinterModel::Bematech;
        QTest::newRow("other") << QStringList{"N"} << PrinterModel::Other;
        QTest::newRow("empty field") << QStringList{""} << PrinterModel::Other;
        // With rows "D" then "E", the result is Daruma: only the first row's Daruma field is read.
        QTest::newRow("first row counts") << QStringList{"D", "E"} << PrinterModel::Daruma;
    }

    // The model is read from the database when a receipt ends, so a choice
    // saved in the settings window counts for the next receipt.
    void modelFromTheSettingsRow() {
        QFETCH(QStringList, rows);
        QFETCH(PrinterModel, model);
        // Each data row gets its own temporary SQLite file, so rows from one case never reach
        // another.
        QTemporaryDir dir;
        velkora::data::AliasConfig config;
        config.sqlitePath = dir.filePath(QStringLiteral("velkora.db"));
        velkora::data::Database db(config, QStringLiteral("printer-model"));
        {
            velkora::data::Dataset table(QStringLiteral("TBPORTAIMPRESSORA"), db);
            table.open();
            // The rows are appended and posted one at a time, in list order, so the first code in
            // the list is stored as the first row.
            for (const QString& code : rows) {
                table.append();
                table.field(QStringLiteral("Daruma")).setValue(code);
                table.post();
            }
        }
        QCOMPARE(velkora::service::readPrinterModel(db), model);
    }
};

QTEST_MAIN(TestCustomerReceipt)
#include "test_customer_receipt.moc"
