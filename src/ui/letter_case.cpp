#include "ui/letter_case.h"

#include <QLineEdit>

namespace velkora::ui {

LetterCaseValidator::LetterCaseValidator(Case letterCase, QObject* parent)
    : QValidator(parent), m_case(letterCase) {}

QValidator::State LetterCaseValidator::validate(QString& input, int&) const {
    input = m_case == Case::Upper ? input.toUpper() : input.toLower();
    return Acceptable;
}

void typeInUpperCase(QLineEdit* edit) {
    edit->setValidator(new LetterCaseValidator(LetterCaseValidator::Case::Upper, edit));
}

void typeInLowerCase(QLineEdit* edit) {
    edit->setValidator(new LetterCaseValidator(LetterCaseValidator::Case::Lower, edit));
}

} // namespace velkora::ui
