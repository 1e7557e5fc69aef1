/*
 * Builds a dialog that shows a Pix payment code for an amount. The payload comes from the receiver
 * for the amount and the optional order, and it is kept so payload() returns exactly what the
 * image encodes. Next to the image is a large bold label with the amount in currency form, the
 * receiver's name and the city. The only button is OK, which accepts the dialog.
 */
#include "delivery/pix_code_dialog.h"

#include "service/device_printout.h"
#include "service/pix_code_image.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace velkora::delivery {

namespace {
// Screen pixels per module: a code of a few dozen modules stays readable
// from arm's length.
constexpr int kModulePixels = 8;
} // namespace

PixCodeDialog::PixCodeDialog(const pix::PixReceiver& receiver, numbers::Money amount,
                             std::optional<double> order, QWidget* parent)
    : QDialog(parent), m_payload(receiver.payload(amount, order)) {
    setObjectName(QStringLiteral("frmPix"));
    setWindowTitle(QStringLiteral("Pague com Pix"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* code = new QLabel(this);
    code->setObjectName(QStringLiteral("imgPix"));
    code->setPixmap(QPixmap::fromImage(service::pixCodeImage(m_payload, kModulePixels)));
    row->addWidget(code);
    auto* text = new QLabel(QStringLiteral("Pague com Pix\n%1\n%2\n%3")
                                .arg(service::device_printout::currency(amount.toDouble()),
                                     receiver.name, receiver.city),
                            this);
    text->setObjectName(QStringLiteral("lblPix"));
    QFont big = text->font();
    // Six points above the dialog's base font size, and bold, so the amount can be read from a
    // distance.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    text->setFont(big);
    row->addWidget(text);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

} // namespace velkora::delivery
