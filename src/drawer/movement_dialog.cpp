/*
 * Builds the Sangria or Suprimento window for one drawer session and, on Ok, reads the amount,
 * demands a reason, records the movement through drawer_session::move and then offers the slip for
 * printing. The session, user, company and printer backend are fixed at construction. m_recorded
 * is set only after a successful move, and printSlip reads it, so printing must come after
 * recording. A DataError from recording keeps the window open; one from reading the printer
 * settings skips the slip, but the window still accepts.
 */
#include "drawer/movement_dialog.h"

#include "data/data_error.h"
#include "data/profile_file.h"
#include "drawer/amount_field.h"
#include "drawer/close_receipt.h"
#include "printing/printer_settings.h"
#include "printing/text_encoder.h"
#include "printing/ui/printer_choice.h"
#include "printing/ui/receipt_sender.h"
#include "service/stored_printer_model.h"
#include "ui/prompt.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velkora::drawer {

MovementDialog::MovementDialog(data::Database& db, const DrawerSession& session,
                               DrawerMovement::Kind kind, const QString& user,
                               const QString& company, printing::PrinterBackend& backend,
                               QWidget* parent)
    : QDialog(parent), m_db(db), m_session(session), m_kind(kind), m_user(user), m_company(company),
      m_backend(backend) {
    const bool withdrawal = kind == DrawerMovement::Kind::Withdrawal;
    // The object name follows the kind and matches the text caption() returns.
    setObjectName(withdrawal ? QStringLiteral("Sangria") : QStringLiteral("Suprimento"));
    setWindowTitle(caption());
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("EdValor"));
    m_reason = new QLineEdit(this);
    m_reason->setObjectName(QStringLiteral("EdMotivo"));
    // The reason is capped at 100 characters in the editor itself.
    m_reason->setMaxLength(100);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Valor (R$):"), m_amount);
    form->addRow(QStringLiteral("Motivo:"), m_reason);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtOk"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Gravar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancela"));
    connect(buttons, &QDialogButtonBox::accepted, this, &MovementDialog::onOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    m_amount->setFocus();
}

QString MovementDialog::caption() const {
    return m_kind == DrawerMovement::Kind::Withdrawal ? QStringLiteral("Sangria")
                                                      : QStringLiteral("Suprimento");
}

void MovementDialog::onOk() {
    // With no value, onOk returns here and the window stays open for a correction.
    const std::optional<Money> amount = amount_field::read(m_amount, caption(), Money(), true);
    if (!amount)
        return;
    // A reason made only of spaces counts as blank; focus goes back to it so the user can type
    // one.
    if (m_reason->text().trimmed().isEmpty()) {
        ui::Prompt::current().message(
            this, {caption(), QStringLiteral("Informe o motivo."), ui::Icon::Warning});
        m_reason->setFocus();
        return;
    }
    try {
        // The trimmed reason is what gets stored; m_recorded stays empty if move throws.
        m_recorded = drawer_session::move(m_db, m_session.id, m_kind, *amount,
                                          m_reason->text().trimmed(), m_user);
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, caption(), e.message(), e.detail());
        return;
    }
    // The slip is offered only after the movement is stored, and accept follows whatever printSlip
    // does, since the movement is already recorded.
    printSlip();
    accept();
}

void MovementDialog::printSlip() {
    // Without a chosen printer no slip is printed, but the movement stays recorded.
    const std::optional<QString> printer = printing::choosePrinter(this, m_backend);
    if (!printer)
        return;
    printing::PrinterModel model = printing::PrinterModel::Other;
    printing::PrinterSettings settings;
    try {
        model = service::readPrinterModel(m_db);
        // The code page from the profile settings drives the TextEncoder that builds the slip
        // bytes.
        settings = printing::PrinterSettings::load(data::ProfileFile::config().read());
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, caption(), e.message(), e.detail());
        return;
    }
    // m_recorded is always set here, because onOk calls printSlip only after move succeeded.
    printing::sendReceipt(printing::outcomeWindow(this), *printer,
                          close_receipt::movementBytes(*m_recorded, m_session.terminal, m_company,
                                                       model,
                                                       printing::TextEncoder(settings.codePage)),
                          model, {}, m_backend);
}

} // namespace velkora::drawer
