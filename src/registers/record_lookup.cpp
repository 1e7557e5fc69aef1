/*
 * Pairs a line edit with a "..." button to move a register window's shared dataset to a chosen
 * record. Enter in the edit searches by the typed prefix through NameOrderedRows. The button or
 * Alt+Down opens LookupListDialog on the same rows. Both paths end in moveTo, which positions the
 * dataset on the chosen code and emits recordChosen. moveTo refuses while the dataset is editing,
 * so a pending record must be posted or cancelled first. Data errors raised in these paths are
 * shown in an error box, not passed on.
 */
#include "registers/record_lookup.h"

#include "data/data_error.h"
#include "data/dataset.h"
#include "registers/lookup_list_dialog.h"
#include "ui/prompt.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace velkora::registers {

namespace {

// The order of the columns matters: openList copies the first column's value of the chosen row
// into the edit.
QStringList columnFields(const RecordLookupForm& form) {
    QStringList fields;
    for (const LookupColumn& c : form.columns)
        fields.append(c.field);
    return fields;
}

} // namespace

RecordLookup::RecordLookup(data::Dataset& records, const QString& codeField,
                           const RecordLookupForm& form, QWidget* parent)
    : QWidget(parent), m_records(&records), m_codeField(codeField), m_form(form),
      m_names(records.database(), records.table(), form.field, codeField, columnFields(form),
              form.caseSensitive ? NameOrderedRows::Match::Exact : NameOrderedRows::Match::Folded),
      m_edit(new QLineEdit(this)), m_button(new QToolButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_edit, 1);
    row->addWidget(m_button);
    m_edit->setObjectName(form.objectName);
    // The edit's maximum length is the matched field's width in the table definition, so no longer
    // name can be typed; form.field must be a field of the table.
    m_edit->setMaxLength(records.table().fields.at(records.fieldIndex(form.field)).width);
    if (form.background.isValid()) {
        QPalette p = m_edit->palette();
        p.setColor(QPalette::Base, form.background);
        m_edit->setPalette(p);
    }
    m_button->setObjectName(form.objectName + QStringLiteral("Botao"));
    m_button->setText(QStringLiteral("..."));
    // With no focus on the button, a click leaves the focus in the edit, so a clearOnLeave form
    // does not erase the typed text before openList reads it.
    m_button->setFocusPolicy(Qt::NoFocus);
    // Enter and Alt+Down are caught in eventFilter before the edit handles them.
    m_edit->installEventFilter(this);
    connect(m_button, &QToolButton::clicked, this, &RecordLookup::openList);
}

bool RecordLookup::find(const QString& prefix) {
    // Only the first row returned is used; an empty result means no name begins with prefix.
    const QList<NameOrderedRows::Row> found = m_names.page(prefix, std::nullopt, 1);
    if (found.isEmpty()) {
        ui::Prompt::info(this, QStringLiteral("Consulta"),
                         LookupListDialog::noRecordBeginsWith(prefix));
        return false;
    }
    return moveTo(found.first().code);
}

bool RecordLookup::moveTo(const QVariant& code) {
    if (m_records->isEditing())
        return false; // a pending record is settled by Grava or Cancela first
    // The key search works on the code, so any other index set on the dataset is cleared first;
    // this changes the cursor's order for the rest of the window too.
    if (!m_records->indexName().isEmpty())
        m_records->setIndexName(QString());
    if (!m_records->findKey(code))
        return false;
    // The signal is emitted only after a successful move.
    emit recordChosen();
    return true;
}

void RecordLookup::openList() {
    try {
        // The list starts from the edit's current text as its prefix.
        LookupListDialog dialog(m_form, m_names, m_edit->text(), this);
        if (ui::Prompt::current().showModal(dialog) != QDialog::Accepted)
            return;
        const std::optional<NameOrderedRows::Row> chosen = dialog.chosen();
        if (!chosen)
            return;
        // The edit shows the chosen name even when moveTo then refuses because a record is being
        // edited.
        m_edit->setText(chosen->values.value(0));
        moveTo(chosen->code);
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, QStringLiteral("Velkora"), e.message());
    }
}

bool RecordLookup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                try {
                    // Empty text searches nothing, but Enter is still consumed, so it never
                    // reaches the edit or the window.
                    if (!m_edit->text().isEmpty())
                        find(m_edit->text());
                } catch (const data::DataError& e) {
                    ui::Prompt::error(this, QStringLiteral("Velkora"), e.message());
                }
                return true;
            }
            // Alt+Down opens the list, as it would drop down a combo box.
            if (key == Qt::Key_Down &&
                static_cast<QKeyEvent*>(event)->modifiers() & Qt::AltModifier) {
                openList();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && m_form.clearOnLeave) {
            m_edit->clear();
        }
    }
    // Every other event and watched object goes to the base filter.
    return QWidget::eventFilter(watched, event);
}

} // namespace velkora::registers
