#pragma once

#include "models/field_binding.h"

class QComboBox;

namespace velkora::models {

// A drop-down list of another dataset's rows bound to a field: the list
// shows listField, a pick writes that row's keyField. The list is read
// again whenever the other dataset's view changes.
class ComboLookupBinding : public FieldBinding {
    Q_OBJECT

public:
    ComboLookupBinding(BindingSet& set, QComboBox* editor, const QString& fieldName,
                       data::Dataset& lookup, const QString& listField, const QString& keyField);

    // Reads the list again from the other dataset.
    void reload();

protected:
    QVariant editorValue() const override;
    void showValue(const QVariant& value) override;
    void applyEditable(bool editable) override;

private:
    QComboBox* comboBox() const;
    QString keyText(const QVariant& value) const;

    QPointer<data::Dataset> m_lookup;
    int m_listIndex;
    int m_keyIndex;
};

} // namespace velkora::models
