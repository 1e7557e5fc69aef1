#pragma once

#include "numbers/money.h"

#include <QFrame>
#include <optional>

class QButtonGroup;
class QLineEdit;
class QPushButton;

namespace velkora::service {

// The payment panel of the comanda window (pnlPgto): the total, the amount
// paid, the change and the means of payment. "Confirma" asks, refuses an
// amount below the total and then hands the amount and the means to its
// window (closeRequested); "Cancela" hides it and nothing is written.
// Enter and Tab in its fields move to the next control.
class PaymentPanel : public QFrame {
    Q_OBJECT

public:
    explicit PaymentPanel(QWidget* parent = nullptr);

    // Shows the panel with the total, paid 0,00, change 0,00 and the means
    // of payment stored on the comanda; focus on "PAGO".
    void open(numbers::Money total, const QString& means);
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

    numbers::Money m_total;
    QLineEdit* m_totalEdit = nullptr;       // eTotal
    QLineEdit* m_paidEdit = nullptr;        // ePago
    QLineEdit* m_changeEdit = nullptr;      // eTroco
    QButtonGroup* m_means = nullptr;        // RadioPagamentos
    QPushButton* m_confirmButton = nullptr; // Button2
    QPushButton* m_cancelButton = nullptr;  // Button5
};

} // namespace velkora::service
