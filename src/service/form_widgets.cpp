/*
 * Builds the small widgets of the service windows, each owned by the given parent, the edits and
 * buttons named so they can be found by objectName.
 */
#include "service/form_widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velkora::service::form_widgets {

QLabel* caption(const QString& text, QWidget* parent, const QString& hint) {
    auto* label = new QLabel(text, parent);
    label->setToolTip(hint);
    return label;
}

QLineEdit* lineEdit(const QString& name, QWidget* parent, const QString& hint) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setToolTip(hint);
    return edit;
}

QPushButton* pushButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // With auto-default off, a focused button does not become the default, so Enter in the window
    // does not press it.
    button->setAutoDefault(false);
    return button;
}

} // namespace velkora::service::form_widgets
