#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// What tells one register window from another: its table, its questions, its
// record controls and where the focus goes. The window pattern
// (RegisterWindow) is written once and reads everything particular from here.
namespace velkora::registers {

// One labelled control of the record panel.
struct RecordControl {
    enum class Kind {
        Text,   // a line edit, typed text in capitals
        Number, // a line edit for a number in the Brazilian form
        Money,  // a line edit for money, "#,##0.00"
        Date,   // a date picker
        Choice, // a drop-down list of fixed values (`items`)
        Check,  // a check box
        Lookup, // a drop-down list of another table's rows (set up by the window)
    };
    QString objectName;
    QString label;
    QString field;
    Kind kind = Kind::Text;
    int row = 0; // line of the record panel; controls of one line sit side by side
    bool readOnly = false;
    QColor background = {}; // invalid: the default
    int maxLength = 0;      // 0: the field's width
    QStringList items = {}; // Kind::Choice
    bool upperCase = true;
};

// One column of the "Consulta" look-up's list.
struct LookupColumn {
    QString field;
    int width = 10; // in characters
    QString title;
};

// The "Consulta" look-up that finds a record of the window's own table.
struct RecordLookupForm {
    QString objectName;
    QString field; // the field typed and matched by its beginning
    QList<LookupColumn> columns;
    QColor background;
    bool clearOnLeave = false; // the text is cleared when focus leaves it
    // The typed beginning must match exactly, case and accents included;
    // otherwise "jose" finds "JOSÉ".
    bool caseSensitive = false;
};

struct RegisterForm {
    QString windowName; // objectName of the window
    QString caption;
    QString table;
    QString codeField;

    QString counterName; // objectName of the record counter; "" when none
    QString exitName;    // btnsaida or BitBtn3
    bool whitePanels = true;

    enum class Start { First, Last };
    Start start = Start::First;

    // Inclui.
    QString includeQuestion;
    bool askBeforeCodeSearch = false; // otherwise the code is searched first
    bool focusIncludeOnNo = false;
    bool guardEditing = false; // stops when the table is already editing
    // Insert at the current row, otherwise Append (the cursor adds both at the end).
    bool insertAtCurrent = false;
    QString todayField; // set to today on a new record
    QString focusAfterInclude;

    // Grava: the edits that must not be empty, and where focus goes when one is.
    QStringList requiredEdits;
    QString focusWhenRequiredMissing; // "" : stays where it is

    // Cancela.
    enum class CancelForm { Discard, DiscardInclusion };
    CancelForm cancelForm = CancelForm::Discard;
    QString cancelPrefix;    // discard inclusion: the question's beginning
    QStringList cancelEdits; // discard inclusion: the edits whose texts follow, joined by " : "

    QString deleteQuestion;

    RecordLookupForm lookup;
    QList<RecordControl> controls;
};

} // namespace velkora::registers
