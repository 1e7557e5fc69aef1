/*
 * Builds the business-date dialog, which shows today's date beside an editable masked date read
 * from the settings, with an optional picture above them. Each non-spontaneous show arms a queued
 * one-shot call to the login callback. A cancelled login, or "Cancela", ends the program through
 * endProgram. "Confirma" checks the text with BusinessDate::problem, writes it, records it and
 * accepts. m_leaving gates reject and closeEvent, so Escape and close requests do nothing until
 * one of these two paths sets it.
 */
#include "session/business_date_window.h"

#include "base/clock.h"
#include "base/program_identity.h"
#include "data/config_keys.h"
#include "data/data_error.h"
#include "data/profile_file.h"
#include "session/business_date.h"
#include "session/window_parts.h"
#include "ui/enter_moves_on.h"
#include "ui/picture_file.h"
#include "ui/prompt.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <variant>

namespace velkora::session {

namespace {
const QString kCaption = QStringLiteral("Data do Movimento");

// Wraps one widget in a titled group box with a horizontal layout; the group belongs to the given
// parent.
QGroupBox* box(const QString& title, QWidget* content, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(content);
    return group;
}
} // namespace

BusinessDateWindow::BusinessDateWindow(data::ProfileFile& settings, std::function<bool()> login,
                                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_settings(settings), m_login(std::move(login)) {
    setObjectName(QStringLiteral("TfrmData"));
    setWindowTitle(kCaption);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setFixedSize(412, 81);
    m_picture->setScaledContents(true);

    // The text is set once here and is not refreshed while the dialog stays open.
    m_todayLabel = new QLabel(Clock::today().toString(kDateFormat), this);
    m_todayLabel->setObjectName(QStringLiteral("lblHoje"));
    QFont big = m_todayLabel->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    m_todayLabel->setFont(big);

    // Day and month digits, the four year digits required; the slashes stay
    // in the text and blanks show as "_".
    m_dateBox = new QLineEdit(this);
    m_dateBox->setObjectName(QStringLiteral("mskData"));
    // Short or blank parts can still be left in the box; BusinessDate::problem rejects them when
    // "Confirma" is pressed.
    m_dateBox->setInputMask(QStringLiteral("00/00/9999;_"));
    m_dateBox->setFont(big);

    auto* dates = new QHBoxLayout;
    dates->addWidget(box(QStringLiteral("Hoje é Dia:"), m_todayLabel, this));
    dates->addWidget(box(QStringLiteral("Data do Movimento:"), m_dateBox, this));

    m_confirmButton = plainButton(QStringLiteral("Confirma"), "btnConfirma", this);
    m_cancelButton = plainButton(QStringLiteral("Cancela"), "btnCancela", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_confirmButton);
    buttons->addWidget(m_cancelButton);

    auto* column = new QVBoxLayout(this);
    column->addWidget(m_picture, 0, Qt::AlignHCenter);
    column->addLayout(dates);
    column->addLayout(buttons);

    ui::enterMovesOn(this);
    connect(m_confirmButton, &QPushButton::clicked, this, &BusinessDateWindow::onConfirmClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &BusinessDateWindow::onCancelClicked);

    // The settings as they are now; a file that cannot be read is told and
    // the defaults stand in (a later "Confirma" then tells why it cannot
    // store the date).
    data::ProfileFile::Values values;
    try {
        values = m_settings.read();
    } catch (const data::DataError& e) {
        ui::Prompt::error(parent, kCaption, e.message());
    }
    // With no stored key this shows today's date, so confirming it unchanged stores today.
    m_dateBox->setText(BusinessDate::read(values));
    // An empty picture setting leaves the label blank and gives no message.
    const QString picture = data::config::kPicture.read(values);
    if (!picture.isEmpty()) {
        // The result is either an image or a message text. The message is shown, and the window
        // still opens without a picture.
        const auto loaded = ui::loadPicture(picture);
        if (const auto* image = std::get_if<QImage>(&loaded))
            m_picture->setPixmap(QPixmap::fromImage(*image));
        else
            ui::Prompt::error(parent, kProgramName, std::get<QString>(loaded));
    }
}

void BusinessDateWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return; // shown again by the window system (restored), not opened
    // Re-arms the gates for this opening, so an earlier Confirma cannot leave Escape or close
    // enabled.
    m_leaving = false;
    m_loginDue = true;
    m_dateBox->setFocus(Qt::OtherFocusReason);
    // The login comes on top as soon as the window is up, once per opening.
    QTimer::singleShot(0, this, &BusinessDateWindow::runLogin);
}

// The guard keeps a stale queued call from opening the login a second time, or after the dialog
// has closed. A false return from the callback ends the program, which also closes this dialog.
void BusinessDateWindow::runLogin() {
    if (!m_loginDue || !isVisible())
        return;
    m_loginDue = false;
    if (!m_login())
        endProgram();
}

void BusinessDateWindow::onConfirmClicked() {
    // The text keeps its slashes, so it is checked and stored in "dd/mm/yyyy" form.
    const QString text = m_dateBox->text();
    // On a bad date nothing is written, the window stays open and focus goes back to the date box.
    if (const auto problem = BusinessDate::problem(text)) {
        ui::Prompt::error(this, kCaption, *problem);
        m_dateBox->setFocus(Qt::OtherFocusReason);
        return;
    }
    try {
        // If the write fails, m_confirmed stays empty and the window stays open, so the user can
        // try again or cancel.
        BusinessDate::write(m_settings, text);
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, kCaption, e.message());
        return;
    }
    // Set only after a successful write. SessionFlow takes an empty confirmed date to mean the
    // program is ending.
    m_confirmed = text;
    m_leaving = true;
    accept();
}

void BusinessDateWindow::onCancelClicked() {
    endProgram();
}

// Marks the program to end and opens the gate before done(Rejected), so the reject and closeEvent
// overrides no longer hold the window.
void BusinessDateWindow::endProgram() {
    m_endsProgram = true;
    m_leaving = true;
    done(QDialog::Rejected);
}

void BusinessDateWindow::reject() {
    // Escape does not leave this window; only its two buttons do.
    if (m_leaving)
        QDialog::reject();
}

// Close requests such as Alt+F4 are ignored until one of the two button paths has set m_leaving.
void BusinessDateWindow::closeEvent(QCloseEvent* event) {
    if (m_leaving)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

} // namespace velkora::session
