/*
 * Shows the operator and terminal handed in as read-only fields and an editable change fund. On Ok
 * it opens a drawer through drawer_session::open with the business date given at construction.
 * m_opened is filled only when open succeeds, and only then does the window accept. A fund the
 * field refuses, or a DataError from open, keeps the window open for a correction.
 */
#include "drawer/open_drawer_dialog.h"

#include "drawer/amount_field.h"
#include "drawer/drawer_error.h"
#include "ui/prompt.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velkora::drawer {

namespace {
const QString kCaption = QStringLiteral("Abrir Caixa");
}

OpenDrawerDialog::OpenDrawerDialog(data::Database& db, const QString& operatorName,
                                   const QString& terminal, const QDate& businessDate,
                                   QWidget* parent)
    : QDialog(parent), m_db(db), m_businessDate(businessDate) {
    setObjectName(QStringLiteral("AbrirCaixa"));
    setWindowTitle(kCaption);
    m_operator = new QLineEdit(operatorName, this);
    m_operator->setObjectName(QStringLiteral("EdOperador"));
    // The operator and terminal are read back from these editors in onOk, so the values handed in
    // are the ones stored.
    m_operator->setReadOnly(true);
    m_terminal = new QLineEdit(terminal, this);
    m_terminal->setObjectName(QStringLiteral("EdTerminal"));
    m_terminal->setReadOnly(true);
    // The fund starts at 0,00 and is selected below, so typing replaces it at once.
    m_fund = new QLineEdit(QStringLiteral("0,00"), this);
    m_fund->setObjectName(QStringLiteral("EdFundo"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Operador:"), m_operator);
    form->addRow(QStringLiteral("Terminal:"), m_terminal);
    form->addRow(QStringLiteral("Fundo de troco (R$):"), m_fund);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtOk"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Abrir"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancela"));
    connect(buttons, &QDialogButtonBox::accepted, this, &OpenDrawerDialog::onOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    m_fund->setFocus();
    m_fund->selectAll();
}

void OpenDrawerDialog::onOk() {
    const std::optional<Money> fund = amount_field::read(m_fund, kCaption, Money(), false);
    if (!fund)
        return;
    try {
        // Refusals from open, such as a terminal that already has an open drawer, arrive as a
        // DataError and are shown in a box.
        m_opened = drawer_session::open(m_db, m_terminal->text(), m_operator->text(), *fund,
                                        m_businessDate);
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, kCaption, e.message(), e.detail());
        return;
    }
    accept();
}

} // namespace velkora::drawer
