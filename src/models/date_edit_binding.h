#pragma once

#include "models/field_binding.h"

class QDateEdit;

namespace velkora::models {

// A date picker (dd/mm/yyyy with a calendar) bound to a date field. An empty
// field shows as a blank box: the picker's lowest date stands for "no date".
class DateEditBinding : public FieldBinding {
    Q_OBJECT

public:
    DateEditBinding(BindingSet& set, QDateEdit* editor, const QString& fieldName);

protected:
    QVariant editorValue() const override;
    void showValue(const QVariant& value) override;
    void applyEditable(bool editable) override;

private:
    QDateEdit* dateEdit() const;
};

} // namespace velkora::models
