#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The small pieces the service windows lay out: captions, named edits and
// buttons that never act as the dialog's default button.
namespace velkora::service::form_widgets {

QLabel* caption(const QString& text, QWidget* parent, const QString& hint = QString());
QLineEdit* lineEdit(const QString& name, QWidget* parent, const QString& hint = QString());
QPushButton* pushButton(const QString& name, const QString& text, QWidget* parent);

} // namespace velkora::service::form_widgets
