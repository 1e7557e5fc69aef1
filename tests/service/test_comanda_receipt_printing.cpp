#include "../printing/scripted_backend.h"
#include "../printing/test_cups.h"
#include "base/clock.h"
#include "comanda_window_test.h"
#include "data/dataset.h"
#include "printing/cups_backend.h"
#include "service/comanda_book.h"
#include "service/comanda_window.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace velkora;
using service::ComandaWindow;

namespace {

struct Item {
    double quantity;
    QString name;
    double unitPrice;
    double total;
};

// A comanda on table 007 whose stored total is stale: the receipt must show
// the total recalculated from its items, discount and addition.
void seedComanda(data::Database& db) {
    data::Dataset orders(QStringLiteral("pedidos.db"), db);
    orders.open();
    const double code =
        service::comanda_book::openComanda(orders, QDate(2026, 12, 17), QTime(20, 0));
    orders.setValue(QStringLiteral("Mesa"), QStringLiteral("007"));
    orders.setValue(QStringLiteral("Nome"), QStringLiteral("JOSÉ DA SILVA"));
    orders.setValue(QStringLiteral("Entregador"), QStringLiteral("JOAO"));
    orders.setValue(QStringLiteral("Desconto"), 10.0);
    orders.setValue(QStringLiteral("Acrescimo"), 2.5);
    orders.setValue(QStringLiteral("Total"), 1.0);
    orders.post();
    data::Dataset items(QStringLiteral("prodpedidos.DB"), db);
    items.open();
    const QList<Item> lines{{2, QStringLiteral("REFRIGERANTE LATA"), 5, 10},
                            {0.5, QStringLiteral("PIZZA CALABRESA"), 36, 36},
                            {0.5, QStringLiteral("PIZZA MUSSARELA"), 36, 0},
                            {0.33, QStringLiteral("PIZZA PORTUGUESA"), 42, 42},
                            {1, QStringLiteral("CAFÉ ESPECIAL"), 2257.5, 2257.5}};
    for (const Item& line : lines) {
        items.append();
        items.setValue(QStringLiteral("Codigo"), code);
        items.setValue(QStringLiteral("CodProduto"), 1);
        items.setValue(QStringLiteral("NomeProduto"), line.name);
        items.setValue(QStringLiteral("Quantidade"), line.quantity);
        items.setValue(QStringLiteral("Valor"), line.unitPrice);
        items.setValue(QStringLiteral("ValorTotal"), line.total);
        items.post();
    }
}

// The receipt as the printer must receive it: the lines written out by hand
// in golden/comanda-receipt.txt (Latin-1 letters only, whose Windows-1252
// bytes are their Latin-1 bytes), each with CR LF, then the model's ending
// as the printer's manual gives it. customer, when given, stands in the
// customer line for the golden file's.
QByteArray expectedBytes(const QByteArray& ending, const QString& customer = QString()) {
    QFile golden(QStringLiteral(VELKORA_SERVICE_GOLDEN "/comanda-receipt.txt"));
    if (!golden.open(QIODevice::ReadOnly))
        qFatal("no golden receipt");
    QByteArray out;
    for (QString line : QString::fromUtf8(golden.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (!customer.isEmpty() && line.startsWith(QLatin1String("Cliente...: ")))
            line = QStringLiteral("Cliente...: ") + customer;
        out += line.toLatin1() + "\r\n";
    }
    return out + ending;
}

const QString kCut = QStringLiteral("Impressão Enviada com Sucesso!");
const QString kPlain = QStringLiteral("Impressão Padrão Enviada com Sucesso!");
const QByteArray kFiveLines = QByteArray("\r\n").repeated(5);

} // namespace

// "Imprime Comanda (F7)": the customer receipt of the current comanda, built
// from the database, through the print dialog to a raw queue.
class TestComandaReceiptPrinting : public testing::ComandaWindowTest {
    Q_OBJECT

    ScriptedBackend m_scripted;
    QHash<QString, QString> m_cups; // VELKORA_TEST_CUPS, when a scheduler runs

    void setModel(const QString& code) {
        m_fx->exec(QStringLiteral("DELETE FROM tbportaimpressora"));
        if (!code.isNull())
            m_fx->exec(
                QStringLiteral("INSERT INTO tbportaimpressora (daruma) VALUES ('%1')").arg(code));
    }
    void openOnTable(printing::PrinterBackend& backend, bool comandaOpen = true) {
        m_window = std::make_unique<ComandaWindow>();
        service::ShopDetails shop;
        shop.companyName = QStringLiteral("PIZZARIA BELLA NAPOLI");
        m_window->setShopDetails(shop);
        m_window->setPrinterBackend(backend);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(m_window->showTable(QStringLiteral("007")), comandaOpen);
    }
    QString capture() const { return m_cups.value(QStringLiteral("capture")); }
    QStringList capturedJobs() const {
        return QDir(capture()).entryList({QStringLiteral("job-*.bin")}, QDir::Files, QDir::Name);
    }

