#pragma once

#include "registers/record_lookup.h"

#include <QDialog>
#include <optional>

class QTableWidget;

namespace velkora::registers {

// The list a look-up opens: its records, one a line, in the look-up's
// columns. Enter or a double click chooses the current line.
class LookupListDialog : public QDialog {
    Q_OBJECT

public:
    LookupListDialog(const RecordLookupForm& form, QList<RecordLookup::Match> matches,
                     QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    // The line chosen when the dialog was accepted.
    std::optional<RecordLookup::Match> chosen() const;

private:
    QList<RecordLookup::Match> m_matches;
    QTableWidget* m_table;
};

} // namespace velkora::registers
