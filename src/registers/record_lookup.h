#pragma once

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
// window's cursor to that record. The list is read from the database by the
// name's beginning, through the name's index, so it costs the same at any
// size of the table.
class RecordLookup : public QWidget {
    Q_OBJECT

public:
    RecordLookup(data::Dataset& records, const QString& codeField, const RecordLookupForm& form,
                 QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }

    struct Match {
        QVariant code;
        QStringList values; // one per column
    };
    // The records whose look-up field begins with prefix, at most `limit`, in
    // Portuguese order of that field.
    QList<Match> matches(const QString& prefix, int limit = 200) const;
    // Moves the cursor to the first record, in Portuguese order, whose name
    // begins with prefix. False, with the cursor where it was, when none does.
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
    QLineEdit* m_edit;
    QToolButton* m_button;
};

} // namespace velkora::registers
