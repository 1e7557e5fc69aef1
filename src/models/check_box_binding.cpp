/*
 * Binds a check box to a field by mapping its two states onto two stored values, fixed once at
 * construction by checkValues(). A click hands the change to the FieldBinding base through
 * userCommitted(); editorValue() supplies the value to write, and showValue() reflects a stored
 * value through isChecked().
 */
#include "models/check_box_binding.h"

#include "data/field_value.h"

#include <QCheckBox>

namespace velkora::models {

namespace fv = data::field_value;

std::pair<QVariant, QVariant> checkValues(const data::FieldDef& field, const QVariant& checked,
                                          const QVariant& unchecked) {
    const bool truth = field.kind == data::FieldKind::Boolean;
    return {checked.isValid() ? checked
                              : (truth ? QVariant(true) : QVariant(QStringLiteral("SIM"))),
            unchecked.isValid() ? unchecked
                                : (truth ? QVariant(false) : QVariant(QStringLiteral("NAO")))};
}

bool isChecked(const data::FieldDef& field, const QVariant& value, const QVariant& checked) {
    // A null value shows unchecked, whatever the unchecked value is.
    if (value.isNull())
        return false;
    if (field.kind == data::FieldKind::Boolean)
        return fv::toBool(value) == fv::toBool(checked);
    // Text fields compare without regard to case, so a stored "sim" still shows checked against
    // "SIM"; any other text, "NAO" or not, shows unchecked.
    return fv::toText(field, value).compare(checked.toString(), Qt::CaseInsensitive) == 0;
}

CheckBoxBinding::CheckBoxBinding(BindingSet& set, QCheckBox* editor, const QString& fieldName,
                                 const QVariant& checked, const QVariant& unchecked)
    : FieldBinding(set, fieldName, editor) {
    std::tie(m_checked, m_unchecked) = checkValues(field(), checked, unchecked);
    connect(editor, &QCheckBox::clicked, this, [this] { userCommitted(); });
}

QCheckBox* CheckBoxBinding::checkBox() const {
    return static_cast<QCheckBox*>(editor());
}

QVariant CheckBoxBinding::editorValue() const {
    return checkBox()->isChecked() ? m_checked : m_unchecked;
}

void CheckBoxBinding::showValue(const QVariant& value) {
    checkBox()->setChecked(isChecked(field(), value, m_checked));
}

void CheckBoxBinding::applyEditable(bool editable) {
    blockInput(!editable);
}

} // namespace velkora::models
