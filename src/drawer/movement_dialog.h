#pragma once

#include "drawer/drawer_session.h"
#include "printing/printer_backend.h"

#include <QDialog>
#include <optional>

class QLineEdit;

namespace velkora::data {
class Database;
}

namespace velkora::drawer {

// "Sangria" (a withdrawal) or "Suprimento" (an addition) of an open
// drawer: the amount (more than 0,00) and the reason. Ok records it, then
// offers the print dialog for the slip that goes with the envelope (raw, on
// the receipt printer); a refusal is said in a box and the window stays for
// a correction.
class MovementDialog : public QDialog {
    Q_OBJECT
public:
    MovementDialog(data::Database& db, const DrawerSession& session, DrawerMovement::Kind kind,
                   const QString& user, const QString& company,
                   printing::PrinterBackend& backend = printing::PrinterBackend::platform(),
                   QWidget* parent = nullptr);

    // The movement recorded, once Ok succeeded.
    const std::optional<DrawerMovement>& recorded() const { return m_recorded; }
    QString caption() const;

private:
    void onOk();
    void printSlip();

    data::Database& m_db;
    DrawerSession m_session;
    DrawerMovement::Kind m_kind;
    QString m_user;
    QString m_company;
    printing::PrinterBackend& m_backend;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_reason = nullptr;
    std::optional<DrawerMovement> m_recorded;
};

} // namespace velkora::drawer
