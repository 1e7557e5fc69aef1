/*
 * Binds a combo box to one field of a dataset. The dataset's scroll, cancel, post, insert and open
 * signals, and changes to that field, make show select the item whose data equals the field's
 * value. A user's pick goes through onActivated into the dataset, entering edit mode first.
 * m_showing marks changes the code makes to the box, so they are not taken for the user's choice.
 */
#include "registers/choice_control.h"

#include "data/data_error.h"
#include "data/dataset.h"
#include "registers/portuguese_order.h"

#include <QComboBox>
#include <algorithm>

namespace velkora::registers {

ChoiceControl::ChoiceControl(data::Dataset& dataset, const QString& field, QComboBox* box,
                             QObject* parent)
    : QObject(parent), m_dataset(&dataset), m_field(field), m_box(box) {
    connect(box, &QComboBox::activated, this, &ChoiceControl::onActivated);
    for (auto signal :
         {&data::Dataset::afterScroll, &data::Dataset::afterCancel, &data::Dataset::afterPost,
          &data::Dataset::afterInsert, &data::Dataset::afterOpen})
        connect(&dataset, signal, this, &ChoiceControl::show);
    connect(&dataset, &data::Dataset::fieldChanged, this, [this](int index) {
        if (m_dataset && index == m_dataset->fieldIndex(m_field))
            show();
    });
}

QList<ChoiceControl::Choice> ChoiceControl::choicesFrom(data::Dataset& table,
                                                        const QString& nameField,
                                                        const QString& codeField) {
    const int name = table.fieldIndex(nameField);
    const int code = table.fieldIndex(codeField);
    QList<Choice> out;
    for (int row = 0, n = table.rowCount(); row < n; ++row)
        out.append({table.rowValue(row, name).toString(), table.rowValue(row, code)});
    // Stable, so names equal under Portuguese order keep the table's row order.
    std::stable_sort(out.begin(), out.end(), [](const Choice& a, const Choice& b) {
        return portuguese_order::lessThan(a.text, b.text);
    });
    return out;
}

void ChoiceControl::setChoices(const QList<Choice>& choices) {
    // Cleared and refilled under m_showing; show then reselects the field's value among the new
    // items.
    m_showing = true;
    m_box->clear();
    for (const Choice& c : choices)
        m_box->addItem(c.text, c.value);
    m_showing = false;
    show();
}

void ChoiceControl::show() {
    if (!m_box || !m_dataset)
        return;
    int index = -1;
    // With no current row or a null value, index stays -1 and the box shows no choice.
    const bool hasRow = m_dataset->isEditing() || (m_dataset->isActive() && !m_dataset->isEmpty());
    if (hasRow && !m_dataset->isNull(m_field)) {
        const QVariant value = m_dataset->value(m_field);
        for (int i = 0; i < m_box->count() && index < 0; ++i) {
            const QVariant choice = m_box->itemData(i);
            // String data compare as text, anything else as numbers: a stored 3 matches a choice
            // of 3.0.
            const bool same = choice.typeId() == QMetaType::QString
                                  ? choice.toString() == value.toString()
                                  : choice.toDouble() == value.toDouble();
            if (same)
                index = i;
        }
    }
    m_showing = true;
    m_box->setCurrentIndex(index);
    m_showing = false;
}

void ChoiceControl::onActivated(int index) {
    if (m_showing || !m_dataset || index < 0)
        return;
    try {
        if (!m_dataset->isEditing())
            m_dataset->edit();
        m_dataset->setValue(m_field, m_box->itemData(index));
    } catch (const data::DataError& e) {
        // The box returns to the dataset's value before refused reports the message.
        show();
        emit refused(e.message());
    }
}

} // namespace velkora::registers
