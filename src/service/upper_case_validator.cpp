#include "service/upper_case_validator.h"

#include <QLineEdit>

namespace velkora::service {

QValidator::State UpperCaseValidator::validate(QString& input, int& /*pos*/) const {
    input = input.toUpper();
    return Acceptable;
}

void UpperCaseValidator::install(QLineEdit* edit) {
    edit->setValidator(new UpperCaseValidator(edit));
}

} // namespace velkora::service
