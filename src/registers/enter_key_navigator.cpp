/*
 * Makes Enter, Return and an unmodified Tab move the focus forward from watched controls, by
 * filtering their key presses and those of the line edits inside them. nextControl works out the
 * target; the filter moves the focus and swallows the key.
 */
#include "registers/enter_key_navigator.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace velkora::registers {

void EnterKeyNavigator::watch(QWidget* control) {
    control->installEventFilter(this);
    for (QLineEdit* inner : control->findChildren<QLineEdit*>())
        inner->installEventFilter(this);
}

QWidget* EnterKeyNavigator::nextControl(QWidget* from) {
    QWidget* w = from;
    // A control's inner editor passes the focus on as its owner.
    while (w->focusProxy() == nullptr && w->parentWidget() && w->parentWidget()->focusProxy() == w)
        w = w->parentWidget();
    // Walks the focus chain once round, skipping w's inner parts and containers, disabled or
    // hidden widgets and other windows; null once it wraps back to w.
    for (QWidget* next = w->nextInFocusChain(); next && next != w;
         next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisible() &&
            !next->isAncestorOf(w) && !w->isAncestorOf(next) && next->window() == w->window())
            return next;
    }
    return nullptr;
}

bool EnterKeyNavigator::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool move = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                          (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier);
        if (move) {
            if (QWidget* next = nextControl(static_cast<QWidget*>(watched)))
                next->setFocus(Qt::TabFocusReason);
            // Swallowed even when no control follows; Shift+Tab carries a modifier and passes
            // through.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velkora::registers
