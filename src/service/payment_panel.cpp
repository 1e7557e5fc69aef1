/*
 * Builds and drives the payment frame of the comanda window: three money fields, radio buttons for
 * the means of payment and a Pix view, all made in the constructor. open() and showTotal() set the
 * total, and the paid field's textChanged feeds paidChanged(), which keeps the change field
 * current. Choosing a means runs showPixCode(), which under Pix locks the paid field to the total
 * and draws the code. setPixReceiver() adds or removes the Pix button at runtime. confirm() checks
 * the amount through ComandaClosing and emits closeRequested with the means named by the checked
 * button's id.
 */
#include "service/payment_panel.h"

#include "data/data_error.h"
#include "service/comanda_closing.h"
#include "service/device_printout.h"
#include "service/pix_code_image.h"
#include "ui/prompt.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velkora::service {

namespace {
const QString kCaption = QStringLiteral("Venda Balcão / Mesas");
const QString kCloseQuestion = QStringLiteral("ATENÇÃO\nDeseja realmente fechar esta comanda ?");
const QString kPix = QStringLiteral("PIX");
// Screen pixels per module of the Pix code: a code of 45 modules and its
// quiet zone come to about 320 pixels, which a phone reads at arm's length.
constexpr int kPixModulePixels = 6;

// Read-only fields also take no focus, so Tab never stops on the total or the change.
QLineEdit* moneyEdit(const QString& name, bool readOnly, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setReadOnly(readOnly);
    if (readOnly)
        edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}
} // namespace

PaymentPanel::PaymentPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("pnlPgto"));
    setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    m_totalEdit = moneyEdit(QStringLiteral("eTotal"), true, this);
    m_paidEdit = moneyEdit(QStringLiteral("ePago"), false, this);
    m_changeEdit = moneyEdit(QStringLiteral("eTroco"), true, this);
    fields->addRow(QStringLiteral("TOTAL........:"), m_totalEdit);
    fields->addRow(QStringLiteral("PAGO.........:"), m_paidEdit);
    fields->addRow(QStringLiteral("TROCO.......:"), m_changeEdit);
    layout->addLayout(fields);

    auto* group = new QGroupBox(QStringLiteral("Selecione o Tipo Recebimento $:  "), this);
    group->setObjectName(QStringLiteral("RadioPagamentos"));
    auto* grid = new QGridLayout(group);
    m_meansGrid = grid;
    m_means = new QButtonGroup(this);
    // Two columns of the means; "PIX", when offered, on a row of its own.
    const QStringList& means = ComandaClosing::paymentMeans();
    // Only the means listed before "PIX" get buttons here, each with its index in paymentMeans()
    // as id, so confirm() can map checkedId() back to the name. Example: with "PIX" at index 5,
    // shown is 5 and the rows are 3; buttons 0 to 4 land at (0,0), (1,0), (2,0), (0,1) and (1,1),
    // filling the first column top down.
    const int shown = int(means.indexOf(kPix));
    m_meansRows = (shown + 1) / 2;
    for (int i = 0; i < shown; ++i) {
        auto* button = new QRadioButton(means.at(i), group);
        m_means->addButton(button, i);
        grid->addWidget(button, i % m_meansRows, i / m_meansRows);
    }
    layout->addWidget(group);

    m_pixView = new QFrame(this);
    m_pixView->setObjectName(QStringLiteral("pnlPix"));
    auto* pixRow = new QHBoxLayout(m_pixView);
    m_pixCode = new QLabel(m_pixView);
    m_pixCode->setObjectName(QStringLiteral("imgPix"));
    m_pixText = new QLabel(m_pixView);
    m_pixText->setObjectName(QStringLiteral("lblPix"));
    QFont large = m_pixText->font();
    large.setPointSizeF(large.pointSizeF() * 1.5);
    large.setBold(true);
    m_pixText->setFont(large);
    pixRow->addWidget(m_pixCode);
    pixRow->addWidget(m_pixText, 1);
    m_pixView->hide();
    layout->addWidget(m_pixView);

    auto* buttons = new QHBoxLayout;
    m_confirmButton = new QPushButton(QStringLiteral("Confirma"), this);
    m_confirmButton->setObjectName(QStringLiteral("Button2"));
    m_cancelButton = new QPushButton(QStringLiteral("Cancela"), this);
    m_cancelButton->setObjectName(QStringLiteral("Button5"));
    for (QPushButton* b : {m_confirmButton, m_cancelButton}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(m_paidEdit, &QLineEdit::textChanged, this, &PaymentPanel::paidChanged);
    connect(m_confirmButton, &QPushButton::clicked, this, &PaymentPanel::confirm);
    connect(m_cancelButton, &QPushButton::clicked, this, &PaymentPanel::cancel);
    // Enter and Tab on the paid field and on each means button go through eventFilter(); the Pix
    // button, made later, installs the filter itself in setPixReceiver().
    m_paidEdit->installEventFilter(this);
    for (QAbstractButton* b : m_means->buttons())
        b->installEventFilter(this);
    // idToggled fires for the button losing its check as well as for the one gaining it; reacting
    // only to the gain runs showPixCode() once per change.
    connect(m_means, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            showPixCode();
    });
    hide();
    // With no Pix button yet this only runs showPixCode(), which leaves the paid field editable,
    // the payload empty and the Pix view hidden.
    setPixReceiver(std::nullopt);
}

