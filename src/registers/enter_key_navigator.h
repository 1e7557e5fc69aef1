#pragma once

#include <QObject>

class QWidget;

namespace velkora::registers {

// Enter and Tab in a record control move the focus to the next control in
// tab order; the key is swallowed (no beep, nothing typed).
class EnterKeyNavigator : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // Watches the control and the editors inside it (a date picker's line).
    void watch(QWidget* control);
    // The next control after `from` that takes the focus by Tab.
    static QWidget* nextControl(QWidget* from);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace velkora::registers
