#include "../pix/qr_reader.h"
#include "base/clock.h"
#include "comanda_window_test.h"
#include "numbers/money.h"
#include "service/payment_panel.h"

#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace velkora;
using numbers::Money;
using service::PaymentPanel;

namespace {

const pix::PixReceiver kReceiver{QStringLiteral("pizzaria@bella.com.br"),
                                 QStringLiteral("PIZZARIA BELLA"), QStringLiteral("SANTOS")};

template <typename T> T* childOf(QWidget* parent, const char* name) {
    T* w = parent->findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

QStringList meansShown(QWidget* parent) {
    QStringList out;
    for (QRadioButton* r :
         childOf<QWidget>(parent, "RadioPagamentos")->findChildren<QRadioButton*>())
        out << r->text();
    return out;
}

QRadioButton* meansButton(QWidget* parent, const QString& text) {
    for (QRadioButton* r :
         childOf<QWidget>(parent, "RadioPagamentos")->findChildren<QRadioButton*>())
        if (r->text() == text)
            return r;
    return nullptr;
}

// What a phone reads off the code on screen.
QString codeOnScreen(QWidget* parent) {
    const QPixmap shown = childOf<QLabel>(parent, "imgPix")->pixmap();
    QString error;
    const QString text = qr_reader::decode(shown.toImage(), &error);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return text;
}

} // namespace

// "PIX" in the payment panel: offered only with a key, the code of the
// total on screen (read back by a real QR decoder) with the amount and the
// receiver, paid = total with no change, and the comanda closed as "PIX".
class TestPaymentPix : public testing::ComandaWindowTest {
    Q_OBJECT

private slots:
    void init() {
        startSession();
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(21, 5, 9)));
        m_fx->addProduct(7, QStringLiteral("REFRIGERANTE"), 6.5, 3);
        m_fx->addProduct(25, QStringLiteral("PRATO FEITO"), 25, 2);
    }
    void cleanup() {
        endSession();
        Clock::reset();
    }

    // Without a key the means are the eight of ever, in their order; a
    // comanda stored as "PIX" opens on "DINHEIRO".
    void noKeyNoPix() {
        PaymentPanel panel;
        panel.setPixReceiver(std::nullopt);
        const QStringList eight{"DINHEIRO",      "CHEQUE A VISTA", "CHEQUE PRE", "CARTAO CREDITO",
                                "CARTAO DEBITO", "TICKET",         "A PRAZO",    "OUTROS"};
        QCOMPARE(meansShown(&panel), eight);
        panel.open(Money::fromCents(3800), QStringLiteral("PIX"), 5);
        QVERIFY(meansButton(&panel, QStringLiteral("DINHEIRO"))->isChecked());
        QVERIFY(!childOf<QFrame>(&panel, "pnlPix")->isVisibleTo(&panel));
        QVERIFY(panel.pixPayload().isEmpty());

        // a key taken away while "PIX" is chosen goes back to "DINHEIRO"
        panel.setPixReceiver(kReceiver);
        QCOMPARE(meansShown(&panel), eight + QStringList{"PIX"});
        meansButton(&panel, QStringLiteral("PIX"))->click();
        QVERIFY(!panel.pixPayload().isEmpty());
        panel.setPixReceiver(std::nullopt);
        QCOMPARE(meansShown(&panel), eight);
        QVERIFY(meansButton(&panel, QStringLiteral("DINHEIRO"))->isChecked());
        QVERIFY(panel.pixPayload().isEmpty());
    }

    // "PIX" shows the code of the total for the order, large enough for a
    // phone, the amount and the receiver beside it; paid is the total and
    // cannot be typed over; a new total makes a new code; another means
    // hides it and "PAGO" can be typed again.
    void pixShowsTheCodeOfTheTotal() {
        PaymentPanel panel;
        panel.setPixReceiver(kReceiver);
        panel.open(Money::fromCents(3275), QStringLiteral("DINHEIRO"), 1234);
        panel.show();
        meansButton(&panel, QStringLiteral("PIX"))->click();
        QVERIFY(childOf<QFrame>(&panel, "pnlPix")->isVisible());
        QCOMPARE(panel.pixPayload(), kReceiver.payload(Money::fromCents(3275), 1234));
        QCOMPARE(codeOnScreen(&panel), panel.pixPayload());
        QVERIFY(childOf<QLabel>(&panel, "imgPix")->pixmap().width() >= 250);
        const QString beside = childOf<QLabel>(&panel, "lblPix")->text();
        QVERIFY2(beside.contains(QStringLiteral("R$ 32,75")) &&
                     beside.contains(QStringLiteral("PIZZARIA BELLA")),
                 qPrintable(beside));
        QCOMPARE(childOf<QLineEdit>(&panel, "ePago")->text(), QStringLiteral("32,75"));
        QVERIFY(childOf<QLineEdit>(&panel, "ePago")->isReadOnly());
        QCOMPARE(childOf<QLineEdit>(&panel, "eTroco")->text(), QStringLiteral("0,00"));

        panel.showTotal(Money::fromCents(4000));
        QCOMPARE(codeOnScreen(&panel), kReceiver.payload(Money::fromCents(4000), 1234));
        QCOMPARE(childOf<QLineEdit>(&panel, "ePago")->text(), QStringLiteral("40,00"));

        meansButton(&panel, QStringLiteral("CARTAO DEBITO"))->click();
        QVERIFY(!childOf<QFrame>(&panel, "pnlPix")->isVisible());
        QVERIFY(!childOf<QLineEdit>(&panel, "ePago")->isReadOnly());

        // opened again on a comanda stored as "PIX": the code at once
        panel.open(Money::fromCents(100), QStringLiteral("PIX"), 7);
        QCOMPARE(codeOnScreen(&panel), kReceiver.payload(Money::fromCents(100), 7));
    }

    // A [PIX] key the panel cannot use: the first payment says once why
    // "PIX" is not offered (warning, through the prompt); later payments and
    // the same settings given again say nothing; a good key, a cut name or
    // no key at all never speak.
    void unusableKeyToldOnce_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("told"); // in the message; empty: none
        QTest::newRow("CPF check digits wrong")
            << "529.982.247-24"
            << "BELLA"
            << "SANTOS"
            << "o CPF 529.982.247-24 tem dígitos verificadores errados";
        QTest::newRow("e-mail without a domain") << "caixa@bella"
                                                 << "BELLA"
                                                 << "SANTOS"
                                                 << "o e-mail \"caixa@bella\"";
        QTest::newRow("no name") << "52998224725" << QString() << "SANTOS"
                                 << "Informe o nome e a cidade";
        QTest::newRow("no key") << QString() << QString() << QString() << QString();
        QTest::newRow("good key") << "52998224725"
                                  << "BELLA"
                                  << "SANTOS" << QString();
        QTest::newRow("name too long") << "52998224725"
                                       << "Pizzaria e Churrascaria Gaúcha Ltda"
                                       << "SANTOS" << QString();
    }
    void unusableKeyToldOnce() {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, city);
        QFETCH(QString, told);
        const pix::PixSettings settings = pix::PixSettings::of(key, name, city);
        PaymentPanel panel;
        panel.setPix(settings);
        QVERIFY(m_prompt->records().isEmpty()); // nothing before a payment
        QCOMPARE(meansShown(&panel).contains(QStringLiteral("PIX")), bool(settings.receiver));
        panel.open(Money::fromCents(3800), QStringLiteral("DINHEIRO"), 5);
        if (told.isEmpty()) {
            QVERIFY2(m_prompt->records().isEmpty(), qPrintable(m_prompt->texts().join(u'|')));
            return;
        }
        QCOMPARE(m_prompt->records().size(), 1);
        const ui::ScriptedPrompt::Record said = m_prompt->records().constFirst();
        QCOMPARE(said.icon, ui::Icon::Warning);
        QVERIFY2(
            said.text.contains(QStringLiteral("O PIX não está entre as formas de pagamento")) &&
                said.text.contains(told) &&
                said.text.contains(QStringLiteral("Configurações, aba Pix")),
            qPrintable(said.text));
        panel.cancel();
        panel.open(Money::fromCents(1000), QStringLiteral("DINHEIRO"), 6);
        panel.setPix(settings);
        panel.open(Money::fromCents(1000), QStringLiteral("DINHEIRO"), 6);
        QCOMPARE(m_prompt->records().size(), 1);
    }

    // Through the comanda window: a [PIX] key it cannot use is said once, at
    // the first payment (F6), and "PIX" is not offered.
    void comandaWindowTellsAnUnusableKey() {
        writeConfig("[PIX]\r\nCHAVE=caixa@bella\r\nNOME=Pizzaria Bella\r\nCIDADE=Santos\r\n");
        m_window = std::make_unique<service::ComandaWindow>();
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        newComanda();
        typeCode(QStringLiteral("25"));
        const qsizetype before = m_prompt->records().size();
        QTest::keyClick(m_window.get(), Qt::Key_F6);
        QCOMPARE(m_prompt->records().size(), before + 1);
        QVERIFY(m_prompt->texts().last().contains(QStringLiteral("o e-mail \"caixa@bella\"")));
        QVERIFY(!meansShown(m_window.get()).contains(QStringLiteral("PIX")));
    }

    // Through the comanda window: [PIX] of CONFIG.INI offers "PIX" (F6), its
    // code carries the comanda's total, and "Confirma" closes the comanda
    // paid with the total, no change, stored as "PIX".
    void comandaClosedByPix() {
        writeConfig("[PIX]\r\nCHAVE=+55 (13) 98765-4321\r\nNOME=Pizzaria Bella\r\n"
                    "CIDADE=Santos\r\n");
        m_window = std::make_unique<service::ComandaWindow>();
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        newComanda();
        typeCode(QStringLiteral("25"));
        typeCode(QStringLiteral("7"), QStringLiteral("02"));
        QTest::keyClick(m_window.get(), Qt::Key_F6);
        QCOMPARE(edit("eTotal")->text(), QStringLiteral("38,00"));
        meansButton(m_window.get(), QStringLiteral("PIX"))->click();
        const QString read = codeOnScreen(m_window.get());
        QVERIFY2(read.contains(QStringLiteral("0114+5513987654321")) &&
                     read.contains(QStringLiteral("540538.00")) &&
                     read.contains(QStringLiteral("5914PIZZARIA BELLA6006SANTOS")),
                 qPrintable(read));
        m_prompt->answer(ui::Answer::Yes);
        QTest::mouseClick(button("Button2"), Qt::LeftButton);
        QCOMPARE(m_prompt->texts().last(), QStringLiteral("Comanda Fechada com sucesso!"));
        QCOMPARE(m_fx->value(QStringLiteral("SELECT fechado || '|' || quote(pago) || '|' || "
                                            "quote(troco) || '|' || forpagamento FROM pedidos"))
                     .toString(),
                 QStringLiteral("SIM|38.0|0.0|PIX"));
    }
};

QTEST_MAIN(TestPaymentPix)
#include "test_payment_pix.moc"
