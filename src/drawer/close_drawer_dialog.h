#pragma once

#include "drawer/drawer_close.h"

#include <QDialog>
#include <QMap>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace velkora::data {
class Database;
}

namespace velkora::drawer {

// "Fechar Caixa": first the blind count, one amount per means of payment
// with no expected figure in sight; then the result (expected, counted and
// difference per means, orders, average ticket) and the reason a difference
// above the limit needs. "Gravar" saves the numbered close and offers it in
// the print preview, where it also becomes a PDF.
class CloseDrawerDialog : public QDialog {
    Q_OBJECT
public:
    CloseDrawerDialog(data::Database& db, const DrawerSession& session, const QString& user,
                      Money differenceLimit, const QString& company, QWidget* parent = nullptr);

    // The close saved, once "Gravar" succeeded.
    const std::optional<CloseRecord>& saved() const { return m_saved; }

private:
    void onCheck();
    void onSave();
    void showResult(const ShiftFigures& figures);

    data::Database& m_db;
    DrawerSession m_session;
    QString m_user;
    Money m_limit;
    QString m_company;
    QStackedWidget* m_pages = nullptr;
    QMap<QString, QLineEdit*> m_countFields;
    QMap<QString, Money> m_counted;
    QTableWidget* m_result = nullptr;
    QLabel* m_orders = nullptr;
    QLabel* m_average = nullptr;
    QLineEdit* m_reason = nullptr;
    bool m_needsReason = false;
    std::optional<CloseRecord> m_saved;
};

} // namespace velkora::drawer
