#pragma once

#include "data/dataset.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

namespace velkora::models {

class FieldBinding;
class LineEditBinding;
class MaskedEditBinding;
class ComboLookupBinding;
class DateEditBinding;
class CheckBoxBinding;

// The bound editors of one dataset on a form. It refreshes them when the
// cursor moves and writes their pending values at the start of every post
// of the row, whoever posts it: its own post(), the window calling the
// dataset's post() or postWithNewCode(), or a move or refresh of the
// dataset. A value a field refuses stops that post with the field's
// data::DataError, for whoever posted to show; the editor keeps it. Its
// own steps report every refusal through the prompt seam, so no
// data::DataError from an editor reaches Qt's event loop.
class BindingSet : public QObject {
    Q_OBJECT

public:
    explicit BindingSet(data::Dataset& dataset, QObject* parent = nullptr);
    ~BindingSet() override;

    data::Dataset& dataset() const { return *m_dataset; }

    // Typing into an editor puts a browsing dataset into edit (the default).
    // Off: editors are read-only until the window calls edit() or append().
    void setAutoEdit(bool on);
    bool autoEdit() const { return m_autoEdit; }
    // Leaving an editor whose value was written also posts the row.
    void setPostOnLeave(bool on) { m_postOnLeave = on; }
    bool postOnLeave() const { return m_postOnLeave; }

    // --- binding editors (owned by the set; the editor stays the window's)
    // Text as typed; numbers in the Brazilian form; upper case on request.
    LineEditBinding* bindLineEdit(QLineEdit* editor, const QString& field);
    // A classic edit mask: "!99/99/0000;1;_" (dates), "!\(99\)0000-0000;1;_" (phones).
    MaskedEditBinding* bindMaskedEdit(QLineEdit* editor, const QString& field,
                                      const QString& editMask);
    // A pick from another dataset: shows listField, writes keyField.
    ComboLookupBinding* bindLookup(QComboBox* editor, const QString& field, data::Dataset& lookup,
                                   const QString& listField, const QString& keyField);
    DateEditBinding* bindDateEdit(QDateEdit* editor, const QString& field);
    // Checked writes `checked`, unchecked writes `unchecked` (a truth field
    // takes true/false; a text field such as the kitchen flag "SIM"/"NAO").
    CheckBoxBinding* bindCheckBox(QCheckBox* editor, const QString& field,
                                  const QVariant& checked = QVariant(),
                                  const QVariant& unchecked = QVariant());

    const QList<FieldBinding*>& bindings() const { return m_bindings; }

    // Writes every pending value. False when a field refused one (the user
    // was told; the value stays in its editor).
    bool flush();
    // flush(), then posts the row being edited. False, with the message
    // shown and the row still in edit, when the dataset refuses.
    bool post();
    // Cancels the edit and shows the current row again in every editor.
    void cancel();
    // Puts the dataset into edit; false with the message shown when refused.
    bool edit();
    void showAll();

    // Called by a binding: the user is changing it. False when the dataset
    // could not go into edit (the binding then shows the row again).
    bool beginUserEdit();
    // Called by a binding after the user left it and its value was written.
    void editorLeft();
    // Shows a refusal of the dataset to the user.
    void report(const QString& message, QWidget* near) const;

private:
    template <typename T, typename... Args> T* add(Args&&... args);
    // Runs a step of the dataset; a refusal goes to the user and gives false.
    bool attempt(const std::function<void()>& step);
    // The hook run before every post of the dataset: writes every pending
    // value, unreported; throws the first refusal.
    void writePending();
    void updateEditable();

    QPointer<data::Dataset> m_dataset;
    QList<FieldBinding*> m_bindings;
    bool m_autoEdit = true;
    bool m_postOnLeave = false;
};

} // namespace velkora::models
