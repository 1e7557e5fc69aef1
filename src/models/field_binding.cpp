/*
 * Runs the edit cycle of one bound editor. show copies the dataset's value into the editor under
 * m_showing; userChanged marks a value pending and asks the set to start an edit; writePending and
 * write move the editor's value into the row. The event filter installed on the editor drives both
 * ends of the cycle: leaving the editor by user focus writes the pending value and tells the set,
 * and Esc cancels through the set. m_pending, m_showing and m_reporting keep these paths from
 * re-entering one another.
 */
#include "models/field_binding.h"

#include "data/data_error.h"
#include "models/binding_set.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

namespace velkora::models {

// The field index is looked up once; parenting to the set ties the binding's lifetime to the
// set's.
FieldBinding::FieldBinding(BindingSet& set, const QString& fieldName, QWidget* editor)
    : QObject(&set), m_set(set), m_fieldIndex(set.dataset().fieldIndex(fieldName)),
      m_editor(editor) {
    editor->installEventFilter(this);
}

// m_editor is a QPointer, so an editor that is already destroyed is skipped.
FieldBinding::~FieldBinding() {
    if (m_editor)
        m_editor->removeEventFilter(this);
}

data::Dataset& FieldBinding::dataset() const {
    return m_set.dataset();
}

const data::FieldDef& FieldBinding::field() const {
    return dataset().table().fields.at(m_fieldIndex);
}

void FieldBinding::show() {
    // A pending value is never overwritten, so re-shows caused by dataset signals keep what the
    // user typed.
    if (m_pending || !m_editor)
        return;
    // A row being inserted into an empty dataset is editing, so its values still show; otherwise
    // an inactive or empty dataset shows an empty variant.
    const QVariant value = (dataset().isActive() && !dataset().isEmpty()) || dataset().isEditing()
                               ? dataset().valueAt(m_fieldIndex)
                               : QVariant();
    // Lets userChanged and userCommitted ignore the signals the editor emits while showValue sets
    // it.
    m_showing = true;
    showValue(value);
    m_showing = false;
}

void FieldBinding::reset() {
    m_pending = false;
    show();
}

void FieldBinding::writePending() {
    if (!m_pending)
        return;
    if (!dataset().isEditing()) {
        // The row left edit without this value (posted or cancelled elsewhere).
        reset();
        return;
    }
    try {
        const QVariant value = editorValue();
        // Cleared before setValueAt so the show below is not skipped; if setValueAt or editorValue
        // throws, the catch sets it again.
        m_pending = false;
        dataset().setValueAt(m_fieldIndex, value);
        // Re-shows the stored value, so the editor displays what the field actually holds after
        // conversion.
        show();
    } catch (const data::DataError&) {
        m_pending = true;
        throw;
    }
}

bool FieldBinding::write() {
    try {
        writePending();
        return true;
    } catch (const data::DataError& e) {
        // Prevents a second report from starting while the first message is up, for example when
        // the prompt triggers another write on this binding.
        if (!m_reporting) {
            m_reporting = true;
            m_set.report(e.message(), m_editor);
            m_reporting = false;
        }
        return false;
    }
}

void FieldBinding::setEditable(bool editable) {
    // The flag is kept even after the editor is gone; the subclass applies it to the widget.
    m_editable = editable;
    if (m_editor)
        applyEditable(editable);
}

void FieldBinding::userChanged() {
    if (m_showing)
        return;
    // Pending first: going into edit re-reads the row, and this editor must
    // keep what the user typed.
    m_pending = true;
    // If the set will not begin an edit, the typed text is dropped and the row's value is shown
    // again.
    if (!dataset().isEditing() && !m_set.beginUserEdit())
        reset();
}

void FieldBinding::userCommitted() {
    if (m_showing)
        return;
    // Going through userChanged means a commit with no prior typing still marks the value pending
    // and starts the edit; the set hears editorLeft only after a successful write.
    userChanged();
    if (m_pending && write())
        m_set.editorLeft();
}

namespace {

// Focus moved to another control. A message box or a menu taking the
// window's focus is no leaving: the editor gets the focus back, and a
// refusal being shown must not be shown again by writing the value.
bool leftByUser(const QFocusEvent* event) {
    return event->reason() != Qt::ActiveWindowFocusReason &&
           event->reason() != Qt::PopupFocusReason;
}

bool isUserInput(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        // Tab and Backtab get through even while input is blocked, so focus can still leave a
        // blocked editor.
        return key != Qt::Key_Tab && key != Qt::Key_Backtab;
    }
    default:
        return false;
    }
}

} // namespace

bool FieldBinding::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor) {
        // Swallowing these events keeps a blocked editor unchanged without a read-only mode.
        if (m_inputBlocked && isUserInput(event))
            return true;
        // A write happens only when a value is pending and no report is showing; after a refused
        // write the focus has moved but the value stays pending.
        if (event->type() == QEvent::FocusOut && leftByUser(static_cast<QFocusEvent*>(event)) &&
            m_pending && !m_reporting) {
            if (write())
                m_set.editorLeft();
        } else if (event->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
                   (m_pending || dataset().isEditing())) {
            // Esc is consumed so it does not also reach the editor or its window.
            m_set.cancel();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velkora::models
