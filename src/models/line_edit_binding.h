#pragma once

#include "models/display_format.h"
#include "models/edit_mask.h"
#include "models/field_binding.h"

class QLineEdit;

namespace velkora::models {

// A QLineEdit bound to a field: text as typed (cut to the field's width,
// upper case on request, never a control character), numbers in the
// Brazilian form, dates dd/mm/yyyy.
class LineEditBinding : public FieldBinding {
    Q_OBJECT

public:
    LineEditBinding(BindingSet& set, QLineEdit* editor, const QString& fieldName);

    // Typed letters turn into capitals.
    LineEditBinding* setUpperCase(bool on);
    // The form of a number field (General unless set).
    LineEditBinding* setNumberForm(NumberForm form);

    QLineEdit* lineEdit() const;

protected:
    QVariant editorValue() const override;
    void showValue(const QVariant& value) override;
    void applyEditable(bool editable) override;
    // The editor's text as the field's value, before any conversion.
    virtual QString typedText() const;
    // Reads typed text as a value of the field; throws data::DataError.
    QVariant valueFromText(const QString& text) const;

private:
    void onTextEdited(const QString& text);

    bool m_upperCase = false;
    NumberForm m_numberForm = NumberForm::General;
};

// A QLineEdit under a classic edit mask ("!99/99/0000;1;_").
class MaskedEditBinding : public LineEditBinding {
    Q_OBJECT

public:
    MaskedEditBinding(BindingSet& set, QLineEdit* editor, const QString& fieldName,
                      const QString& editMask);

    const EditMask& mask() const { return m_mask; }

protected:
    QVariant editorValue() const override;
    QString typedText() const override;

private:
    EditMask m_mask;
};

} // namespace velkora::models
