/*
 * Checks the bytes that receipts are made of. printerModelFromCode turns a settings code into a
 * PrinterModel, and receiptEnding and successMessage depend on that model. ReceiptText chains
 * text, line and control calls into one byte array, which end(model) closes with the model's
 * ending. Golden rows rebuild stored receipts and test pages and compare them byte for byte.
 */
#include "golden_case.h"
#include "printing/printer_model.h"
#include "printing/receipt_text.h"
#include "printing/test_page.h"

#include <QTest>

using namespace velkora::printing;

Q_DECLARE_METATYPE(velkora::printing::PrinterModel)

class TestReceiptBytes : public QObject {
    Q_OBJECT
private slots:
    void endingByModel_data();
    void endingByModel();
    void epsonCutsAndPrintsNoBarcode();
    void golden_data();
    void golden();
    void piecesKeepTheirOrder();
};

// Codes are trimmed and read case-insensitively: " e " acts as E, and B ends like D. An empty or
// unknown code gets eight plain line breaks and the "Padrão" message, which marks a receipt sent
// without a cut.
void TestReceiptBytes::endingByModel_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("ending");
    QTest::addColumn<QString>("message");
    const QByteArray five = QByteArray("\r\n").repeated(5);
    const QString cut = QStringLiteral("Impressão Enviada com Sucesso!");
    const QString plain = QStringLiteral("Impressão Padrão Enviada com Sucesso!");
    QTest::newRow("D") << "D" << five + "\x1B\x6D" << cut;
    QTest::newRow("B same as D") << "B" << five + "\x1B\x6D" << cut;
    QTest::newRow("E") << "E" << five + QByteArray("\x1D\x56\x42\x00", 4) << cut;
    QTest::newRow("e, blanks") << " e " << five + QByteArray("\x1D\x56\x42\x00", 4) << cut;
    QTest::newRow("N") << "N" << QByteArray("\r\n").repeated(8) << plain;
    QTest::newRow("empty row") << "" << QByteArray("\r\n").repeated(8) << plain;
    QTest::newRow("unknown") << "X" << QByteArray("\r\n").repeated(8) << plain;
}

void TestReceiptBytes::endingByModel() {
    QFETCH(QString, code);
    QFETCH(QByteArray, ending);
    QFETCH(QString, message);
    const PrinterModel model = printerModelFromCode(code);
    QCOMPARE(receiptEnding(model), ending);
    QCOMPARE(successMessage(model), message);
    // end appends the model's ending right after the lines already added, with nothing between
    // them.
    QCOMPARE(ReceiptText().line(u"x").end(model).bytes(), "x\r\n" + ending);
}

// GS k (1D 6B) starts a barcode: an Epson sent it prints a stray code and
// never cuts. The ending must be GS V 66 0 and nothing of GS k.
void TestReceiptBytes::epsonCutsAndPrintsNoBarcode() {
    const QByteArray page = testPageBytes(PrinterModel::Epson);
    QVERIFY(page.endsWith(QByteArray("\r\n\r\n\r\n\r\n\r\n\x1D\x56\x42\x00", 14)));
    QVERIFY(!page.contains("\x1D\x6B"));
}

void TestReceiptBytes::golden_data() {
    GoldenCase::addTestRows(
        {QStringLiteral("receipt"), QStringLiteral("test-page"), QStringLiteral("pix-receipt")});
}

void TestReceiptBytes::golden() {
    QFETCH(GoldenCase, c);
    QCOMPARE(c.build(), c.expected);
}

void TestReceiptBytes::piecesKeepTheirOrder() {
    // Pieces join with no separator: "1/2   " and "R$ 36" become one line, and line("") only
    // closes it with "\r\n". control bytes then go out as given, while text passes through the
    // Pc850 encoder.
    ReceiptText receipt{TextEncoder(CodePage::Pc850)};
    receipt.text(u"1/2   ").text(u"R$ 36").line(u"").control('\x0F').line(u"Ação");
    QCOMPARE(receipt.bytes(), QByteArray("1/2   R$ 36\r\n\x0F"
                                         "A\x87\xC6o\r\n"));
}

QTEST_GUILESS_MAIN(TestReceiptBytes)
#include "test_receipt_bytes.moc"