void PaymentPanel::setPixReceiver(const std::optional<pix::PixReceiver>& receiver) {
    m_pixReceiver = receiver;
    // The button is made on the first receiver; later receivers only replace m_pixReceiver. Its id
    // is the index of "PIX" in paymentMeans(), and it sits on the row below the two columns.
    if (receiver && !m_pixButton) {
        const int id = int(ComandaClosing::paymentMeans().indexOf(kPix));
        m_pixButton = new QRadioButton(kPix, m_meansGrid->parentWidget());
        m_means->addButton(m_pixButton, id);
        m_meansGrid->addWidget(m_pixButton, m_meansRows, 0);
        m_pixButton->installEventFilter(this);
    } else if (!receiver && m_pixButton) {
        // Moving the check to the first means before removal keeps a means checked for
        // eventFilter(), which focuses the checked button, and for confirm(), which names it.
        if (m_pixButton->isChecked())
            m_means->button(0)->setChecked(true);
        m_means->removeButton(m_pixButton);
        delete m_pixButton;
        m_pixButton = nullptr;
    }
    // Redraws the code for the new receiver, or hides the view once Pix is gone.
    showPixCode();
}

void PaymentPanel::setPix(const pix::PixSettings& settings) {
    setPixReceiver(settings.receiver);
    // A problem is kept only while there is no receiver; a changed text clears the told flag, so
    // tellPixProblem() shows each distinct problem once, however often the settings are set again.
    const QString problem = settings.receiver ? QString() : settings.problem;
    if (problem != m_pixProblem)
        m_pixProblemTold = false;
    m_pixProblem = problem;
}

void PaymentPanel::tellPixProblem() {
    if (m_pixProblem.isEmpty() || m_pixProblemTold)
        return;
    // Set before the prompt so later opens with the same problem do not repeat it.
    m_pixProblemTold = true;
    ui::Prompt::current().message(
        this, {kCaption,
               QStringLiteral("O PIX não está entre as formas de pagamento: a chave Pix das "
                              "Configurações não pode ser usada.\n\n%1\n\nPeça ao responsável "
                              "que a corrija em Configurações, aba Pix.")
                   .arg(m_pixProblem),
               ui::Icon::Warning, ui::Buttons::Ok});
}

bool PaymentPanel::pixChosen() const {
    // The receiver is tested as well as the button, since showPixCode() dereferences it whenever
    // this returns true.
    return m_pixButton && m_pixButton->isChecked() && m_pixReceiver;
}

