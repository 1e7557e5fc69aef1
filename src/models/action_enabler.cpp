/*
 * Maps a dataset's state to EnableWhen flags and, after every state, scroll or view change,
 * enables or disables each rule's widget and action according to its flags and its need of a row.
 */
#include "models/action_enabler.h"

#include <QAction>
#include <QWidget>

namespace velkora::models {

namespace {

// Each state maps to its own flag; an unmatched value gives 0, which no rule holds.
int flagOf(data::Dataset::State state) {
    switch (state) {
    case data::Dataset::State::Inactive:
        return EnableWhen::Inactive;
    case data::Dataset::State::Browse:
        return EnableWhen::Browse;
    case data::Dataset::State::Edit:
        return EnableWhen::Edit;
    case data::Dataset::State::Insert:
        return EnableWhen::Insert;
    }
    return 0;
}

} // namespace

bool EnableWhen::holds(data::Dataset::State state, bool hasRow) const {
    if ((states & flagOf(state)) == 0)
        return false;
    // needsRow matters only in Browse. For example, in Browse with an empty view a rule with
    // needsRow false holds, while one with needsRow true does not.
    return !needsRow || state != data::Dataset::State::Browse || hasRow;
}

ActionEnabler::Rule::Rule(QWidget* w, EnableWhen when) : widget(w), when(when) {}
ActionEnabler::Rule::Rule(QAction* a, EnableWhen when) : action(a), when(when) {}

ActionEnabler::ActionEnabler(data::Dataset& dataset, QList<Rule> rules, QObject* parent)
    : QObject(parent), m_dataset(&dataset), m_rules(std::move(rules)) {
    using data::Dataset;
    connect(&dataset, &Dataset::stateChanged, this, &ActionEnabler::update);
    connect(&dataset, &Dataset::afterScroll, this, &ActionEnabler::update);
    connect(&dataset, &Dataset::viewChanged, this, &ActionEnabler::update);
    // The rules are applied once at construction, so the controls are right before any signal
    // arrives.
    update();
}

void ActionEnabler::update() {
    // If the dataset has been destroyed, the QPointer is null and nothing changes.
    if (!m_dataset)
        return;
    const data::Dataset::State state = m_dataset->state();
    const bool hasRow = !m_dataset->isEmpty();
    for (const Rule& rule : std::as_const(m_rules)) {
        const bool on = rule.when.holds(state, hasRow);
        // A widget or action that was destroyed is null through its QPointer and is skipped.
        if (rule.widget)
            rule.widget->setEnabled(on);
        if (rule.action)
            rule.action->setEnabled(on);
    }
}

} // namespace velkora::models
