/*
 * Installs an UpperCaseValidator on an edit and parents it to that edit.
 */
#include "service/upper_case_validator.h"

#include <QLineEdit>

namespace velkora::service {

void UpperCaseValidator::install(QLineEdit* edit) {
    edit->setValidator(new UpperCaseValidator(edit));
}

} // namespace velkora::service
