#pragma once

#include "delivery/phone_match.h"

#include <QDialog>
#include <QList>
#include <optional>

class QTableWidget;

namespace velkora::delivery {

// The short list offered when more than one customer has the telephone
// typed: "Nome", "Fone" and "Endereço", one customer a line, the first one
// current. Enter or a double click chooses the current line; Esc chooses
// none.
class CustomerChoiceDialog : public QDialog {
    Q_OBJECT

public:
    explicit CustomerChoiceDialog(const QList<PhoneMatch>& matches, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    // The line chosen when the dialog was accepted.
    std::optional<qsizetype> chosen() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableWidget* m_table;
};

// Shows the list through the prompt seam and returns the index of the
// customer chosen; none when the list was left without a choice.
std::optional<qsizetype> chooseCustomer(QWidget* parent, const QList<PhoneMatch>& matches);

} // namespace velkora::delivery
