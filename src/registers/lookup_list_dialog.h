#pragma once

#include "registers/lookup_list_model.h"
#include "registers/register_form.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QTableView;

namespace velkora::registers {

// The list a look-up opens: every record whose name begins with the text in
// its filter box, one a line, in the look-up's columns and in Portuguese
// order. Typing in the box narrows the list at once; the arrow and page keys
// move in the list from the box, and Enter or a double click chooses the
// current line.
class LookupListDialog : public QDialog {
    Q_OBJECT

public:
    LookupListDialog(const RecordLookupForm& form, const NameOrderedRows& rows,
                     const QString& prefix, QWidget* parent = nullptr);

    // "Nenhum registro começa com “…”." for a beginning nothing has.
    static QString noRecordBeginsWith(const QString& prefix);

    QLineEdit* filter() const { return m_filter; }
    QTableView* table() const { return m_table; }
    // The line chosen when the dialog was accepted.
    std::optional<NameOrderedRows::Row> chosen() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFilter(const QString& prefix);

    QLineEdit* m_filter;
    QTableView* m_table;
    QLabel* m_nothing;
    LookupListModel* m_model;
};

} // namespace velkora::registers
