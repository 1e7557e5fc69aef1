/*
 * Runs per-field actions from one event filter object. on() stores a field's Actions and installs
 * the filter on it; eventFilter finds the watched object, runs the action that matches the event
 * and decides whether the event is consumed. Focus events are always passed on, and mouse and key
 * events are consumed only when an action handled them.
 */
#include "service/field_keys.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace velkora::service {

FieldKeys::FieldKeys(QObject* parent, std::function<void()> moveOn)
    : QObject(parent), m_moveOn(std::move(moveOn)) {}

void FieldKeys::on(QWidget* field, Actions actions) {
    // A second on() for the same field replaces its actions.
    m_fields.insert(field, std::move(actions));
    field->installEventFilter(this);
}

bool FieldKeys::eventFilter(QObject* watched, QEvent* event) {
    const auto found = m_fields.constFind(watched);
    if (found == m_fields.constEnd())
        return false;
    const Actions& a = *found;
    switch (event->type()) {
    case QEvent::FocusIn:
        if (a.focusIn)
            a.focusIn();
        return false;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // left skips focus lost to a popup or to another window; leftByTab runs in addition, so a
        // Tab out runs left and then leftByTab.
        if (a.left && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            a.left();
        if (a.leftByTab && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
            a.leftByTab();
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (!a.clicked)
            return false;
        a.clicked();
        return true;
    case QEvent::MouseButtonDblClick:
        if (!a.doubleClicked)
            return false;
        a.doubleClicked(*static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (key == Qt::Key_Escape && a.escape) {
            a.escape();
            return true;
        }
        if (enter && a.enter)
            a.enter();
        // Tab moves on only when enterMovesOn is set; otherwise it goes on to Qt's own focus
        // chain.
        const bool movesOn = a.enterMovesOn && (enter || key == Qt::Key_Tab);
        if (movesOn)
            m_moveOn();
        // Enter is swallowed when it had an action or moved on; a Tab without enterMovesOn and
        // every other key go through.
        return movesOn || (enter && a.enter);
    }
    default:
        return false;
    }
}

} // namespace velkora::service
