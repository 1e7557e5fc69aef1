#include "../pix/qr_reader.h"
#include "base/clock.h"
#include "comanda_window_test.h"
#include "data/dataset.h"
#include "numbers/money.h"
#include "pix/pix_settings.h"
#include "service/comanda_window.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace velkora;
using data::Dataset;
using service::ComandaWindow;

namespace {

const QByteArray kRule = QByteArray(54, '-');
const QString kNoComanda =
    QStringLiteral("Prezado Operador:\nComanda não aberta para abrir uma Nova Tecle (F5)!");

// Lines as the device receives them, each ending with CR LF.
QByteArray crlfLines(const QList<QByteArray>& lines) {
    QByteArray out;
    for (const QByteArray& line : lines)
        out += line + "\r\n";
    return out;
}

QByteArray contentsOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// How many descriptors of this process are open on the file.
int openDescriptorsOn(const QString& path) {
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
        if (!target.isEmpty() && fd.symLinkTarget() == target)
            ++count;
    return count;
}

} // namespace

// The options panel of the comanda window: the bill on the counter printer
// device and the kitchen ticket on the kitchen printer device, written to
// real files named as the devices, on a real SQLite database.
class TestOptionsPanel : public testing::ComandaWindowTest {
    Q_OBJECT

    QString m_counterDevice;
    QString m_kitchenDevice;

    QFrame* panel() { return child<QFrame>("pnlOpcoes"); }

