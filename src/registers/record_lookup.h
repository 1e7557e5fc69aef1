#pragma once

#include "registers/name_ordered_rows.h"
#include "registers/register_form.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <optional>

class QLineEdit;
class QToolButton;

namespace velkora::data {
class Dataset;
}

namespace velkora::registers {

// The "Consulta" look-up of a register window: a name typed (or its first
// letters) and Enter, or a pick from the list its button opens, moves the
// window's cursor to that record; a beginning no name has is said so. Names
// are found and listed in Portuguese order by the store (NameOrderedRows),
// so it costs the same at any size of the table.
class RecordLookup : public QWidget {
    Q_OBJECT

public:
    RecordLookup(data::Dataset& records, const QString& codeField, const RecordLookupForm& form,
                 QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    // The window's records in the look-up's order, as its list reads them.
    const NameOrderedRows& names() const { return m_names; }

    // Moves the cursor to the first record, in Portuguese order, whose name
    // begins with prefix. False, with the cursor where it was, when none does
    // (and then the user is told so).
    bool find(const QString& prefix);
    // Opens the list of the records that begin with the typed text.
    void openList();

signals:
    // The cursor was moved to a chosen record.
    void recordChosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool moveTo(const QVariant& code);

    QPointer<data::Dataset> m_records;
    QString m_codeField;
    RecordLookupForm m_form;
    NameOrderedRows m_names;
    QLineEdit* m_edit;
    QToolButton* m_button;
};

} // namespace velkora::registers
