#pragma once

#include <QObject>

class QWidget;

namespace velkora::ui {

// Enter in an entry field moves the focus to the next control in tab order,
// as Tab does, and goes no further (a dialog's default button never sees
// it). Installed on each field that behaves so.
class EnterMovesOn : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs the behaviour on every line edit, combo box and spin box inside
// window (owned by window).
void enterMovesOn(QWidget* window);

} // namespace velkora::ui