    void open() {
        m_window = std::make_unique<ComandaWindow>();
        service::ShopDetails shop;
        shop.companyName = QStringLiteral("CANTINA DO ZE");
        shop.address = QStringLiteral("AV. BRASIL, 500");
        shop.district = QStringLiteral("JARDIM");
        shop.city = QStringLiteral("CAMPINAS");
        shop.telephone = QStringLiteral("(19) 3232-0000");
        shop.counterDevice = m_counterDevice;
        shop.kitchenDevice = m_kitchenDevice;
        m_window->setShopDetails(shop);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // The window's first-open step (a new comanda or the table menu) is
        // queued by its show event: run it before the test types.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // A new comanda at table 007 served by JOAO, saved, with a plate and
    // two soft drinks (total 38,00).
    void comandaWithItems() {
        newComanda();
        for (auto [name, text] : {std::pair{"dblMesa", "007"}, std::pair{"dblGarcom", "JOAO"}}) {
            auto* box = child<QComboBox>(name);
            emit box->activated(box->findText(QLatin1String(text)));
        }
        QTest::mouseClick(button("btngravacomanda"), Qt::LeftButton);
        typeCode(QStringLiteral("25"));
        typeCode(QStringLiteral("7"), QStringLiteral("02"));
        QCOMPARE(m_fx->value(QStringLiteral("SELECT total FROM pedidos")).toDouble(), 38.0);
    }
    // Changes the current item's total in place, with no recalculation.
    void changeItemTotal(const QString& product, double total) {
        Dataset& items = m_window->items();
        QVERIFY(items.locate(QStringLiteral("NomeProduto"), product));
        items.edit();
        items.setValue(QStringLiteral("ValorTotal"), total);
        items.post();
    }
    void clickOption(const char* name) {
        if (!panel()->isVisible())
            QTest::mouseClick(button("btnOpcoes"), Qt::LeftButton);
        QVERIFY(panel()->isVisible());
        QTest::mouseClick(button(name), Qt::LeftButton);
    }
    QByteArray heading() {
        return crlfLines({"\x0f", "", "CANTINA DO ZE                                     "});
    }
    QByteArray comandaLines() {
        return crlfLines({"Comanda No.: 1                                    ",
                          "Mesa No....: 007                                  ",
                          "Data.......: 17/12/2026 Hora: 21:05:09", ""});
    }

private slots:
    void init() {
        startSession();
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(21, 5, 9)));
        m_counterDevice = m_fx->folder() + QStringLiteral("/balcao.prn");
        m_kitchenDevice = m_fx->folder() + QStringLiteral("/cozinha.prn");
        m_fx->addProduct(7, QStringLiteral("REFRIGERANTE"), 6.5, 3);
        m_fx->addProduct(25, QStringLiteral("PRATO FEITO"), 25, 2);
        m_fx->addProduct(30, QStringLiteral("PÃO DE QUEIJO"), 4, 2);
        m_fx->addWaiter(1, QStringLiteral("JOAO"));
    }
    void cleanup() {
        endSession();
        Clock::reset();
    }

    // "Opções" shows the panel and hides it again; nothing prints.
    void optionsButtonShowsThePanel() {
        open();
        QVERIFY(!panel()->isVisible());
        QTest::mouseClick(button("btnOpcoes"), Qt::LeftButton);
        QVERIFY(panel()->isVisible());
        QCOMPARE(button("RzButton1")->text(), QStringLiteral("Balcão"));
        QCOMPARE(button("RzButton2")->text(), QStringLiteral("Cozinha"));
        QTest::mouseClick(button("btnOpcoes"), Qt::LeftButton);
        QVERIFY(!panel()->isVisible());
        QVERIFY(m_prompt->records().isEmpty());
    }

    // "Balcão" recalculates first (an item total changed in place counts: it
    // was stored with the line already), writes the bill and hides the panel
    // without a message; ESPACAMENTO 0 ends it with one empty line.
    void billOnTheCounterDevice() {
        writeConfig("[IMPRESSORAS]\r\nESPACAMENTO=0\r\n");
        open();
        comandaWithItems();
        retype(edit("DBEdit4"), QStringLiteral("3"));
        QTest::keyClick(edit("DBEdit4"), Qt::Key_Return);
        changeItemTotal(QStringLiteral("REFRIGERANTE"), 15);
        QCOMPARE(m_fx->value(QStringLiteral("SELECT total FROM pedidos")).toDouble(), 37.0);

        const QStringList said = m_prompt->texts();
        clickOption("RzButton1");
        QCOMPARE(m_prompt->texts(), said);
        QVERIFY(!panel()->isVisible());
        QCOMPARE(m_fx->value(QStringLiteral("SELECT total FROM pedidos")).toDouble(), 37.0);
        const QByteArray expected =
            heading() +
            crlfLines({"AV. BRASIL, 500 - JARDIM                          ",
                       "CAMPINAS - Fone: (19) 3232-0000                   ", kRule}) +
            comandaLines() +
            crlfLines({"QTDE. PRODUTO                    VALOR UN  VALOR TOTAL", kRule,
                       "1     PRATO FEITO                 R$ 25,00    R$ 25,00",
                       "2     REFRIGERANTE                R$ 6,50     R$ 15,00", "", kRule,
                       "\x0fSUB-TOTAL R$...:                    \x12R$ 40,00",
                       "\x0f"
                       "DESCONTO R$....:                    \x12R$ 3,00",
                       "\x0f"
                       "ACRESCIMO R$...:                    \x12R$ 0,00",
                       "\x0fVALOR TOTAL R$.:                    \x12R$ 37,00", "\x0f" + kRule,
                       "GARCOM: JOAO", kRule, "AGRADECEMOS A PREFERENCIA !", ""});
        QCOMPARE(contentsOf(m_counterDevice), expected);
        QVERIFY(!QFile::exists(m_kitchenDevice));
    }

    // With a Pix key the bill carries the code of its total below the total
    // (a raster image, read back by a real QR decoder) with "Pague com Pix"
    // and the amount; the rest of the bill is as without it.
    void billCarriesThePixCode() {
        writeConfig("[IMPRESSORAS]\r\nESPACAMENTO=0\r\n[PIX]\r\nCHAVE=52998224725\r\n"
                    "NOME=Cantina do Zé\r\nCIDADE=Campinas\r\nPAPEL=58\r\n");
        open();
        comandaWithItems();
        clickOption("RzButton1");
        const QByteArray bill = contentsOf(m_counterDevice);
        const QByteArray total = crlfLines({"\x0fVALOR TOTAL R$.:                    \x12R$ 38,00",
                                            "\x0f" + kRule, "Pague com Pix", "Valor: R$ 38,00"});
        const qsizetype at = bill.indexOf(total);
        QVERIFY(at > 0);
        const qsizetype image = bill.indexOf("\x1d\x76\x30\x00");
        QCOMPARE(image, at + total.size());
        QVERIFY(bill.endsWith(
            crlfLines({kRule, "GARCOM: JOAO", kRule, "AGRADECEMOS A PREFERENCIA !", ""})));
        const pix::PixReceiver receiver{QStringLiteral("52998224725"),
                                        QStringLiteral("CANTINA DO ZE"),
                                        QStringLiteral("CAMPINAS")};
        QString error;
        QCOMPARE(qr_reader::decode(qr_reader::rasterImage(bill), &error),
                 receiver.payload(numbers::Money::fromCents(3800), 1));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(qr_reader::rasterImage(bill).width(), 384);
    }

    // "Cozinha" leaves off the items marked NAO, does not recalculate, is
    // encoded in the code page of the settings, and ESPACAMENTO -1 ends it
    // with no empty line.
    void kitchenTicketOnTheKitchenDevice() {
        writeConfig("[IMPRESSORAS]\nESPACAMENTO=-1\nCODIFICACAO=PC850\n");
        open();
        comandaWithItems();
        typeCode(QStringLiteral("30"), QStringLiteral("03"));
        Dataset& items = m_window->items();
        QVERIFY(items.locate(QStringLiteral("NomeProduto"), QStringLiteral("REFRIGERANTE")));
        m_window->toggleKitchenFlag();
        changeItemTotal(QStringLiteral("PRATO FEITO"), 99);
        // the line's new total was stored with it
        QCOMPARE(m_fx->value(QStringLiteral("SELECT total FROM pedidos")).toDouble(), 124.0);
        const QVariant header = m_fx->value(QStringLiteral("SELECT hora FROM pedidos"));

        const QStringList said = m_prompt->texts();
        clickOption("RzButton2");
        QCOMPARE(m_prompt->texts(), said);
        QVERIFY(!panel()->isVisible());
        // the ticket writes nothing
        QCOMPARE(m_fx->value(QStringLiteral("SELECT total FROM pedidos")).toDouble(), 124.0);
        QCOMPARE(m_fx->value(QStringLiteral("SELECT hora FROM pedidos")), header);
        const QByteArray expected =
            heading() + crlfLines({kRule}) + comandaLines() +
            crlfLines({"QTDE. PRODUTO                                         ", kRule,
                       "1     PRATO FEITO                 ",
                       "3     P\xc7O DE QUEIJO               ", "", kRule});
        QCOMPARE(contentsOf(m_kitchenDevice), expected);
        QVERIFY(!QFile::exists(m_counterDevice));
    }

    // A bad ESPACAMENTO stops the printout before its empty lines, says so
    // naming the device, releases it and leaves the panel open.
    void badSpacingIsToldAndTheDeviceReleased_data() {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<bool>("counter");
        QTest::addColumn<QByteArray>("lastLine");
        QTest::newRow("bill") << QByteArray("RzButton1") << true
                              << QByteArray("AGRADECEMOS A PREFERENCIA !");
        QTest::newRow("kitchen ticket") << QByteArray("RzButton2") << false << kRule;
    }
    void badSpacingIsToldAndTheDeviceReleased() {
        QFETCH(QByteArray, button);
        QFETCH(bool, counter);
        writeConfig("[IMPRESSORAS]\nESPACAMENTO=cinco\n");
        open();
        comandaWithItems();
        clickOption(button.constData());
        const QString device = counter ? m_counterDevice : m_kitchenDevice;
        QCOMPARE(m_prompt->records().last().icon, ui::Icon::Error);
        const QString text = m_prompt->texts().last();
        QVERIFY2(text.contains(QLatin1Char('"') + device + QLatin1Char('"')), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("ESPACAMENTO")), qPrintable(text));
        QVERIFY(panel()->isVisible());
        const QByteArray written = contentsOf(device);
        QFETCH(QByteArray, lastLine);
        QVERIFY(written.endsWith(QByteArray("\r\n" + lastLine + "\r\n")));
        QVERIFY(!written.endsWith("\r\n\r\n"));
        QCOMPARE(openDescriptorsOn(device), 0);
    }

    // A device that cannot be opened: the failure naming it, no file made.
    void deviceThatCannotBeOpened_data() { badSpacingIsToldAndTheDeviceReleased_data(); }
    void deviceThatCannotBeOpened() {
        QFETCH(QByteArray, button);
        QFETCH(bool, counter);
        const QString missing = m_fx->folder() + QStringLiteral("/sem-pasta/impressora.prn");
        (counter ? m_counterDevice : m_kitchenDevice) = missing;
        open();
        comandaWithItems();
        clickOption(button.constData());
        QCOMPARE(m_prompt->records().last().icon, ui::Icon::Error);
        const QString text = m_prompt->texts().last();
        QVERIFY2(text.contains(missing), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("não existe")), qPrintable(text));
        QVERIFY(!QFileInfo::exists(missing));
        QVERIFY(panel()->isVisible());
    }

    // With no comanda current, the window's "no comanda" message and no file.
    void noComandaPrintsNothing_data() { badSpacingIsToldAndTheDeviceReleased_data(); }
    void noComandaPrintsNothing() {
        QFETCH(QByteArray, button);
        open();
        clickOption(button.constData());
        QCOMPARE(m_prompt->texts(), QStringList{kNoComanda});
        QVERIFY(!QFile::exists(m_counterDevice));
        QVERIFY(!QFile::exists(m_kitchenDevice));
    }
};

QTEST_MAIN(TestOptionsPanel)
#include "test_options_panel.moc"
