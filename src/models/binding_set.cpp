#include "models/binding_set.h"

#include "data/data_error.h"
#include "models/check_box_binding.h"
#include "models/combo_lookup_binding.h"
#include "models/date_edit_binding.h"
#include "models/line_edit_binding.h"
#include "ui/prompt.h"

#include <QCoreApplication>
#include <QWidget>

namespace velkora::models {

using data::Dataset;

BindingSet::BindingSet(Dataset& dataset, QObject* parent) : QObject(parent), m_dataset(&dataset) {
    // A new row, another row, or the same one read again or left: show it.
    connect(&dataset, &Dataset::afterScroll, this, &BindingSet::showAll);
    connect(&dataset, &Dataset::afterInsert, this, &BindingSet::showAll);
    connect(&dataset, &Dataset::stateChanged, this, [this](Dataset::State state) {
        if (state == Dataset::State::Browse || state == Dataset::State::Inactive) {
            // The edit ended without the editors (a post or cancel elsewhere).
            for (FieldBinding* b : std::as_const(m_bindings))
                b->reset();
        }
        updateEditable();
    });
    // Editors outliving their dataset are left alone.
    connect(&dataset, &QObject::destroyed, this, [this] {
        qDeleteAll(m_bindings);
        m_bindings.clear();
    });
    // A field set by the window's code.
    connect(&dataset, &Dataset::fieldChanged, this, [this](int index) {
        for (FieldBinding* b : std::as_const(m_bindings))
            if (b->fieldIndex() == index)
                b->show();
    });
    // Whoever posts the row (the window, a move, a refresh) posts what is
    // still being typed; a refusal stops the post and reaches the user from
    // whoever asked for it.
    dataset.addBeforePost(*this, [this] { writePending(); });
}

BindingSet::~BindingSet() {
    if (m_dataset)
        m_dataset->removeBeforePost(*this);
}

void BindingSet::writePending() {
    for (FieldBinding* b : std::as_const(m_bindings))
        b->writePending();
}

template <typename T, typename... Args> T* BindingSet::add(Args&&... args) {
    auto* binding = new T(*this, std::forward<Args>(args)...); // owned by this set
    m_bindings.append(binding);
    binding->setEditable(m_autoEdit || m_dataset->isEditing());
    binding->show();
    return binding;
}

LineEditBinding* BindingSet::bindLineEdit(QLineEdit* editor, const QString& field) {
    return add<LineEditBinding>(editor, field);
}

MaskedEditBinding* BindingSet::bindMaskedEdit(QLineEdit* editor, const QString& field,
                                              const QString& editMask) {
    return add<MaskedEditBinding>(editor, field, editMask);
}

ComboLookupBinding* BindingSet::bindLookup(QComboBox* editor, const QString& field, Dataset& lookup,
                                           const QString& listField, const QString& keyField) {
    return add<ComboLookupBinding>(editor, field, lookup, listField, keyField);
}

DateEditBinding* BindingSet::bindDateEdit(QDateEdit* editor, const QString& field) {
    return add<DateEditBinding>(editor, field);
}

CheckBoxBinding* BindingSet::bindCheckBox(QCheckBox* editor, const QString& field,
                                          const QVariant& checked, const QVariant& unchecked) {
    return add<CheckBoxBinding>(editor, field, checked, unchecked);
}

void BindingSet::setAutoEdit(bool on) {
    m_autoEdit = on;
    updateEditable();
}

void BindingSet::updateEditable() {
    const bool editable = m_autoEdit || m_dataset->isEditing();
    for (FieldBinding* b : std::as_const(m_bindings))
        b->setEditable(editable);
}

void BindingSet::showAll() {
    for (FieldBinding* b : std::as_const(m_bindings))
        b->show();
}

bool BindingSet::flush() {
    for (FieldBinding* b : std::as_const(m_bindings))
        if (!b->write())
            return false;
    return true;
}

bool BindingSet::post() {
    // A refusal of a value shows next to its editor, once: the post's own
    // hook then finds nothing pending.
    if (!flush())
        return false;
    if (!m_dataset->isEditing())
        return true;
    return attempt([this] { m_dataset->post(); });
}

void BindingSet::cancel() {
    for (FieldBinding* b : std::as_const(m_bindings))
        b->reset();
    if (m_dataset->isEditing())
        m_dataset->cancel();
    showAll();
}

bool BindingSet::edit() {
    return attempt([this] { m_dataset->edit(); });
}

bool BindingSet::attempt(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const data::DataError& e) {
        report(e.message(), nullptr);
        return false;
    }
}

bool BindingSet::beginUserEdit() {
    if (!m_autoEdit || !m_dataset->isActive())
        return false;
    return edit();
}

void BindingSet::editorLeft() {
    if (m_postOnLeave)
        post();
}

void BindingSet::report(const QString& message, QWidget* near) const {
    ui::Prompt::error(near ? near->window() : nullptr, QCoreApplication::applicationName(),
                      message);
}

} // namespace velkora::models
