#pragma once

#include "data/dataset.h"

#include <QAction>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace velkora::models {

// When a button or action is enabled, by the dataset's state and whether its
// view has rows.
struct EnableWhen {
    enum StateFlag {
        Inactive = 0x1,
        Browse = 0x2,
        Edit = 0x4,
        Insert = 0x8,
        Editing = Edit | Insert,
        Active = Browse | Edit | Insert,
    };
    int states = Browse;
    // Browse only counts when the view has a current row ("Alterar",
    // "Excluir"); edit and insert always have one.
    bool needsRow = false;

    bool holds(data::Dataset::State state, bool hasRow) const;
};

// Enables and disables a window's buttons and actions from its dataset's
// state, each with its rule, declared in one table:
//
//     m_buttons = new ActionEnabler(*m_customers, {
//         {m_newButton, {EnableWhen::Browse}},
//         {m_editButton, {EnableWhen::Browse, true}},
//         {m_saveButton, {EnableWhen::Editing}},
//     }, this);
//
// The rules are applied at once and again on every change of state, row or
// view.
class ActionEnabler : public QObject {
    Q_OBJECT

public:
    struct Rule {
        Rule(QWidget* widget, EnableWhen when);
        Rule(QAction* action, EnableWhen when);
        QPointer<QWidget> widget;
        QPointer<QAction> action;
        EnableWhen when;
    };

    ActionEnabler(data::Dataset& dataset, QList<Rule> rules, QObject* parent = nullptr);

    // Applies every rule to the dataset as it stands now.
    void update();

private:
    QPointer<data::Dataset> m_dataset;
    QList<Rule> m_rules;
};

} // namespace velkora::models
