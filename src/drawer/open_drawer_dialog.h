#pragma once

#include "drawer/drawer_session.h"

#include <QDate>
#include <QDialog>
#include <optional>

class QLineEdit;

namespace velkora::data {
class Database;
}

namespace velkora::drawer {

// "Abrir Caixa": the operator and the terminal as handed in, and the change
// fund (0,00 or more). Ok opens the drawer; a refusal is said in a box and
// the window stays for a correction.
class OpenDrawerDialog : public QDialog {
    Q_OBJECT
public:
    OpenDrawerDialog(data::Database& db, const QString& operatorName, const QString& terminal,
                     const QDate& businessDate, QWidget* parent = nullptr);

    // The drawer opened, once Ok succeeded.
    const std::optional<DrawerSession>& opened() const { return m_opened; }

private:
    void onOk();

    data::Database& m_db;
    QDate m_businessDate;
    QLineEdit* m_operator = nullptr;
    QLineEdit* m_terminal = nullptr;
    QLineEdit* m_fund = nullptr;
    std::optional<DrawerSession> m_opened;
};

} // namespace velkora::drawer
