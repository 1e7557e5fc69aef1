#include "service/payment_panel.h"

#include "data/data_error.h"
#include "service/comanda_closing.h"
#include "ui/prompt.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velkora::service {

namespace {
const QString kCaption = QStringLiteral("Venda Balcão / Mesas");
const QString kCloseQuestion = QStringLiteral("ATENÇÃO\nDeseja realmente fechar esta comanda ?");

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
    m_means = new QButtonGroup(this);
    const QStringList& means = ComandaClosing::paymentMeans();
    const int rows = int(means.size() + 1) / 2;
    for (int i = 0; i < means.size(); ++i) {
        auto* button = new QRadioButton(means.at(i), group);
        m_means->addButton(button, i);
        grid->addWidget(button, i % rows, i / rows);
    }
    layout->addWidget(group);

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
    m_paidEdit->installEventFilter(this);
    for (QAbstractButton* b : m_means->buttons())
        b->installEventFilter(this);
    hide();
}

void PaymentPanel::open(numbers::Money total, const QString& means) {
    m_total = total;
    m_totalEdit->setText(total.text());
    m_paidEdit->setText(numbers::Money().text());
    m_changeEdit->setText(numbers::Money().text());
    const int chosen = int(ComandaClosing::paymentMeans().indexOf(means));
    m_means->button(chosen >= 0 ? chosen : 0)->setChecked(true);
    show();
    raise();
    m_paidEdit->setFocus(Qt::OtherFocusReason);
    m_paidEdit->selectAll();
}

void PaymentPanel::showTotal(numbers::Money total) {
    m_total = total;
    m_totalEdit->setText(total.text());
    paidChanged();
    m_paidEdit->setFocus(Qt::OtherFocusReason);
    m_paidEdit->selectAll();
}

std::optional<numbers::Money> PaymentPanel::paid() const {
    return numbers::Money::parse(m_paidEdit->text());
}

void PaymentPanel::paidChanged() {
    try {
        const auto amount = paid();
        m_changeEdit->setText(
            (amount ? ComandaClosing::change(m_total, *amount) : numbers::Money()).text());
    } catch (const data::DataError&) {
        m_changeEdit->clear(); // not a number yet; "Confirma" says why
    }
}

void PaymentPanel::confirm() {
    if (!ui::Prompt::yesNo(this, kCaption, kCloseQuestion, ui::Icon::Warning))
        return;
    numbers::Money amount;
    try {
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
    emit closeRequested(amount, ComandaClosing::paymentMeans().value(m_means->checkedId()));
}

void PaymentPanel::cancel() {
    hide();
}

bool PaymentPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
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
