#pragma once

#include <QObject>

class QWidget;

namespace velkora::ui {

// Turns the characters typed into an edit into upper or lower case as they
// are typed. Text the program sets (a file name chosen in a dialog) stays as
// it is.
class LetterCaseFilter : public QObject {
    Q_OBJECT

public:
    enum class Case { Upper, Lower };

    LetterCaseFilter(Case letterCase, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Case m_case;
};

// Installs the filter on an edit, or on an editable box and its edit (owned
// by the widget).
void typeInUpperCase(QWidget* edit);
void typeInLowerCase(QWidget* edit);

} // namespace velkora::ui
