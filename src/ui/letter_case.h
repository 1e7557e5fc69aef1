#pragma once

#include <QValidator>

class QLineEdit;

namespace velkora::ui {

// Turns what is typed into an edit into upper or lower case as it is typed.
// Text set by the program stays as it is.
class LetterCaseValidator : public QValidator {
    Q_OBJECT

public:
    enum class Case { Upper, Lower };

    explicit LetterCaseValidator(Case letterCase, QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;

private:
    Case m_case;
};

// Installs the validator on the edit (owned by the edit).
void typeInUpperCase(QLineEdit* edit);
void typeInLowerCase(QLineEdit* edit);

} // namespace velkora::ui
