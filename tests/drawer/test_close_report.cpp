// The close as a PDF through the report engine, read back with pdftotext.
#include "drawer/close_report.h"
#include "sample_close.h"
#include "support/test_files.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace velkora;

class TestCloseReport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
    }

    // Each row gives the copy flag passed to exportPdf, the lines that must each appear whole in
    // the extracted text, and a string that must appear nowhere in it. An empty absent string
    // checks nothing.
    void pdfReadBack_data() {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QStringList>("wanted");
        QTest::addColumn<QString>("absent");
        // These lines are shared by both prints. Each must equal one extracted line exactly, so
        // the spacing between columns as pdftotext renders it has to match too.
        const QStringList rows{
            QStringLiteral("PIZZARIA BELLA NAPOLI"),
            QStringLiteral("Descrição Esperado Contado Diferença"),
            QStringLiteral("Terminal CAIXA1 - Operador MARIA"),
            QStringLiteral("Abertura 15/03/2024 18:00 - Fechamento 15/03/2024 23:30"),
            QStringLiteral("DINHEIRO (2) 230,00 228,00 -2,00"),
            QStringLiteral("CARTAO CREDITO (1) 80,00 80,00 0,00"),
            QStringLiteral("PIX (1) 45,50 45,50 0,00"),
            QStringLiteral("Fundo de troco 100,00"),
            QStringLiteral("Sangrias 150,00"),
            QStringLiteral("Suprimentos 50,00"),
            QStringLiteral("Ticket médio 88,88"),
            QStringLiteral("Acréscimos 1.234,00"),
            QStringLiteral("Comissão garçom ANA (1) 3,30"),
            QStringLiteral("Entregador JOAO (2) - troco 8,00, taxas 7,20 80,00 78,00 -2,00"),
            QStringLiteral("Cancelado 15/03/2024 19:15 pedido 4 REFRIGERANTE por MARIA: CLIENTE "
                           "DESISTIU 6,50"),
            QStringLiteral("Motivo da diferença: TROCO ERRADO")};
        // A first print carries the plain title, and the copy mark must not appear anywhere in the
        // text.
        QTest::newRow("first print")
            << false << (QStringList{QStringLiteral("Fechamento de Caixa Nº 7")} + rows)
            << QStringLiteral("2ª VIA");
        // A reprint puts the copy mark in the title. Absent is empty here, so no text is excluded.
        QTest::newRow("reprint")
            << true << (QStringList{QStringLiteral("Fechamento de Caixa Nº 7 - 2ª VIA")} + rows)
            << QString();
    }
    void pdfReadBack() {
        QFETCH(bool, copy);
        QFETCH(QStringList, wanted);
        QFETCH(QString, absent);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("fechamento.pdf"));
        // exportPdf returns an empty optional on success and a message on failure. That message
        // becomes the test's failure text.
        const std::optional<QString> failure = drawer::close_report::exportPdf(
            testing::sampleClose(), copy, QStringLiteral("PIZZARIA BELLA NAPOLI"), pdf);
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        const QStringList lines = testing::pdfLines(pdf);
        const QString all = lines.join(QLatin1Char('\n'));
        // Each wanted line must equal a whole extracted line. On a miss, the full extracted text
        // is printed after the missing line so the difference can be seen.
        for (const QString& line : wanted)
            QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral("\n---\n") + all));
        // Checked against the joined text, so the mark is refused even inside a longer line.
        if (!absent.isEmpty())
            QVERIFY2(!all.contains(absent), qPrintable(all));
    }
};

// QTEST_MAIN rather than a GUI-less main, since the report engine renders the PDF.
QTEST_MAIN(TestCloseReport)
#include "test_close_report.moc"
