#pragma once

#include <QHash>
#include <QObject>
#include <functional>

class QMouseEvent;
class QWidget;

namespace velkora::service {

// What the keys, the focus and the mouse do in a window's entry fields,
// declared field by field as a table instead of a window-wide event filter.
// A key that has an action here is swallowed once the action ran: Enter
// does not reach the dialog's default button, Esc does not close it.
class FieldKeys : public QObject {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> enter = nullptr;  // Return or the keypad's Enter
        std::function<void()> escape = nullptr; // Esc
        // Enter (after its action, if any) and Tab move to the next field.
        bool enterMovesOn = false;
        std::function<void()> focusIn = nullptr;
        // The user moved the focus away (not to a drop-down list, not to
        // another window).
        std::function<void()> left = nullptr;
        // The focus left with Tab or Shift+Tab.
        std::function<void()> leftByTab = nullptr;
        std::function<void()> clicked = nullptr;                         // mouse button released
        std::function<void(const QMouseEvent&)> doubleClicked = nullptr; // double click
    };

    // moveOn moves the focus to the window's next field (Tab order).
    FieldKeys(QObject* parent, std::function<void()> moveOn);

    void on(QWidget* field, Actions actions);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_moveOn;
    QHash<QObject*, Actions> m_fields;
};

} // namespace velkora::service
