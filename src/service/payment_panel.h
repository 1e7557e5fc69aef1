#pragma once

#include "numbers/money.h"
#include "pix/pix_settings.h"

#include <QFrame>
#include <optional>

class QButtonGroup;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velkora::service {

// The payment panel of the comanda window (pnlPgto): the total, the amount
// paid, the change and the means of payment. "Confirma" asks, refuses an
// amount below the total and then hands the amount and the means to its
// window (closeRequested); "Cancela" hides it and nothing is written.
// Enter and Tab in its fields move to the next control.
//
// Where the shop has a Pix key, "PIX" is one more means of payment: choosing
// it shows the payment code of the total beside the amount and the receiver,
// large enough for a phone to read, and the amount paid is the total.
class PaymentPanel : public QFrame {
    Q_OBJECT

public:
    explicit PaymentPanel(QWidget* parent = nullptr);

    // Shows the panel with the total, paid 0,00, change 0,00 and the means
    // of payment stored on the comanda; focus on "PAGO". order: the order's
    // number, which the Pix code's transaction id is made from.
    void open(numbers::Money total, const QString& means,
              std::optional<double> order = std::nullopt);
    // Who Pix payments go to; none takes "PIX" away. The panel starts
    // without; its window gives it [PIX] of the CONFIG.INI it has read.
    void setPixReceiver(const std::optional<pix::PixReceiver>& receiver);
    // [PIX] as its window read it: its receiver, and where the file names a
    // key that cannot be used, why; the first open() after says so once,
    // since the panel would have offered "PIX" there.
    void setPix(const pix::PixSettings& settings);
    // The payload of the Pix code shown; empty while "PIX" is not chosen.
    const QString& pixPayload() const { return m_pixPayload; }
    // The total shown, which "Confirma" closes the comanda for.
    numbers::Money total() const { return m_total; }
    // Shows a new total (the comanda changed meanwhile), keeping the amount
    // typed and the means chosen; the change follows.
    void showTotal(numbers::Money total);
    void confirm();
    void cancel();

signals:
    void closeRequested(numbers::Money paid, const QString& means);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paidChanged(); // ePagoChange
    std::optional<numbers::Money> paid() const;
    bool pixChosen() const;
    // Shows or hides the Pix code as the chosen means asks, for the total.
    void showPixCode();
    // Says once why "PIX" is missing, where a stored key cannot be used.
    void tellPixProblem();

    numbers::Money m_total;
    QLineEdit* m_totalEdit = nullptr;       // eTotal
    QLineEdit* m_paidEdit = nullptr;        // ePago
    QLineEdit* m_changeEdit = nullptr;      // eTroco
    QButtonGroup* m_means = nullptr;        // RadioPagamentos
    QPushButton* m_confirmButton = nullptr; // Button2
    QPushButton* m_cancelButton = nullptr;  // Button5
    QGridLayout* m_meansGrid = nullptr;
    int m_meansRows = 0;
    std::optional<pix::PixReceiver> m_pixReceiver;
    std::optional<double> m_order;
    QString m_pixPayload;
    QString m_pixProblem; // why a key written in [PIX] gives no receiver
    bool m_pixProblemTold = false;
    QRadioButton* m_pixButton = nullptr; // only while there is a receiver
    QFrame* m_pixView = nullptr;         // pnlPix
    QLabel* m_pixCode = nullptr;         // imgPix
    QLabel* m_pixText = nullptr;         // lblPix
};

} // namespace velkora::service
