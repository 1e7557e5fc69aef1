#pragma once

#include "session/user_store.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace velkora::session {

// The login window (TFLogin): user name (typed in upper case, or chosen from
// the logins), password (lower case, at most 15 characters, masked), "OK" and
// "Cancelar". It is shown again at every logoff. While nobody has logged in
// through it, it refuses to close: it is left only by a successful login or
// by "Cancelar", which ends the program.
class LoginWindow : public QDialog {
    Q_OBJECT

public:
    LoginWindow(UserStore& users, QWidget* parent = nullptr);

    // Set by a successful login, cleared each time the window is shown.
    bool isLoggedIn() const { return m_loggedIn; }
    // "Cancelar" was pressed: the program is to end.
    bool isCancelled() const { return m_cancelled; }
    // The account of the last successful login.
    const std::optional<UserAccount>& account() const { return m_account; }
    // The name as typed at the last successful login (UsuarioLogado).
    const QString& loggedInName() const { return m_loggedInName; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onOkClicked();
    void onCancelClicked();

    UserStore& m_users;
    QComboBox* m_nameBox;
    QLineEdit* m_passwordBox;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
    bool m_namesLoaded = false;
    bool m_loggedIn = false;
    bool m_cancelled = false;
    std::optional<UserAccount> m_account;
    QString m_loggedInName;
};

} // namespace velkora::session
