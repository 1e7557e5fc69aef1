/*
 * Drives the session on the host window. start makes sure a first administrator exists, then opens
 * the business-date window, whose opening runs the login. Results go out as the signals loggedIn,
 * businessDateConfirmed and endRequested. Every path that gives up emits endRequested and returns
 * false. The UserStore and the login window are created on first use and kept, so later logoffs
 * reuse the same login window.
 */
#include "session/session_flow.h"

#include "data/data_error.h"
#include "data/database.h"
#include "data/profile_file.h"
#include "session/business_date_window.h"
#include "session/login_window.h"
#include "session/password_change_window.h"
#include "session/user_form_window.h"
#include "session/users_window.h"
#include "ui/prompt.h"

#include <QDialog>

namespace velkora::session {

SessionFlow::SessionFlow(QWidget* host, data::Database* database)
    : QObject(host), m_host(host), m_database(database) {}

SessionFlow::~SessionFlow() = default;

// Uses the database given at construction, or the main one when none was given.
UserStore& SessionFlow::users() {
    if (!m_users)
        m_users = std::make_unique<UserStore>(m_database ? *m_database : data::Database::main());
    return *m_users;
}

// Returns false so that a caller can write "return end();" to give up and report it in one step.
bool SessionFlow::end() {
    emit endRequested();
    return false;
}

bool SessionFlow::start() {
    if (!ensureFirstAdministrator())
        return end();
    return showBusinessDate();
}

// A read error is shown and counts as failure, so start ends the program.
bool SessionFlow::ensureFirstAdministrator() {
    try {
        if (users().hasUsers())
            return true;
    } catch (const data::DataError& e) {
        ui::Prompt::error(m_host, QStringLiteral("Login do Sistema"), e.message());
        return false;
    }
    // Only an accepted form counts. The callback adds the account with the administrator flag set.
    UserFormWindow form(
        UserFormWindow::Purpose::FirstAdministrator,
        [this](const UserForm& f) {
            return users().addAccount(f.name, f.login, f.password, f.repeat, true);
        },
        m_host);
    return ui::Prompt::current().showModal(form) == QDialog::Accepted;
}

bool SessionFlow::runLogin() {
    if (!m_login)
        m_login = std::make_unique<LoginWindow>(users(), m_host);
    ui::Prompt::current().showModal(*m_login);
    // The login window refuses every other exit, so not being logged in means Cancelar was
    // pressed.
    if (!m_login->isLoggedIn())
        return false;
    m_user = m_login->account();
    emit loggedIn(m_user->login, m_user->admin);
    return true;
}

bool SessionFlow::showBusinessDate() {
    // The settings file is opened afresh for each showing.
    data::ProfileFile settings = data::ProfileFile::config();
    BusinessDateWindow window(
        settings, [this] { return runLogin(); }, m_host);
    ui::Prompt::current().showModal(window);
    // An empty date means the window was left by Cancela or by a cancelled login.
    if (window.confirmedDate().isEmpty())
        return end();
    emit businessDateConfirmed(window.confirmedDate());
    return true;
}

bool SessionFlow::logOff() {
    // At logoff, a cancelled login ends the program.
    return runLogin() || end();
}

bool SessionFlow::changeBusinessDate() {
    return showBusinessDate();
}

void SessionFlow::changePassword() {
    // With nobody logged in there is no account to change, so nothing happens.
    if (!m_user)
        return;
    PasswordChangeWindow window(users(), m_user->id, m_host);
    ui::Prompt::current().showModal(window);
}

void SessionFlow::manageUsers() {
    if (!isAdministrator()) {
        ui::Prompt::error(m_host, QStringLiteral("Usuários"),
                          QStringLiteral("Somente administradores cadastram usuários."));
        return;
    }
    UsersWindow window(users(), m_host);
    ui::Prompt::current().showModal(window);
}

} // namespace velkora::session
