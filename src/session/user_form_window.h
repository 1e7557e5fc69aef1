#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velkora::session {

// What the user form collects.
struct UserForm {
    QString name;
    QString login;
    QString password;
    QString repeat;
    bool administrator = false;
};

// A small form for one account: the first administrator of a new
// installation, a new user, or a new password for a user. "&OK" hands the
// form to the save function; its refusal is shown and the form stays open.
class UserFormWindow : public QDialog {
    Q_OBJECT

public:
    enum class Purpose { FirstAdministrator, NewUser, NewPassword };
    // Returns the refusal to show, or nothing when the form was saved.
    using SaveFunction = std::function<std::optional<QString>(const UserForm&)>;

    UserFormWindow(Purpose purpose, SaveFunction save, QWidget* parent = nullptr);

    UserForm form() const;

private:
    void onOkClicked();
    QLineEdit* addBox(const char* name, const QString& label, int maxLength);

    Purpose m_purpose;
    SaveFunction m_save;
    QWidget* m_fields;
    QLineEdit* m_nameBox = nullptr;
    QLineEdit* m_loginBox = nullptr;
    QLineEdit* m_passwordBox = nullptr;
    QLineEdit* m_repeatBox = nullptr;
    QCheckBox* m_adminBox = nullptr;
};

} // namespace velkora::session
