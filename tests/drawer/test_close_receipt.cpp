// The drawer's receipts per printer model and code page, against bytes laid
// out by hand (golden/make_expected.py).
#include "drawer/close_receipt.h"
#include "printing/printer_model.h"
#include "printing/text_encoder.h"
#include "sample_close.h"

#include <QFile>
#include <QtTest>

using namespace velkora;
using drawer::CloseRecord;
using printing::CodePage;
using printing::PrinterModel;
using testing::reais;
using testing::sampleClose;

namespace {

// Reads an expected byte file from the directory that VELKORA_DRAWER_GOLDEN names, and aborts the
// whole run with qFatal if the file cannot be opened.
QByteArray golden(const QString& name) {
    QFile f(QStringLiteral(VELKORA_DRAWER_GOLDEN "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no golden file %s", qPrintable(name));
    return f.readAll();
}

const QString kCompany = QStringLiteral("PIZZARIA BELLA NAPOLI");

} // namespace

class TestCloseReceipt : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs the copy flag, a printer model and a code page with the golden file its bytes
    // must equal exactly.
    void closeBytes_data() {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<PrinterModel>("model");
        QTest::addColumn<CodePage>("page");
        QTest::addColumn<QString>("file");
        QTest::newRow("Epson, Windows-1252")
            << false << PrinterModel::Epson << CodePage::Windows1252
            << QStringLiteral("close-E-1252.bin");
        QTest::newRow("2ª via, no cut, PC850") << true << PrinterModel::Other << CodePage::Pc850
                                               << QStringLiteral("close-copy-N-850.bin");
    }
    void closeBytes() {
        QFETCH(bool, copy);
        QFETCH(PrinterModel, model);
        QFETCH(CodePage, page);
        QFETCH(QString, file);
        // The encoder is built from the row's code page, so the same sample close gives different
        // bytes per page.
        const QByteArray bytes = drawer::close_receipt::bytes(sampleClose(), kCompany, copy, model,
                                                              printing::TextEncoder(page));
        QCOMPARE(bytes, golden(file));
    }

    void withdrawalSlip() {
        const drawer::DrawerMovement m{drawer::DrawerMovement::Kind::Withdrawal, reais(150),
                                       QStringLiteral("ENVELOPE DO COFRE"), QStringLiteral("MARIA"),
                                       QDateTime(QDate(2024, 3, 15), QTime(21, 5))};
        // A withdrawal of 150 on CAIXA1 for the Daruma model, using a default-constructed
        // TextEncoder, must equal withdrawal-D-1252.bin.
        QCOMPARE(drawer::close_receipt::movementBytes(m, QStringLiteral("CAIXA1"), kCompany,
                                                      PrinterModel::Daruma,
                                                      printing::TextEncoder()),
                 golden(QStringLiteral("withdrawal-D-1252.bin")));
    }

    // A long name or reason never runs past the 40 columns.
    void linesKeepToTheWidth() {
        CloseRecord c = sampleClose();
        // Seventy characters is longer than the 40-column width, so each field set to it must be
        // shortened or wrapped.
        const QString longText(70, QLatin1Char('X'));
        c.reason = longText;
        c.figures.session.terminal = longText;
        c.figures.means[1].means = longText;
        c.figures.commissions[0].person = longText;
        c.figures.deliverers[0].deliverer = longText;
        c.figures.cancellations[0].item = longText;
        c.figures.cancellations[0].user = longText;
        // The company name is also the long text, and the copy flag is set. Any line longer than
        // 40 UTF-16 units fails, and the line itself is shown.
        for (const QString& line : drawer::close_receipt::lines(c, longText, true))
            QVERIFY2(line.size() <= 40, qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestCloseReceipt)
#include "test_close_receipt.moc"
