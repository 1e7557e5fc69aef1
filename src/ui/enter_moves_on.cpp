/*
 * Makes Enter act as Tab in entry fields: the filter swallows Return and Enter presses and sends
 * the same widget a Tab press in their place. The helper installs one shared filter, owned by the
 * window, on the window's line edits, combo boxes and spin boxes.
 */
#include "ui/enter_moves_on.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace velkora::ui {

bool EnterMovesOn::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // The same as Tab: the next control in the window's tab order.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(watched, &tab);
    return true;
}

void enterMovesOn(QWidget* window) {
    // Only the fields existing at the time of the call get the filter.
    auto* filter = new EnterMovesOn(window);
    const auto install = [filter](QWidget* w) { w->installEventFilter(filter); };
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        install(e);
    for (QComboBox* c : window->findChildren<QComboBox*>())
        install(c);
    for (QAbstractSpinBox* s : window->findChildren<QAbstractSpinBox*>())
        install(s);
}

} // namespace velkora::ui
