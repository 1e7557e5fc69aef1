#pragma once

#include <QValidator>

class QLineEdit;

namespace velkora::service {

// Turns typed letters into capitals before the text changes, so a field's
// change signals only ever carry the upper-case text.
class UpperCaseValidator : public QValidator {
    Q_OBJECT

public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;

    // Installs one on the edit (owned by it).
    static void install(QLineEdit* edit);
};

} // namespace velkora::service
