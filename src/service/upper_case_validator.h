#pragma once

#include "ui/plain_text_validator.h"

class QLineEdit;

namespace velkora::service {

// Turns typed letters into capitals before the text changes, so a field's
// change signals only ever carry the upper-case text; control characters
// typed or pasted are kept out.
class UpperCaseValidator : public ui::PlainTextValidator {
    Q_OBJECT

public:
    explicit UpperCaseValidator(QObject* parent = nullptr) : PlainTextValidator(parent, true) {}

    // Installs one on the edit (owned by it).
    static void install(QLineEdit* edit);
};

} // namespace velkora::service
