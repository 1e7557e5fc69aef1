/*
 * Dialog in which the logged-in user changes their own password. It has three masked, lower-case
 * boxes capped at UserStore::kMaxPassword. OK hands the three texts and the user id to
 * UserStore::changePassword and maps each outcome to a message and to the box that needs
 * correcting. Only Changed shows a confirmation and accepts. done is overridden, so every exit,
 * whether by OK, Cancelar or Escape, clears all three boxes.
 */
#include "session/password_change_window.h"

#include "data/data_error.h"
#include "session/user_store.h"
#include "session/window_parts.h"
#include "ui/enter_moves_on.h"
#include "ui/letter_case.h"
#include "ui/prompt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velkora::session {

namespace {
const QString kErrorCaption = QStringLiteral("Erro");
} // namespace

// userId picks the account whose current password each OK checks.
PasswordChangeWindow::PasswordChangeWindow(UserStore& users, qint64 userId, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_users(users),
      m_userId(userId) {
    setObjectName(QStringLiteral("TFAlteraSenha"));
    setWindowTitle(QStringLiteral("Alteração de Senha"));
    // Without auto-fill the white Window colour from the palette would not be painted.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* row = new QHBoxLayout(this);
    auto* picture = pictureBanner(this, 96);
    picture->setFixedWidth(96);
    row->addWidget(picture, 0, Qt::AlignTop);

    auto* grid = new QGridLayout;
    m_currentBox = passwordBox("edtSenhaAtual");
    m_newBox = passwordBox("edtNovaSenha");
    m_repeatBox = passwordBox("edtRepetirSenha");
    grid->addWidget(rightAligned(QStringLiteral("Senha Atual :"), this), 0, 0);
    grid->addWidget(m_currentBox, 0, 1);
    grid->addWidget(rightAligned(QStringLiteral("Nova Senha :"), this), 1, 0);
    grid->addWidget(m_newBox, 1, 1);
    grid->addWidget(rightAligned(QStringLiteral("Repetir Nova Senha :"), this), 2, 0);
    grid->addWidget(m_repeatBox, 2, 1);

    m_okButton = plainButton(QStringLiteral("&OK"), "btnOK", this);
    m_cancelButton = plainButton(QStringLiteral("&Cancelar"), "btnCancelar", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    grid->addLayout(buttons, 3, 0, 1, 2);
    row->addLayout(grid, 1);

    ui::enterMovesOn(this);
    connect(m_okButton, &QPushButton::clicked, this, &PasswordChangeWindow::onOkClicked);
    // Cancelar goes through reject, which reaches the done override and clears the boxes.
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Each box is parented to the dialog, masked, capped at the store's limit and typed in lower case,
// the same as the login window's password box.
QLineEdit* PasswordChangeWindow::passwordBox(const char* name) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(UserStore::kMaxPassword);
    box->setEchoMode(QLineEdit::Password);
    ui::typeInLowerCase(box);
    return box;
}

void PasswordChangeWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred over the parent's top-level window after the base show; without a parent, the window
    // system's placement stands.
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    m_currentBox->setFocus(Qt::OtherFocusReason);
}

// accept and reject both end in done, so clearing here covers every exit, and a reused dialog
// opens empty.
void PasswordChangeWindow::done(int result) {
    // Leaving by either button forgets what was typed.
    for (QLineEdit* box : {m_currentBox, m_newBox, m_repeatBox})
        box->clear();
    QDialog::done(result);
}

void PasswordChangeWindow::onOkClicked() {
    PasswordChangeOutcome outcome;
    try {
        // The store decides the order of the checks; this window only turns the outcome into a
        // message and a focus move.
        outcome = m_users.changePassword(m_userId, m_currentBox->text(), m_newBox->text(),
                                         m_repeatBox->text());
    } catch (const data::DataError& e) {
        // On a store error the typed text stays and the window stays open.
        ui::Prompt::error(this, kErrorCaption, e.message());
        return;
    }
    switch (outcome) {
    case PasswordChangeOutcome::WrongCurrent:
    // An unknown user id gets the same message as a wrong current password.
    case PasswordChangeOutcome::NoSuchUser:
        ui::Prompt::error(this, kErrorCaption, QStringLiteral("Senha Atual Incorreta"));
        m_currentBox->setFocus(Qt::OtherFocusReason);
        return;
    // All three boxes keep their text; focus goes to the new password box.
    case PasswordChangeOutcome::Mismatch:
        ui::Prompt::error(this, kErrorCaption,
                          QStringLiteral("A Nova Senha não confere com Repetir Nova Senha!"));
        m_newBox->setFocus(Qt::OtherFocusReason);
        return;
    case PasswordChangeOutcome::EmptyNew:
        ui::Prompt::error(this, kErrorCaption,
                          QStringLiteral("A Nova Senha não pode ficar em branco: sem senha "
                                         "não é possível entrar no sistema."));
        m_newBox->setFocus(Qt::OtherFocusReason);
        return;
    case PasswordChangeOutcome::Changed:
        break;
    }
    ui::Prompt::info(this, QStringLiteral("Confiração"),
                     QStringLiteral("Senha Alterada com Sucesso!"));
    // accept passes through done, which clears the three boxes.
    accept();
}

} // namespace velkora::session
