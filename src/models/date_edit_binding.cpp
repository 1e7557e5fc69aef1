#include "models/date_edit_binding.h"

#include "data/field_value.h"

#include <QDateEdit>

namespace velkora::models {

namespace {
const QDate kNoDate(1752, 9, 14); // the picker's lowest date, shown blank
}

DateEditBinding::DateEditBinding(BindingSet& set, QDateEdit* editor, const QString& fieldName)
    : FieldBinding(set, fieldName, editor) {
    editor->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    editor->setCalendarPopup(true);
    editor->setMinimumDate(kNoDate);
    editor->setSpecialValueText(QStringLiteral(" "));
    connect(editor, &QDateEdit::dateChanged, this, [this] { userChanged(); });
}

QDateEdit* DateEditBinding::dateEdit() const {
    return static_cast<QDateEdit*>(editor());
}

QVariant DateEditBinding::editorValue() const {
    const QDate date = dateEdit()->date();
    return date == kNoDate ? QVariant() : QVariant(date);
}

void DateEditBinding::showValue(const QVariant& value) {
    const QDate date = data::field_value::toDate(value);
    dateEdit()->setDate(date.isValid() ? date : kNoDate);
}

void DateEditBinding::applyEditable(bool editable) {
    dateEdit()->setReadOnly(!editable);
}

} // namespace velkora::models
