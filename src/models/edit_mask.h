#pragma once

#include <QString>

// The edit masks of the program's forms, written the classic way
// ("!99/99/0000;1;_": 9 an optional digit, 0 a required digit, ";1" keep the
// literals in the value, ";_" the blank character), turned into a Qt input
// mask and read back.
namespace velkora::models {

class EditMask {
public:
    explicit EditMask(const QString& mask);

    // The mask as QLineEdit::setInputMask takes it ("00/00/9999;_").
    QString inputMask() const { return m_inputMask; }
    // Whether the value keeps the literals ("/", "(", "-") or only what was typed.
    bool keepsLiterals() const { return m_keepsLiterals; }
    QChar blank() const { return m_blank; }

    // The value of a QLineEdit's displayText() under this mask: blanks
    // dropped, literals kept or dropped; "" when nothing was typed.
    QString valueOf(const QString& displayText) const;
    // Whether nothing but literals and blanks is shown.
    bool isBlank(const QString& displayText) const;

private:
    QString m_inputMask;
    QString m_literalPositions; // per position of the shown text: 'L' literal, '.' typed
    bool m_keepsLiterals = true;
    QChar m_blank = QLatin1Char('_');
};

} // namespace velkora::models