void PaymentPanel::showPixCode() {
    const bool chosen = pixChosen();
    // Read-only under Pix so the amount cannot differ from the total; editable again for every
    // other means.
    m_paidEdit->setReadOnly(chosen);
    if (!chosen) {
        m_pixPayload.clear();
        m_pixView->hide();
        return;
    }
    // Paid by Pix is the total exactly: no change.
    m_paidEdit->setText(m_total.text());
    // Rebuilt on every call, since showTotal() may have changed the total and the code must charge
    // the amount shown.
    m_pixPayload = m_pixReceiver->payload(m_total, m_order);
    m_pixCode->setPixmap(QPixmap::fromImage(pixCodeImage(m_pixPayload, kPixModulePixels)));
    m_pixText->setText(QStringLiteral("Pague com Pix\n%1\n%2\n%3")
                           .arg(device_printout::currency(m_total.toDouble()), m_pixReceiver->name,
                                m_pixReceiver->city));
    m_pixView->show();
}

void PaymentPanel::open(numbers::Money total, const QString& means, std::optional<double> order) {
    // Total and order are stored before showPixCode() runs, since the payload is built from both.
    m_total = total;
    m_order = order;
    m_totalEdit->setText(total.text());
    m_paidEdit->setText(numbers::Money().text());
    // Written after the paid field, so it replaces whatever paidChanged() derived from the zeroed
    // amount.
    m_changeEdit->setText(numbers::Money().text());
    // A means no longer offered ("PIX" without a key) is not chosen.
    QAbstractButton* chosen = m_means->button(int(ComandaClosing::paymentMeans().indexOf(means)));
    (chosen ? chosen : m_means->button(0))->setChecked(true);
    // Called outright because checking a button that is already checked emits no toggle, yet the
    // total may be new.
    showPixCode();
    show();
    raise();
    // After show() and raise(), so the warning appears over the visible panel.
    tellPixProblem();
    m_paidEdit->setFocus(Qt::OtherFocusReason);
    // Selecting the zero lets the first keystroke replace it.
    m_paidEdit->selectAll();
}

void PaymentPanel::showTotal(numbers::Money total) {
    m_total = total;
    m_totalEdit->setText(total.text());
    // Runs first so that under Pix the paid field takes the new total before the change is worked
    // out.
    showPixCode();
    // Called directly since, with the typed amount unchanged, no textChanged fires to recompute
    // the change against the new total.
    paidChanged();
    m_paidEdit->setFocus(Qt::OtherFocusReason);
    m_paidEdit->selectAll();
}

std::optional<numbers::Money> PaymentPanel::paid() const {
    // Both callers catch the DataError that parsing text which is not a number raises.
    return numbers::Money::parse(m_paidEdit->text());
}

void PaymentPanel::paidChanged() {
    try {
        const auto amount = paid();
        // An absent amount shows zero change rather than a change against nothing.
        m_changeEdit->setText(
            (amount ? ComandaClosing::change(m_total, *amount) : numbers::Money()).text());
    } catch (const data::DataError&) {
        m_changeEdit->clear(); // not a number yet; "Confirma" says why
    }
}

void PaymentPanel::confirm() {
    // The question comes before the amount is checked, so a refused amount is reported only after
    // the user has said yes.
    if (!ui::Prompt::yesNo(this, kCaption, kCloseQuestion, ui::Icon::Warning))
        return;
    numbers::Money amount;
    try {
        // An absent amount counts as zero, which paidCovers() then weighs against the total like
        // any other amount.
        amount = paid().value_or(numbers::Money());
    } catch (const data::DataError& e) {
        ui::Prompt::info(this, kCaption, e.message());
        m_paidEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!ComandaClosing::paidCovers(m_total, amount)) {
        ui::Prompt::info(this, kCaption, ComandaClosing::belowTotalMessage());
        m_paidEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    // checkedId() is the button's index in paymentMeans(), set in the constructor and in
    // setPixReceiver(), so value() maps it back to the means' name.
    emit closeRequested(amount, ComandaClosing::paymentMeans().value(m_means->checkedId()));
}

void PaymentPanel::cancel() {
    hide();
}

bool PaymentPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true swallows the key, so the normal tab chain does not also move focus.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
            auto* w = qobject_cast<QWidget*>(watched);
            // the next control: from "PAGO" to the means of payment, from
            // there to "Confirma"
            if (w == m_paidEdit)
                m_means->checkedButton()->setFocus(Qt::TabFocusReason);
            else
                m_confirmButton->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace velkora::service
