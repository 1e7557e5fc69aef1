/*
 * Makes a QDateEdit able to hold no date. The minimum date doubles as the empty value and shows as
 * blank special text. value and setValue translate it to and from an empty optional, and Delete,
 * or Backspace over the whole text, empties the box.
 */
#include "cash/cash_date_edit.h"

#include "base/program_identity.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

namespace velkora::cash {

namespace {

// The picker's lowest date stands for "no date" and shows blank.
const QDate kEmpty(1900, 1, 1);

} // namespace

CashDateEdit::CashDateEdit(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(kDateFormat);
    setCalendarPopup(true);
    setMinimumDate(kEmpty);
    setSpecialValueText(QStringLiteral(" "));
    setToolTip(QStringLiteral("Del limpa a data"));
}

std::optional<QDate> CashDateEdit::value() const {
    return date() == kEmpty ? std::nullopt : std::optional<QDate>(date());
}

void CashDateEdit::setValue(const std::optional<QDate>& value) {
    setDate(value && value->isValid() ? *value : kEmpty);
}

void CashDateEdit::keyPressEvent(QKeyEvent* event) {
    const bool wholeSelected = lineEdit()->selectedText() == lineEdit()->text();
    // Backspace with only part of the text selected keeps its normal editing.
    if (event->key() == Qt::Key_Delete || (event->key() == Qt::Key_Backspace && wholeSelected)) {
        setValue(std::nullopt);
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

} // namespace velkora::cash
