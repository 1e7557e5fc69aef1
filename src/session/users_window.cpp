/*
 * Lists every account in a read-only four-column grid and changes the selected one through
 * UserStore. m_accounts holds the rows in grid order, so one row number indexes both; reload
 * refills both from the store and restores the selection by ID. Blocking and the administrator
 * right go through changeSelected and finish, which show a refusal or DataError and then reload;
 * new users and new passwords open a UserFormWindow whose save function calls the store, so a
 * refusal there keeps the form open. updateButtons, run on each selection change, enables the row
 * buttons and sets their captions from the selected account.
 */
#include "session/users_window.h"

#include "data/data_error.h"
#include "session/user_form_window.h"
#include "session/window_parts.h"
#include "ui/prompt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velkora::session {

namespace {
const QString kCaption = QStringLiteral("Usuários");
} // namespace

UsersWindow::UsersWindow(UserStore& users, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_users(users) {
    setObjectName(QStringLiteral("TfrmUsuarios"));
    setWindowTitle(kCaption);
    resize(560, 360);

    // Starts with no rows; reload sets the row count from the accounts.
    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("grdUsuarios"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Login"), QStringLiteral("Nome"),
                                       QStringLiteral("Situação"),
                                       QStringLiteral("Administrador")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);

    m_newButton = plainButton(QStringLiteral("&Novo"), "btnNovo", this);
    m_blockButton = plainButton(QStringLiteral("&Bloquear"), "btnBloquear", this);
    m_adminButton = plainButton(QStringLiteral("Tornar &Administrador"), "btnAdmin", this);
    m_passwordButton = plainButton(QStringLiteral("Nova &Senha"), "btnSenha", this);
    m_closeButton = plainButton(QStringLiteral("&Fechar"), "btnFechar", this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_newButton, m_blockButton, m_adminButton, m_passwordButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(m_closeButton);

    auto* column = new QVBoxLayout(this);
    column->addWidget(m_grid, 1);
    column->addLayout(buttons);

    connect(m_grid, &QTableWidget::itemSelectionChanged, this, &UsersWindow::updateButtons);
    connect(m_newButton, &QPushButton::clicked, this, &UsersWindow::onNewClicked);
    connect(m_blockButton, &QPushButton::clicked, this, &UsersWindow::onBlockClicked);
    connect(m_adminButton, &QPushButton::clicked, this, &UsersWindow::onAdminClicked);
    connect(m_passwordButton, &QPushButton::clicked, this, &UsersWindow::onPasswordClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    // Runs after the buttons exist and the signals are connected, because reload ends in
    // updateButtons.
    reload();
}

void UsersWindow::reload() {
    // Read before m_accounts is replaced, because selected() indexes the old list by the grid's
    // current row.
    const auto keep = selected();
    try {
        m_accounts = m_users.accounts();
    } catch (const data::DataError& e) {
        // On failure the grid is left with no rows and the error is shown.
        m_accounts.clear();
        ui::Prompt::error(this, kCaption, e.message());
    }
    m_grid->setRowCount(int(m_accounts.size()));
    for (int row = 0; row < m_accounts.size(); ++row) {
        const UserAccount& a = m_accounts.at(row);
        const QStringList cells = {
            a.login, a.name, a.mayLogIn() ? QStringLiteral("Ativo") : QStringLiteral("Bloqueado"),
            a.isAdministrator() ? QStringLiteral("Sim") : QStringLiteral("Não")};
        for (int column = 0; column < cells.size(); ++column)
            m_grid->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    // The kept ID's new row wins, else the first row, else -1 for an empty list. Example: ID 5 at
    // row 2 moves to row 3 after a login sorting before it is added.
    int row = m_accounts.isEmpty() ? -1 : 0;
    for (int i = 0; keep && i < m_accounts.size(); ++i)
        if (m_accounts.at(i).id == keep->id)
            row = i;
    m_grid->selectRow(row);
    // Called directly so the captions follow the new data even when the selected row stays the
    // same.
    updateButtons();
}

std::optional<UserAccount> UsersWindow::selected() const {
    const int row = m_grid->currentRow();
    // A current row alone is not enough; the row must also be selected and lie inside m_accounts.
    if (row < 0 || row >= m_accounts.size() || m_grid->selectedItems().isEmpty())
        return std::nullopt;
    return m_accounts.at(row);
}

// Compares with the stored login, which is upper case, and selects the first equal row.
bool UsersWindow::select(const QString& login) {
    for (int i = 0; i < m_accounts.size(); ++i)
        if (m_accounts.at(i).login == login) {
            m_grid->selectRow(i);
            return true;
        }
    return false;
}

void UsersWindow::updateButtons() {
    const auto user = selected();
    for (QPushButton* b : {m_blockButton, m_adminButton, m_passwordButton})
        b->setEnabled(user.has_value());
    m_blockButton->setText(user && !user->mayLogIn() ? QStringLiteral("&Desbloquear")
                                                     : QStringLiteral("&Bloquear"));
    m_adminButton->setText(user && user->isAdministrator()
                               ? QStringLiteral("Retirar &Administrador")
                               : QStringLiteral("Tornar &Administrador"));
}

void UsersWindow::finish(const std::optional<QString>& refusal) {
    if (refusal)
        ui::Prompt::error(this, kCaption, *refusal);
    reload();
}

// added is set on every save attempt, so after acceptance it holds the login of the attempt that
// was saved, folded the way the store folds it so select can find the row.
void UsersWindow::onNewClicked() {
    QString added;
    UserFormWindow form(
        UserFormWindow::Purpose::NewUser,
        [this, &added](const UserForm& f) {
            added = UserStore::loginCase(f.login.trimmed());
            return m_users.addAccount(f.name, f.login, f.password, f.repeat, f.administrator);
        },
        this);
    // select runs after reload, which would otherwise keep the earlier selection.
    if (ui::Prompt::current().showModal(form) == QDialog::Accepted) {
        reload();
        select(added);
    }
}

// Does nothing without a selection; a refusal and a DataError message both go to finish, so the
// list is read again either way.
void UsersWindow::changeSelected(
    const std::function<std::optional<QString>(const UserAccount&)>& change) {
    const auto user = selected();
    if (!user)
        return;
    try {
        finish(change(*user));
    } catch (const data::DataError& e) {
        finish(e.message());
    }
}

void UsersWindow::onBlockClicked() {
    // The current mayLogIn becomes the blocked flag: an active user is blocked, a blocked one
    // unblocked.
    changeSelected([this](const UserAccount& u) { return m_users.setBlocked(u.id, u.mayLogIn()); });
}

void UsersWindow::onAdminClicked() {
    changeSelected([this](const UserAccount& u) {
        return m_users.setAdministrator(u.id, !u.isAdministrator());
    });
}

// The ID is captured by value for the save function; no reload follows, since the grid shows no
// password. The title set here replaces the one the constructor gave.
void UsersWindow::onPasswordClicked() {
    const auto user = selected();
    if (!user)
        return;
    UserFormWindow form(
        UserFormWindow::Purpose::NewPassword,
        [this, id = user->id](const UserForm& f) {
            return m_users.resetPassword(id, f.password, f.repeat);
        },
        this);
    form.setWindowTitle(QStringLiteral("Nova Senha de %1").arg(user->login));
    if (ui::Prompt::current().showModal(form) == QDialog::Accepted)
        ui::Prompt::info(this, kCaption,
                         QStringLiteral("Senha de %1 alterada com sucesso!").arg(user->login));
}

} // namespace velkora::session
