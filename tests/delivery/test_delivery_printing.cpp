// The delivery receipt through the print dialog to a real CUPS raw queue
// (scripts/cups-for-tests.sh), and the kitchen copy on a device file, from
// an order stored in an SQLite file; the prompt is scripted.
#include "../printing/test_cups.h"
#include "base/clock.h"
#include "data/dataset.h"
#include "delivery/delivery_desk.h"
#include "delivery/delivery_printing.h"
#include "delivery/stored_delivery.h"
#include "delivery_fixture.h"
#include "pix/pix_settings.h"
#include "printing/cups_backend.h"
#include "ui/scripted_prompt.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QWidget>
#include <QtTest>
#include <memory>

using namespace velkora;
using delivery::DeliveryDesk;
using delivery::DeliveryPrinting;

// Each test gets a new fixture, scripted prompt and window from init() and open(), and cleanup()
// takes them down. The CUPS settings and the fixed clock are set once for the whole run, so the
// printed times match the golden files.
class TestDeliveryPrinting : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::DeliveryFixture> m_fx;
    std::unique_ptr<ui::ScriptedPrompt> m_prompt;
    // Built from the scripted prompt, so cleanup() resets it before the prompt itself.
    std::unique_ptr<ui::ScopedPrompt> m_scope;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<data::Dataset> m_orders;
    std::unique_ptr<data::Dataset> m_items;
    std::unique_ptr<DeliveryDesk> m_desk;
    std::unique_ptr<printing::CupsBackend> m_cupsBackend;
    // Built last in open(), from the window, the desk and the backend, and reset first in
    // cleanup().
    std::unique_ptr<DeliveryPrinting> m_printing;
    QHash<QString, QString> m_cups; // VELKORA_TEST_CUPS, when a scheduler runs

    // A missing golden file stops the whole run through qFatal instead of failing one comparison.
    static QByteArray golden(const QString& name) {
        QFile file(QStringLiteral(VELKORA_DELIVERY_GOLDEN "/") + name);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("no golden file %s", qPrintable(name));
        return file.readAll();
    }

    // The order of the golden printouts, as stored.
    void seedOrder() {
        // The stored total is 0, so any later check that finds 2345.5 shows that printing
        // recalculated the order. Paid 2400 and change 54.5 are stored as they would be after that
        // recalculation.
        m_fx->exec(QStringLiteral(
            "INSERT INTO pedidos (codigo, tipo, fechado, nome, endereco, referencia, bairro, "
            "telefone, obs1, obs2, entregador, acrescimo, total, pago, troco, data) VALUES (8, "
            "'PEDIDO', 'NAO', 'JOSÉ DA SILVA', 'RUA DAS FLORES, 120', 'PERTO DA PADARIA', "
            "'CENTRO', '(85) 99876-5432', 'SEM CEBOLA', 'TROCO PARA 2.400', 'ZÉ MOTOBOY', 5, 0, "
            "2400, 54.5, '2026-12-17')"));
        // The placeholders are filled in order: product code, name, quantity, unit price, line
        // total and the kitchen flag. An empty QString leaves the flag as ''.
        const QString line = QStringLiteral(
            "INSERT INTO prodpedidos (codigo, codproduto, nomeproduto, quantidade, valor, "
            "valortotal, imprime) VALUES (8, %1, '%2', %3, %4, %5, '%6')");
        m_fx->exec(
            line.arg(1).arg(QStringLiteral("CALABRESA")).arg(2).arg(30).arg(60).arg(QString()));
        m_fx->exec(line.arg(2)
                       .arg(QStringLiteral("PIZZA CALABRESA"))
                       .arg(0.5)
                       .arg(34)
                       .arg(34)
                       .arg(QString()));
        // This half pizza has a line total of 0, which is how a half-and-half order stores its
        // cheaper flavour, so the total counts it once.
        m_fx->exec(line.arg(3)
                       .arg(QStringLiteral("PIZZA MUSSARELA"))
                       .arg(0.5)
                       .arg(34)
                       .arg(0)
                       .arg(QString()));
        // Quantity 0.33 is the third of a pizza that the receipt prints as a fraction.
        m_fx->exec(line.arg(4)
                       .arg(QStringLiteral("PIZZA PORTUGUESA"))
                       .arg(0.33)
                       .arg(42.5)
                       .arg(42.5)
                       .arg(QString()));
        // The only line flagged NAO, which the kitchen copy leaves out.
        m_fx->exec(line.arg(5)
                       .arg(QStringLiteral("REFRIGERANTE LATA"))
                       .arg(2)
                       .arg(6)
                       .arg(12)
                       .arg(QStringLiteral("NAO")));
        m_fx->exec(line.arg(6)
                       .arg(QStringLiteral("CHURRASCO PARA VINTE PESSOAS COM ACOMPANHAMENTOS"))
                       .arg(1)
                       .arg(2192)
                       .arg(2192)
                       .arg(QString()));
    }
    // The printer table is emptied first so that it holds just the one row for the requested
    // model.
    void setModel(const QString& code) {
        m_fx->exec(QStringLiteral("DELETE FROM tbportaimpressora"));
        m_fx->exec(
            QStringLiteral("INSERT INTO tbportaimpressora (daruma) VALUES ('%1')").arg(code));
    }

    // With no kitchen device the kitchen copy has nowhere to go. With no Pix receiver the receipt
    // carries no code.
    void open(const QString& kitchenDevice = QString(),
              const std::optional<pix::PixReceiver>& pixReceiver = std::nullopt) {
        m_window = std::make_unique<QWidget>();
        m_window->setWindowTitle(QStringLiteral("Terminal de Vendas"));
        m_orders = std::make_unique<data::Dataset>(QStringLiteral("pedidos.db"), m_fx->db());
        // The seeded order is stored with tipo PEDIDO and fechado NAO, so the filtered dataset
        // lists it.
        m_orders->setFilter(delivery::stored_delivery::kOpenDeliveriesFilter);
        m_orders->setFiltered(true);
        m_orders->open();
        m_items = std::make_unique<data::Dataset>(QStringLiteral("prodpedidos.DB"), m_fx->db());
        // The items follow the current order through Codigo, so they belong to the order that is
        // selected.
        m_items->setMaster(m_orders.get(), QStringLiteral("Codigo"), QStringLiteral("Codigo"));
        m_items->open();
        delivery::DeliverySettings settings;
        settings.order.businessDateText = QStringLiteral("17/12/2026");
        settings.order.commissionPercent = QStringLiteral("10");
        settings.order.message1 = QStringLiteral("    Agradecemos pela preferencia.");
        settings.order.message2 = QStringLiteral("         Volte Sempre!");
        // Spacing "0" matches kitchen-copy.bin, which ends with a single empty line.
        settings.printer.spacing = QStringLiteral("0");
        settings.printer.pix.receiver = pixReceiver;
        QWidget* window = m_window.get();
        // The question and info hooks go through the prompt with the test window as parent, so the
        // scripted answers reply to them. The third hook is ignored and the fourth is left empty.
        m_desk = std::make_unique<DeliveryDesk>(
            *m_orders, *m_items, settings,
            DeliveryDesk::Hooks{
                [window](const QString& q) { return ui::Prompt::yesNo(window, {}, q); },
                [window](const QString& text) { ui::Prompt::info(window, {}, text); },
                [](const QString&) {},
                {}});
        service::ShopDetails shop;
        shop.companyName = QStringLiteral("PIZZARIA BELLA NAPOLI");
        shop.kitchenDevice = kitchenDevice;
        m_cupsBackend = std::make_unique<printing::CupsBackend>();
        // The DeliveryPrinting is built from references to objects this class owns, so each of
        // them must outlive m_printing.
        m_printing = std::make_unique<DeliveryPrinting>(*m_window, *m_desk, shop, *m_cupsBackend);
        m_window->show();
    }

    // The folder where the test scheduler writes each job it receives.
    QString capture() const { return m_cups.value(QStringLiteral("capture")); }
    QStringList capturedJobs() const {
        return QDir(capture()).entryList({QStringLiteral("job-*.bin")}, QDir::Files, QDir::Name);
    }
    // Job files already there before a print are skipped, and so are files that cannot be read, so
    // only the jobs from this test count.
    QList<QByteArray> newJobs(const QStringList& before) const {
        QList<QByteArray> out;
        for (const QString& name : capturedJobs()) {
            QFile f(QDir(capture()).filePath(name));
            if (!before.contains(name) && f.open(QIODevice::ReadOnly))
                out << f.readAll();
        }
        return out;
    }

