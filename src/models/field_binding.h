#pragma once

#include "data/dataset.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <QWidget>

namespace velkora::models {

class BindingSet;

// One editor of a form bound to one field of its binding set's dataset. It
// shows the current row's value on every move; when the user changes it,
// the dataset goes into edit (where the set allows it) and the new value is
// pending until the editor is left or the set posts. A value the field
// cannot hold goes to the user through the prompt seam and the editor keeps
// what was typed. Esc cancels the edit and shows the row again.
class FieldBinding : public QObject {
    Q_OBJECT

public:
    FieldBinding(BindingSet& set, const QString& fieldName, QWidget* editor);
    ~FieldBinding() override;

    const data::FieldDef& field() const;
    int fieldIndex() const { return m_fieldIndex; }
    QWidget* editor() const { return m_editor; }
    // The user changed the editor and the value is not in the dataset yet.
    bool isPending() const { return m_pending; }

    // Shows the dataset's value (nothing when inactive); a pending value stays.
    void show();
    // Shows the dataset's value, dropping a pending one.
    void reset();
    // Writes a pending value into the row being edited. False when the field
    // refused it: the message was shown and the value stays pending.
    bool write();
    // Writes a pending value into the row being edited; throws data::DataError
    // when the field refuses it, the value staying pending and unreported.
    void writePending();
    // Whether the user may change the editor now.
    void setEditable(bool editable);

protected:
    data::Dataset& dataset() const;
    // The editor's content as a value for the field; throws data::DataError
    // for content the field cannot take.
    virtual QVariant editorValue() const = 0;
    virtual void showValue(const QVariant& value) = 0;
    virtual void applyEditable(bool editable) = 0;

    // Subclasses call these from the editor's user-change signals: a change
    // still being typed, or a complete one (a pick from a list, a click).
    void userChanged();
    void userCommitted();
    // True while the binding itself sets the editor (signals to ignore).
    bool isShowing() const { return m_showing; }
    bool isEditable() const { return m_editable; }
    // For editors without a read-only mode: mouse, wheel and keys (but Tab)
    // do not reach the editor while blocked.
    void blockInput(bool on) { m_inputBlocked = on; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BindingSet& m_set;
    int m_fieldIndex;
    QPointer<QWidget> m_editor;
    bool m_pending = false;
    bool m_showing = false;
    bool m_reporting = false;
    bool m_editable = true;
    bool m_inputBlocked = false;
};

} // namespace velkora::models