    // The jobs the printer behind the queue stored since before that hold
    // marker.
    QList<QByteArray> jobsWith(const QByteArray& marker, const QStringList& before) const {
        QList<QByteArray> out;
        for (const QString& name : capturedJobs()) {
            if (before.contains(name))
                continue;
            QFile f(QDir(capture()).filePath(name));
            if (f.open(QIODevice::ReadOnly))
                if (const QByteArray bytes = f.readAll(); bytes.contains(marker))
                    out << bytes;
        }
        return out;
    }

private slots:
    void initTestCase() {
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(21, 5, 9)));
        m_cups = testing::testCups();
        testing::useTestCupsForDialogs(m_cups);
    }
    void cleanupTestCase() { Clock::reset(); }
    void init() {
        startSession();
        writeConfig(
            QStringLiteral("[MENSAGEM]\nMSG1=VOLTE SEMPRE!\nMSG2=OBRIGADO PELA PREFERÊNCIA\n")
                .toUtf8());
        m_scripted = ScriptedBackend();
        seedComanda(m_fx->db());
    }
    void cleanup() { endSession(); }

    void throughCups_data() {
        QTest::addColumn<QString>("model"); // Daruma of tbPortaImpressora; null: no row
        QTest::addColumn<QByteArray>("ending");
        QTest::addColumn<QString>("message");
        QTest::newRow("D") << "D" << kFiveLines + QByteArray::fromHex("1b6d") << kCut;
        QTest::newRow("E") << "E" << kFiveLines + QByteArray::fromHex("1d564200") << kCut;
        QTest::newRow("B") << "B" << kFiveLines + QByteArray::fromHex("1b6d") << kCut;
        QTest::newRow("N") << "N" << QByteArray("\r\n").repeated(8) << kPlain;
        QTest::newRow("no printer row") << QString() << QByteArray("\r\n").repeated(8) << kPlain;
    }
    // F7 through the print dialog on a real CUPS raw queue: the receipt
    // reaches the printer byte for byte, the total recalculated first, and
    // the success message comes once CUPS reports the job done.
    void throughCups() {
        QFETCH(QString, model);
        QFETCH(QByteArray, ending);
        QFETCH(QString, message);
        if (m_cups.isEmpty())
            QSKIP("VELKORA_TEST_CUPS is not set (scripts/test.sh starts a CUPS scheduler)");
        setModel(model);
        // Each case's customer tells its job apart from every other job the
        // scheduler prints.
        const QString customer = QStringLiteral("JOSÉ DA SILVA ") + QTest::currentDataTag();
        m_fx->exec(QStringLiteral("UPDATE pedidos SET nome = '%1'").arg(customer));
        printing::CupsBackend cups;
        openOnTable(cups);
        const QStringList before = capturedJobs();
        QString chosen;
        m_prompt->onModal([&chosen](QDialog& dialog) {
            chosen = dialog.objectName() + dialog.windowTitle();
            return int(QDialog::Accepted);
        });
        m_prompt->answer(ui::Answer::Ok);
        QTest::keyClick(m_window.get(), Qt::Key_F7);
        QTRY_COMPARE_WITH_TIMEOUT(m_prompt->texts(), QStringList{message}, 15000);
        QVERIFY(!chosen.isEmpty()); // the print dialog was shown
        // CUPS may call the job done a moment before the printer behind the
        // queue has stored what it received.
        const QByteArray marker = customer.toLatin1() + "\r\n";
        QTRY_COMPARE_WITH_TIMEOUT(jobsWith(marker, before).size(), 1, 10000);
        QCOMPARE(jobsWith(marker, before).at(0), expectedBytes(ending, customer));
        QCOMPARE(m_fx->value(QStringLiteral("SELECT total FROM pedidos")).toDouble(), 2338.0);
    }

    // The button does what F7 does; a cancelled print dialog sends nothing
    // and says nothing.
    void cancelledDialogSendsNothing() {
        setModel(QStringLiteral("E"));
        openOnTable(m_scripted);
        m_prompt->onModal([](QDialog&) { return int(QDialog::Rejected); });
        QTest::mouseClick(button("btnImprimeComanda"), Qt::LeftButton);
        QCOMPARE(m_prompt->records().size(), 1); // the print dialog only
        QCOMPARE(m_prompt->records().at(0).kind, ui::ScriptedPrompt::Record::Kind::Modal);
        QCOMPARE(m_scripted.jobsStarted, 0);
    }

    // A spooler that refuses the printer: the error names it and no success
    // message follows.
    void refusedPrinterIsReported() {
        setModel(QStringLiteral("D"));
        m_scripted.refuseWith = QStringLiteral("A impressora \"%1\" não existe.");
        openOnTable(m_scripted);
        m_prompt->answer(ui::Answer::Ok);
        m_window->printReceiptOn(QStringLiteral("CAIXA"));
        QTRY_COMPARE_WITH_TIMEOUT(m_prompt->records().size(), 1, 10000);
        QCOMPARE(m_prompt->records().at(0).icon, ui::Icon::Error);
        QVERIFY(m_prompt->texts().at(0).contains(u"\"CAIXA\""));
        QVERIFY(!m_prompt->texts().at(0).contains(u"Sucesso"));
    }

    // The usual sequence: F7, then the comanda is closed at once while the
    // spooler still prints. The outcome is told over the main window, not
    // lost with the comanda window.
    void outcomeOutlivesTheWindow() {
        setModel(QStringLiteral("B"));
        m_scripted.states = {{ScriptedBackend::Phase::Waiting, {}},
                             {ScriptedBackend::Phase::Printing, {}},
                             {ScriptedBackend::Phase::Failed, {}}};
        QWidget mainWindow;
        m_window = std::make_unique<ComandaWindow>(&mainWindow);
        m_window->setPrinterBackend(m_scripted);
        QVERIFY(m_window->showTable(QStringLiteral("007")));
        m_window->printReceiptOn(QStringLiteral("CAIXA"));
        m_window.reset();
        m_prompt->answer(ui::Answer::Ok);
        QTRY_COMPARE_WITH_TIMEOUT(m_prompt->records().size(), 1, 10000);
        QCOMPARE(m_prompt->records().at(0).icon, ui::Icon::Error);
        QVERIFY(m_prompt->texts().at(0).contains(u"\"CAIXA\""));
        QVERIFY(m_scripted.received.startsWith(QByteArray(40, '=')));
    }

    // With a Pix key in CONFIG.INI, F7's receipt carries the code for the
    // comanda's total, its transaction id made from the comanda's number:
    // the Epson gets its own QR command with the payload in it, the others
    // a raster picture.
    void receiptCarriesThePixCode_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QByteArray>("code"); // bytes the code starts with
        QTest::newRow("E") << "E" << QByteArray::fromHex("1d286b");
        QTest::newRow("D") << "D" << QByteArray::fromHex("1d7630");
    }
    void receiptCarriesThePixCode() {
        QFETCH(QString, model);
        QFETCH(QByteArray, code);
        writeConfig("[PIX]\nCHAVE=pix@bellanapoli.com.br\nNOME=PIZZARIA BELLA NAPOLI\n"
                    "CIDADE=SAO PAULO\n");
        setModel(model);
        // The total as F7's recalculation leaves it.
        m_fx->exec(QStringLiteral("UPDATE pedidos SET total = 2338"));
        openOnTable(m_scripted);
        m_prompt->answer(ui::Answer::Ok);
        m_window->printReceiptOn(QStringLiteral("CAIXA"));
        QTRY_COMPARE_WITH_TIMEOUT(m_prompt->texts(), QStringList{kCut}, 10000);
        const QByteArray& bytes = m_scripted.received;
        QVERIFY(bytes.contains("TOTAL A PAGAR....:         R$ 2.338,00"));
        QVERIFY(bytes.contains("Pague com Pix"));
        QVERIFY(bytes.contains(code));
        if (model == QLatin1String("E")) {
            QVERIFY(bytes.contains("br.gov.bcb.pix"));
            QVERIFY(bytes.contains("54072338.00")); // the total the receipt shows
            QVERIFY(bytes.contains("PEDIDO1"));
        }
        // The code comes after the totals and before the attendant's line.
        QVERIFY(bytes.indexOf("TOTAL A PAGAR") < bytes.indexOf(code));
        QVERIFY(bytes.indexOf(code) < bytes.indexOf("ATENDENTE"));
    }

    // A code page CONFIG.INI names wrongly: said once, at the first
    // printout, which goes out in Windows-1252.
    void unknownCodePageIsSaidOnce() {
        writeConfig("[IMPRESSORAS]\nCODIFICACAO=CP437\n");
        setModel(QStringLiteral("D"));
        openOnTable(m_scripted);
        for (int print = 0; print < 2; ++print)
            m_prompt->answer(ui::Answer::Ok);
        m_prompt->answer(ui::Answer::Ok);
        m_window->printReceiptOn(QStringLiteral("CAIXA"));
        QTRY_COMPARE_WITH_TIMEOUT(m_prompt->texts().size(), 2, 10000);
        m_window->printReceiptOn(QStringLiteral("CAIXA"));
        QTRY_COMPARE_WITH_TIMEOUT(m_prompt->texts().size(), 3, 10000);
        QVERIFY2(m_prompt->texts().at(0).contains(QStringLiteral("\"CP437\"")),
                 qPrintable(m_prompt->texts().at(0)));
        QCOMPARE(m_prompt->texts().mid(1), QStringList(2, kCut));
        QVERIFY(m_scripted.received.contains("Cliente...: JOS\xC9 DA SILVA\r\n"));
    }

    // F7 with no printer installed, or a print server that does not answer:
    // no empty print dialog, a message saying why and how to add a printer.
    void noPrinterToChoose_data() {
        QTest::addColumn<bool>("serverAnswers");
        QTest::addColumn<QString>("says");
        QTest::newRow("no printer installed")
            << true << QStringLiteral("Nenhuma impressora está instalada");
        QTest::newRow("print server silent")
            << false << QStringLiteral("nenhuma impressora pode ser usada agora");
    }
    void noPrinterToChoose() {
        QFETCH(bool, serverAnswers);
        QFETCH(QString, says);
        setModel(QStringLiteral("D"));
        m_scripted.installed = {serverAnswers, {}};
        openOnTable(m_scripted);
        m_prompt->answer(ui::Answer::Ok);
        QTest::keyClick(m_window.get(), Qt::Key_F7);
        QCOMPARE(m_prompt->records().size(), 1);
        QCOMPARE(m_prompt->records().at(0).kind, ui::ScriptedPrompt::Record::Kind::Message);
        QVERIFY2(m_prompt->texts().at(0).contains(says), qPrintable(m_prompt->texts().at(0)));
        QCOMPARE(m_scripted.jobsStarted, 0);
    }

    // While the spooler is followed (up to 5 s) the window shows that it
    // prints, and F7 does not start a second receipt of the same comanda.
    void secondReceiptWaitsForTheFirst() {
        setModel(QStringLiteral("D"));
        m_scripted.states = {{ScriptedBackend::Phase::Waiting, {}},
                             {ScriptedBackend::Phase::Printing, {}}};
        openOnTable(m_scripted);
        m_window->printReceiptOn(QStringLiteral("CAIXA"));
        auto* notice = m_window->findChild<QWidget*>(QStringLiteral("printingNotice"));
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        m_prompt->answer(ui::Answer::Ok);
        QTest::keyClick(m_window.get(), Qt::Key_F7);
        QCOMPARE(m_prompt->records().size(), 1); // no print dialog
        QCOMPARE(m_prompt->records().at(0).kind, ui::ScriptedPrompt::Record::Kind::Message);
        QVERIFY2(m_prompt->texts().at(0).contains(u"ainda está sendo impresso"),
                 qPrintable(m_prompt->texts().at(0)));
        m_prompt->answer(ui::Answer::Ok);
        m_window->printReceiptOn(QStringLiteral("CAIXA"));
        QCOMPARE(m_prompt->texts().size(), 2);
        QCOMPARE(m_scripted.jobsStarted, 1);

        // Once the first one is told, the next may go.
        m_scripted.states = {{ScriptedBackend::Phase::Completed, {}}};
        m_prompt->answer(ui::Answer::Ok);
        QTRY_COMPARE_WITH_TIMEOUT(m_prompt->texts().size(), 3, 10000);
        QVERIFY(!m_window->findChild<QWidget*>(QStringLiteral("printingNotice")));
        m_prompt->answer(ui::Answer::Ok);
        m_window->printReceiptOn(QStringLiteral("CAIXA"));
        QCOMPARE(m_scripted.jobsStarted, 2);
        QTRY_COMPARE_WITH_TIMEOUT(m_prompt->texts().size(), 4, 10000);
        QCOMPARE(m_prompt->texts().at(2), kCut);
        QCOMPARE(m_prompt->texts().at(3), kCut);
        QVERIFY(!m_prompt->hasUnexpected());
    }

    // With no open comanda F7 says so and opens no print dialog.
    void noComanda() {
        m_fx->exec(QStringLiteral("UPDATE pedidos SET fechado = 'SIM'"));
        openOnTable(m_scripted, false);
        m_prompt->answer(ui::Answer::Ok);
        QTest::keyClick(m_window.get(), Qt::Key_F7);
        QCOMPARE(m_prompt->records().size(), 1);
        QVERIFY(m_prompt->texts().at(0).contains(u"Comanda não aberta"));
        QCOMPARE(m_scripted.jobsStarted, 0);
    }
};

QTEST_MAIN(TestComandaReceiptPrinting)
#include "test_comanda_receipt_printing.moc"