private slots:
    void initTestCase() {
        // The fixed clock puts the same printed time on every printout as on the golden files.
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(21, 5, 9)));
        // testCups() returns an empty hash when no scheduler runs, and the CUPS tests check for
        // that before doing anything.
        m_cups = testing::testCups();
        testing::useTestCupsForDialogs(m_cups);
    }
    void cleanupTestCase() { Clock::reset(); }
    void init() {
        m_fx = std::make_unique<testing::DeliveryFixture>();
        m_prompt = std::make_unique<ui::ScriptedPrompt>();
        m_scope = std::make_unique<ui::ScopedPrompt>(*m_prompt);
    }
    // Teardown runs in the reverse order of building, so nothing outlives what it was built from.
    // The prompt check comes after the window is gone, so any message shown while closing is
    // counted; a failure lists every text shown.
    void cleanup() {
        m_printing.reset();
        m_desk.reset();
        m_items.reset();
        m_orders.reset();
        m_window.reset();
        m_cupsBackend.reset();
        QVERIFY2(!m_prompt->hasUnexpected(),
                 qPrintable(m_prompt->texts().join(QLatin1String(" | "))));
        m_scope.reset();
        m_prompt.reset();
        m_fx.reset();
    }

    // The D, E and B models expect one success message and any other model expects another, so the
    // N row checks that second message.
    void receiptThroughCups_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("message");
        const QString cut = QStringLiteral("Impressão Enviada com Sucesso!");
        QTest::newRow("D") << "D" << cut;
        QTest::newRow("E") << "E" << cut;
        QTest::newRow("B") << "B" << cut;
        QTest::newRow("N") << "N" << QStringLiteral("Impressão Padrão Enviada com Sucesso!");
    }
    // "Imprime": the order recalculated (Total 0 → 2.345,50), the print
    // dialog, and the receipt reaches the printer byte for byte; the
    // model's message once CUPS reports the job done.
    void receiptThroughCups() {
        QFETCH(QString, model);
        QFETCH(QString, message);
        // Skips rather than fails when no scheduler was started.
        if (m_cups.isEmpty())
            QSKIP("VELKORA_TEST_CUPS is not set (scripts/test.sh starts a CUPS scheduler)");
        seedOrder();
        setModel(model);
        open();
        const QStringList before = capturedJobs();
        bool dialogShown = false;
        // The print dialog is accepted without being shown to anyone; the flag proves it was
        // reached.
        m_prompt->onModal([&dialogShown](QDialog&) {
            dialogShown = true;
            return int(QDialog::Accepted);
        });
        // Queued before printing, for the success message that follows.
        m_prompt->answer(ui::Answer::Ok);
        m_printing->printReceipt();
        // The message arrives only when CUPS reports the job done, so it is polled for up to 15
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(m_prompt->texts(), QStringList{message}, 15000);
        QVERIFY(dialogShown);
        // The capture file can appear after the message, so the test polls for exactly one new
        // job.
        QTRY_COMPARE_WITH_TIMEOUT(newJobs(before).size(), 1, 10000);
        // The bytes that reached the printer must equal the golden receipt for this model.
        QCOMPARE(newJobs(before).at(0), golden(QStringLiteral("receipt-%1.bin").arg(model)));
        // 0 before printing. The lines total 2340.5 and the fee 5 make 2345.5.
        QCOMPARE(m_fx->number(QStringLiteral("SELECT total FROM pedidos")), 2345.5);
    }

    // With a Pix receiver, "Imprime" puts the code for the order's total on
    // the receipt, for the customer to pay at the door.
    void receiptThroughCupsCarriesThePixCode() {
        if (m_cups.isEmpty())
            QSKIP("VELKORA_TEST_CUPS is not set (scripts/test.sh starts a CUPS scheduler)");
        seedOrder();
        setModel(QStringLiteral("E"));
        // The same order as in receiptThroughCups on model E, now with a Pix receiver, which is
        // the only difference in settings.
        open(QString(), pix::PixReceiver{QStringLiteral("pix@bellanapoli.com.br"),
                                         QStringLiteral("PIZZARIA BELLA NAPOLI"),
                                         QStringLiteral("FORTALEZA")});
        const QStringList before = capturedJobs();
        m_prompt->onModal([](QDialog&) { return int(QDialog::Accepted); });
        m_prompt->answer(ui::Answer::Ok);
        m_printing->printReceipt();
        QTRY_COMPARE_WITH_TIMEOUT(m_prompt->texts(),
                                  QStringList{QStringLiteral("Impressão Enviada com Sucesso!")},
                                  15000);
        QTRY_COMPARE_WITH_TIMEOUT(newJobs(before).size(), 1, 10000);
        const QByteArray job = newJobs(before).at(0);
        QVERIFY(job.contains("Pague com Pix\r\n"));
        // The recalculated total of 2345.50 appears inside the Pix payload.
        QVERIFY(job.contains("54072345.50")); // the recalculated total
        QVERIFY(job.contains("br.gov.bcb.pix"));
        // The code prints after the change line.
        QVERIFY(job.indexOf("TROCO") < job.indexOf("br.gov.bcb.pix"));
    }

    // The kitchen copy on the kitchen device, ESPACAMENTO 0.
    void kitchenCopyOnTheDevice() {
        seedOrder();
        // The temporary folder, and the device file inside it, is deleted at the end of the test.
        QTemporaryDir dir;
        const QString device = dir.filePath(QStringLiteral("cozinha.prn"));
        open(device);
        // The kitchen copy is written straight to the file: no print dialog, and no message.
        QVERIFY(m_printing->printKitchenCopy());
        QFile written(device);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), golden(QStringLiteral("kitchen-copy.bin")));
        // A success shows no prompt at all.
        QVERIFY(m_prompt->records().isEmpty());
    }

    // A kitchen device that cannot be written is said, naming it.
    void kitchenDeviceThatCannotBeWritten() {
        seedOrder();
        QTemporaryDir dir;
        // The folder sem-pasta does not exist, so the file cannot be created.
        const QString device = dir.filePath(QStringLiteral("sem-pasta/cozinha.prn"));
        open(device);
        m_prompt->answer(ui::Answer::Ok);
        // The failure is both returned and shown to the user, as exactly one message.
        QVERIFY(!m_printing->printKitchenCopy());
        QCOMPARE(m_prompt->records().size(), 1);
        QVERIFY(m_prompt->texts().first().contains(device));
    }

    // Without an order neither printout is made (no dialog, no file) and
    // the window says why.
    void noOrderPrintsNothing() {
        // No order is seeded, so the filtered dataset is empty.
        QTemporaryDir dir;
        const QString device = dir.filePath(QStringLiteral("cozinha.prn"));
        open(device);
        // One Ok for each of the two no-order messages.
        m_prompt->answer(ui::Answer::Ok);
        m_prompt->answer(ui::Answer::Ok);
        m_printing->printReceipt();
        QVERIFY(!m_printing->printKitchenCopy());
        // Both printouts show the same no-order text.
        QCOMPARE(m_prompt->texts(), QStringList(2, DeliveryDesk::kNoOrderToPrint));
        // The kitchen copy did not even create the device file.
        QVERIFY(!QFile::exists(device));
    }
};

// QTEST_MAIN creates the QApplication that the window, dialogs and CUPS polling need.
QTEST_MAIN(TestDeliveryPrinting)
#include "test_delivery_printing.moc"
