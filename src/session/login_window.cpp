/*
 * Builds the login dialog and its logic. The user box loads its list of login names only when it
 * is first opened, and keeps what was typed. An event filter on every control turns Enter into a
 * click on buttons and into a focus move elsewhere. OK passes the normalised name and the password
 * to UserStore::logIn and accepts only on LoggedIn; until then reject and closeEvent refuse to
 * leave. "Cancelar" leaves through done, bypassing that refusal. Each show clears both fields and
 * both outcome flags, because the same window is shown again at every logoff.
 */
#include "session/login_window.h"

#include "data/data_error.h"
#include "session/window_parts.h"
#include "ui/letter_case.h"
#include "ui/prompt.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace velkora::session {

namespace {

const QString kRefusedCaption = QStringLiteral("Login não autorizado");

// The user box: an editable list of the logins, filled when it is first
// opened.
class LoginNameBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    // One-shot fill callback, run by showPopup at most once.
    std::function<void()> beforeFirstPopup;

    void showPopup() override {
        if (beforeFirstPopup) {
            // Moved out and emptied before the call, so a popup opened while it runs, or after it
            // throws, does not fill the list again.
            const auto fill = std::move(beforeFirstPopup);
            beforeFirstPopup = nullptr;
            fill();
        }
        QComboBox::showPopup();
    }
};

} // namespace

LoginWindow::LoginWindow(UserStore& users, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint),
      m_users(users) {
    setObjectName(QStringLiteral("TFLogin"));
    setWindowTitle(QStringLiteral("Login do Sistema"));
    setFixedSize(391, 205);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 6);
    column->addWidget(pictureBanner(this, 36));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    auto* title = new QLabel(QStringLiteral("Logando no Sistema..."), panel);
    title->setObjectName(QStringLiteral("Label3"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    grid->addWidget(title, 0, 0, 1, 2);

    auto* nameBox = new LoginNameBox(panel);
    nameBox->setObjectName(QStringLiteral("ValorNome"));
    nameBox->setEditable(true);
    // Names typed and confirmed with Enter are not added to the list.
    nameBox->setInsertPolicy(QComboBox::NoInsert);
    // No completer, so a partly typed name is not finished from the loaded logins.
    nameBox->setCompleter(nullptr);
    ui::typeInUpperCase(nameBox);
    ui::typeInUpperCase(nameBox->lineEdit());
    // addItems can change the current text, so the typed text is saved first and put back
    // afterwards. A read error is shown and, as the callback is gone, the list stays empty for the
    // rest of this window's life.
    nameBox->beforeFirstPopup = [this, nameBox] {
        const QString typed = nameBox->currentText();
        try {
            nameBox->addItems(m_users.loginNames());
        } catch (const data::DataError& e) {
            ui::Prompt::error(this, windowTitle(), e.message());
        }
        nameBox->setEditText(typed);
    };
    m_nameBox = nameBox;

    m_passwordBox = new QLineEdit(panel);
    m_passwordBox->setObjectName(QStringLiteral("ValorSenha"));
    m_passwordBox->setMaxLength(UserStore::kMaxPassword);
    m_passwordBox->setEchoMode(QLineEdit::Password);
    ui::typeInLowerCase(m_passwordBox);

    grid->addWidget(rightAligned(QStringLiteral("Usuário :"), panel), 1, 0);
    grid->addWidget(m_nameBox, 1, 1);
    grid->addWidget(rightAligned(QStringLiteral("Senha :"), panel), 2, 0);
    grid->addWidget(m_passwordBox, 2, 1);
    column->addWidget(panel, 1);

    m_okButton = plainButton(QStringLiteral("OK"), "btnOK", this);
    m_cancelButton = plainButton(QStringLiteral("Cancelar"), "btnCancelar", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    buttons->addSpacing(8);
    column->addLayout(buttons);

    // Builds the tab chain password, name, OK, Cancelar, which also decides where Enter moves
    // focus.
    QWidget::setTabOrder(m_passwordBox, m_nameBox);
    QWidget::setTabOrder(m_nameBox, m_okButton);
    QWidget::setTabOrder(m_okButton, m_cancelButton);
    // The combo's inner line edit is watched as well, because typed keys go to it when the combo
    // is editable.
    for (QObject* o : std::initializer_list<QObject*>{m_nameBox, m_nameBox->lineEdit(),
                                                      m_passwordBox, m_okButton, m_cancelButton})
        o->installEventFilter(this);

    connect(m_okButton, &QPushButton::clicked, this, &LoginWindow::onOkClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &LoginWindow::onCancelClicked);
}

void LoginWindow::showEvent(QShowEvent* event) {
    m_loggedIn = false;
    m_cancelled = false;
    // Clears what the previous session typed, so the window reopens blank at logoff.
    m_nameBox->setEditText(QString());
    m_passwordBox->clear();
    centreOnScreen(this);
    QDialog::showEvent(event);
    m_nameBox->setFocus(Qt::OtherFocusReason);
}

// Close requests are ignored until a login has succeeded.
void LoginWindow::closeEvent(QCloseEvent* event) {
    if (m_loggedIn)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void LoginWindow::reject() {
    // Escape and close requests: refused until someone has logged in.
    if (m_loggedIn)
        QDialog::reject();
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Following the tab chain set above, Enter in the password box moves focus to the name
            // box. The key is always consumed, so it never reaches the dialog's default-button
            // handling.
            if (auto* button = qobject_cast<QPushButton*>(watched))
                button->click();
            else
                focusNextChild(); // from a box to the next control, the key swallowed
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LoginWindow::onOkClicked() {
    // The name goes through UserStore::loginCase before both the empty check and the login
    // attempt.
    const QString name = UserStore::loginCase(m_nameBox->currentText());
    const QString password = m_passwordBox->text();
    // An empty name or password does nothing and shows no message.
    if (name.isEmpty() || password.isEmpty())
        return;
    LoginAttempt attempt;
    // A read failure is reported and the window stays open with both fields as typed.
    try {
        attempt = m_users.logIn(name, password);
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, kRefusedCaption, e.message());
        return;
    }
    switch (attempt.outcome) {
    // Only the password is cleared; the name stays for another try.
    case LoginOutcome::WrongNameOrPassword:
        ui::Prompt::error(this, kRefusedCaption,
                          QStringLiteral("Nome ou senha do usuário inválidos.\n\n"
                                         "Se você esqueceu sua senha, consulte\n"
                                         "o administrador do sistema."));
        m_passwordBox->clear();
        m_nameBox->setFocus(Qt::OtherFocusReason);
        return;
    // Both fields stay as typed and the window stays open.
    case LoginOutcome::Blocked:
        ui::Prompt::error(this, kRefusedCaption,
                          QStringLiteral("Você foi Bloqueado!\n"
                                         "Consulte o administrador do sistema."));
        return;
    case LoginOutcome::LoggedIn:
        break;
    }
    // Stored before accept, so the caller can read the name and account once the modal call
    // returns.
    m_loggedInName = name;
    m_account = attempt.account;
    m_loggedIn = true;
    accept();
}

// Goes through done, because the reject override would refuse while nobody is logged in.
void LoginWindow::onCancelClicked() {
    m_cancelled = true;
    done(QDialog::Rejected);
}

} // namespace velkora::session
