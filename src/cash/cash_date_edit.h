#pragma once

#include <QDateEdit>
#include <optional>

namespace velkora::cash {

// A date picker ("dd/MM/yyyy", with a calendar) that can also be empty:
// Delete, or Backspace over the whole date, empties it, and an empty box
// sets no limit on its end of the period.
class CashDateEdit : public QDateEdit {
    Q_OBJECT

public:
    explicit CashDateEdit(QWidget* parent = nullptr);

    std::optional<QDate> value() const;
    void setValue(const std::optional<QDate>& date);
    bool isEmpty() const { return !value(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace velkora::cash
