#pragma once

#include "session/user_store.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class QWidget;

namespace velkora::data {
class Database;
class ProfileFile;
} // namespace velkora::data

namespace velkora::session {

class LoginWindow;

// Who works and on which business date. Over the main window (the host) it
// runs, in order: on a database without users, the first administrator's
// form; then the business-date window with the login on top of it. Later it
// logs off and on again, changes the user's password, shows the business
// date again and opens the users' list for administrators.
//
// Whenever the user cancels a step that cannot be skipped (the first
// administrator, the login, the business date) it asks for the end of the
// program with endRequested() and returns false.
class SessionFlow : public QObject {
    Q_OBJECT

public:
    // The database is opened on first use (Database::main() by default).
    explicit SessionFlow(QWidget* host, data::Database* database = nullptr);
    ~SessionFlow() override;

    // Start-up: first administrator when needed, business date, login.
    bool start();
    // Logoff: the login again, until someone logs in or the program ends.
    bool logOff();
    // The business date again, with its login ("Data do Sistema").
    bool changeBusinessDate();
    void changePassword();
    // The users' list; refused unless an administrator is logged in.
    void manageUsers();

    // The user logged in; nothing before the first login. Rights are asked
    // here, never read back from a window.
    const std::optional<UserAccount>& user() const { return m_user; }
    bool isAdministrator() const { return m_user && m_user->isAdministrator(); }
    // Takes user as the one logged in, for a host that identified the user
    // by other means; emits nothing.
    void setUser(std::optional<UserAccount> user) { m_user = std::move(user); }

signals:
    // A successful login: the login name and the ADMIN value of its row.
    void loggedIn(const QString& login, const QString& admin);
    // The business-date window closed with "Confirma".
    void businessDateConfirmed(const QString& date);
    void endRequested();

private:
    UserStore& users();
    bool ensureFirstAdministrator();
    bool runLogin();
    bool showBusinessDate();
    bool end();

    QPointer<QWidget> m_host;
    data::Database* m_database;
    std::unique_ptr<UserStore> m_users;
    std::unique_ptr<LoginWindow> m_login;
    std::optional<UserAccount> m_user;
};

} // namespace velkora::session
