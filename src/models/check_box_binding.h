#pragma once

#include "models/field_binding.h"

class QCheckBox;

namespace velkora::models {

// A check box bound to a field: checked is one value ("SIM", true),
// unchecked another ("NAO", false). A click writes at once.
class CheckBoxBinding : public FieldBinding {
    Q_OBJECT

public:
    CheckBoxBinding(BindingSet& set, QCheckBox* editor, const QString& fieldName,
                    const QVariant& checked, const QVariant& unchecked);

protected:
    QVariant editorValue() const override;
    void showValue(const QVariant& value) override;
    void applyEditable(bool editable) override;

private:
    QCheckBox* checkBox() const;

    QVariant m_checked;
    QVariant m_unchecked;
};

// The checked and unchecked values of a field's check mark: given ones, or
// true/false for a truth field and "SIM"/"NAO" for a text field.
std::pair<QVariant, QVariant> checkValues(const data::FieldDef& field, const QVariant& checked,
                                          const QVariant& unchecked);
// Whether a field value counts as checked.
bool isChecked(const data::FieldDef& field, const QVariant& value, const QVariant& checked);

} // namespace velkora::models
