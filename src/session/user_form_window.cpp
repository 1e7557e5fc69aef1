/*
 * Builds the modal account form, whose fields depend on the purpose, and hands what was typed to a
 * save function supplied by the caller. The constructor adds the name and login boxes only when
 * the purpose is not NewPassword, and the administrator check box only for NewUser, so form()
 * tests each of those pointers before reading it. OK runs onOkClicked, which calls the save
 * function; a returned refusal or a thrown data::DataError is shown and the dialog stays open, and
 * only a save with no refusal accepts it. Cancel rejects without calling the save function.
 */
#include "session/user_form_window.h"

#include "data/data_error.h"
#include "session/user_store.h"
#include "session/window_parts.h"
#include "ui/enter_moves_on.h"
#include "ui/letter_case.h"
#include "ui/prompt.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velkora::session {

namespace {

// The final empty return is reached only by a value outside the three enumerators.
QString captionFor(UserFormWindow::Purpose purpose) {
    switch (purpose) {
    case UserFormWindow::Purpose::FirstAdministrator:
        return QStringLiteral("Primeiro Administrador");
    case UserFormWindow::Purpose::NewUser:
        return QStringLiteral("Novo Usuário");
    case UserFormWindow::Purpose::NewPassword:
        return QStringLiteral("Nova Senha");
    }
    return {};
}

} // namespace

UserFormWindow::UserFormWindow(Purpose purpose, SaveFunction save, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_purpose(purpose), m_save(std::move(save)) {
    setObjectName(QStringLiteral("TfrmUsuario"));
    setWindowTitle(captionFor(purpose));

    auto* column = new QVBoxLayout(this);
    if (purpose == Purpose::FirstAdministrator) {
        auto* intro = new QLabel(
            QStringLiteral("Nenhum usuário cadastrado. Cadastre o administrador do sistema: "
                           "ele poderá cadastrar os demais usuários em "
                           "Configurações > Usuários."),
            this);
        intro->setObjectName(QStringLiteral("lblAviso"));
        intro->setWordWrap(true);
        column->addWidget(intro);
    }
    m_fields = new QWidget(this);
    // The layout is not kept in a member; addBox and the check-box row reach it again through
    // m_fields->layout(), so it must exist before the first addBox call.
    new QFormLayout(m_fields);
    column->addWidget(m_fields);

    if (purpose != Purpose::NewPassword) {
        // Rows appear in the order of these calls, so name, login, password and repetition are
        // shown top to bottom.
        m_nameBox = addBox("edtNome", QStringLiteral("Nome :"), UserStore::kMaxName);
        m_loginBox = addBox("edtLogin", QStringLiteral("Login :"), UserStore::kMaxLogin);
        // Upper case here matches UserStore::loginCase, which the store applies again in any case.
        ui::typeInUpperCase(m_loginBox);
    }
    m_passwordBox = addBox("edtSenha", QStringLiteral("Senha :"), UserStore::kMaxPassword);
    m_repeatBox =
        addBox("edtRepetirSenha", QStringLiteral("Repetir Senha :"), UserStore::kMaxPassword);
    for (QLineEdit* box : {m_passwordBox, m_repeatBox}) {
        box->setEchoMode(QLineEdit::Password);
        // Lower case matches UserStore::passwordCase; the max length set by addBox stops typing at
        // kMaxPassword characters.
        ui::typeInLowerCase(box);
    }
    if (purpose == Purpose::NewUser) {
        m_adminBox = new QCheckBox(QStringLiteral("Administrador"), m_fields);
        m_adminBox->setObjectName(QStringLiteral("chkAdmin"));
        static_cast<QFormLayout*>(m_fields->layout())->addRow(QString(), m_adminBox);
    }

    auto* ok = plainButton(QStringLiteral("&OK"), "btnOK", this);
    auto* cancel = plainButton(QStringLiteral("&Cancelar"), "btnCancelar", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    ui::enterMovesOn(this);
    connect(ok, &QPushButton::clicked, this, &UserFormWindow::onOkClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* UserFormWindow::addBox(const char* name, const QString& label, int maxLength) {
    auto* box = new QLineEdit(m_fields);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(maxLength);
    static_cast<QFormLayout*>(m_fields->layout())->addRow(label, box);
    return box;
}

UserForm UserFormWindow::form() const {
    UserForm f;
    if (m_nameBox)
        f.name = m_nameBox->text();
    if (m_loginBox)
        f.login = m_loginBox->text();
    f.password = m_passwordBox->text();
    f.repeat = m_repeatBox->text();
    // The first administrator is always an administrator even though it has no check box; for
    // NewPassword there is no check box, so this is false.
    f.administrator =
        m_purpose == Purpose::FirstAdministrator || (m_adminBox && m_adminBox->isChecked());
    return f;
}

void UserFormWindow::onOkClicked() {
    std::optional<QString> refusal;
    try {
        // A DataError from the store joins the refusal path, so its message is shown and the form
        // stays open; other exception types are not caught here.
        refusal = m_save(form());
    } catch (const data::DataError& e) {
        refusal = e.message();
    }
    if (refusal) {
        ui::Prompt::error(this, windowTitle(), *refusal);
        return;
    }
    accept();
}

} // namespace velkora::session
