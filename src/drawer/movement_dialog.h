#pragma once

#include "drawer/drawer_session.h"

#include <QDialog>
#include <optional>

class QLineEdit;

namespace velkora::data {
class Database;
}

namespace velkora::drawer {

// "Sangria" (a withdrawal) or "Suprimento" (an addition) of an open
// drawer: the amount (more than 0,00) and the reason. Ok records it; a
// refusal is said in a box and the window stays for a correction.
class MovementDialog : public QDialog {
    Q_OBJECT
public:
    MovementDialog(data::Database& db, qint64 sessionId, DrawerMovement::Kind kind,
                   const QString& user, QWidget* parent = nullptr);

    // The movement recorded, once Ok succeeded.
    const std::optional<DrawerMovement>& recorded() const { return m_recorded; }
    QString caption() const;

private:
    void onOk();

    data::Database& m_db;
    qint64 m_sessionId;
    DrawerMovement::Kind m_kind;
    QString m_user;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_reason = nullptr;
    std::optional<DrawerMovement> m_recorded;
};

} // namespace velkora::drawer
