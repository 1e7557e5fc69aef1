#pragma once

#include "session/user_store.h"

#include <QDialog>
#include <functional>
#include <optional>

class QPushButton;
class QTableWidget;

namespace velkora::session {

// The administrators' list of users: add a user, block or unblock, make or
// unmake administrator, and give a user a new password. The last active
// administrator can be neither blocked nor unmade.
class UsersWindow : public QDialog {
    Q_OBJECT

public:
    explicit UsersWindow(UserStore& users, QWidget* parent = nullptr);

    // Reads the list again, keeping the selected user when still there.
    void reload();
    std::optional<UserAccount> selected() const;
    // Selects the row of the login; false when there is none.
    bool select(const QString& login);

private:
    void updateButtons();
    void onNewClicked();
    void onBlockClicked();
    void onAdminClicked();
    void onPasswordClicked();
    // Applies a change of the store to the selected user, shows its refusal,
    // if any, and reads the list again.
    void changeSelected(const std::function<std::optional<QString>(const UserAccount&)>& change);
    void finish(const std::optional<QString>& refusal);

    UserStore& m_users;
    QList<UserAccount> m_accounts;
    QTableWidget* m_grid;
    QPushButton* m_newButton;
    QPushButton* m_blockButton;
    QPushButton* m_adminButton;
    QPushButton* m_passwordButton;
    QPushButton* m_closeButton;
};

} // namespace velkora::session
