#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace velkora::session {

class UserStore;

// The logged-in user's own password change (TFAlteraSenha): current
// password, new password and its repetition, each typed in lower case, at
// most 15 characters. "&OK" stores the new password when the current one
// matches and the two new ones agree; "&Cancelar" leaves without a change.
class PasswordChangeWindow : public QDialog {
    Q_OBJECT

public:
    PasswordChangeWindow(UserStore& users, qint64 userId, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void onOkClicked();
    QLineEdit* passwordBox(const char* name);

    UserStore& m_users;
    qint64 m_userId;
    QLineEdit* m_currentBox;
    QLineEdit* m_newBox;
    QLineEdit* m_repeatBox;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
};

} // namespace velkora::session
