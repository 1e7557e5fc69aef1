/*
 * Binds a non-editable combo box to a field whose values come from another dataset. Each item's
 * text is the lookup row's list field as formatted for display, and its item data is that row's
 * key rendered as the bound field's text. Showing a value searches that item data; picking an item
 * writes it back.
 */
#include "models/combo_lookup_binding.h"

#include "data/data_error.h"
#include "data/field_value.h"
#include "models/binding_set.h"
#include "models/display_format.h"

#include <QComboBox>

namespace velkora::models {

namespace fv = data::field_value;

ComboLookupBinding::ComboLookupBinding(BindingSet& set, QComboBox* editor, const QString& fieldName,
                                       data::Dataset& lookup, const QString& listField,
                                       const QString& keyField)
    : FieldBinding(set, fieldName, editor), m_lookup(&lookup),
      m_listIndex(lookup.fieldIndex(listField)), m_keyIndex(lookup.fieldIndex(keyField)) {
    editor->setEditable(false);
    connect(editor, &QComboBox::activated, this, [this] { userCommitted(); });
    // Whenever the lookup's view changes, the items are rebuilt from scratch.
    connect(&lookup, &data::Dataset::viewChanged, this, &ComboLookupBinding::reload);
    reload();
}

QComboBox* ComboLookupBinding::comboBox() const {
    return static_cast<QComboBox*>(editor());
}

QString ComboLookupBinding::keyText(const QVariant& value) const {
    return fv::toText(field(), value);
}

void ComboLookupBinding::reload() {
    QComboBox* combo = comboBox();
    if (!combo || !m_lookup)
        return;
    // Blocking signals keeps clear() and addItem() from emitting index changes during the rebuild.
    const QSignalBlocker block(combo);
    combo->clear();
    // A lookup that is inactive or in edit gives an empty list, so no value can be shown or picked
    // until its view changes again.
    if (m_lookup->isActive() && !m_lookup->isEditing()) {
        const data::FieldDef& listDef = m_lookup->table().fields.at(m_listIndex);
        const int rows = m_lookup->rowCount();
        for (int row = 0; row < rows; ++row) {
            const QVariant key = m_lookup->rowValue(row, m_keyIndex);
            // Both the stored item data and the search in showValue() go through keyText(), so a
            // key matches whatever its stored type, as long as both sides convert to the same
            // text.
            combo->addItem(display_format::text(listDef, m_lookup->rowValue(row, m_listIndex)),
                           keyText(key));
        }
    }
    show();
}

QVariant ComboLookupBinding::editorValue() const {
    const int index = comboBox()->currentIndex();
    // No selection gives an invalid QVariant, which writes an empty field.
    if (index < 0)
        return {};
    return comboBox()->itemData(index);
}

void ComboLookupBinding::showValue(const QVariant& value) {
    QComboBox* combo = comboBox();
    const QSignalBlocker block(combo);
    // A null value, or a key not found in the list, leaves the combo with no selection (index -1).
    combo->setCurrentIndex(value.isNull() ? -1 : combo->findData(keyText(value)));
}

void ComboLookupBinding::applyEditable(bool editable) {
    blockInput(!editable);
}

} // namespace velkora::models
