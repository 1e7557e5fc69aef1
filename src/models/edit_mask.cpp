/*
 * Translates a classic edit mask into a Qt input mask and reads a masked editor's shown text back
 * as a value. The constructor splits the mask at ';' into body, keep-literals flag and blank
 * character. It converts the body one character at a time and records, for each shown position,
 * whether it is a literal ('L') or a typed slot ('.'). valueOf and isBlank walk displayText
 * against that record, so they rely on the constructor writing exactly one entry per displayed
 * character.
 */
#include "models/edit_mask.h"

#include <QStringList>

namespace velkora::models {

namespace {

// Mask characters of the classic notation as Qt spells them; ">", "<" and
// "#" mean the same in both.
QChar qtMaskChar(QChar c) {
    // Classic '0' and '9' have swapped meanings in Qt, so copying them straight across would make
    // required digits optional and optional ones required.
    switch (c.unicode()) {
    case '0':
        return QLatin1Char('9'); // required digit
    case '9':
        return QLatin1Char('0'); // optional digit
    case 'L':
        return QLatin1Char('A'); // required letter
    case 'l':
        return QLatin1Char('a'); // optional letter
    case 'A':
        return QLatin1Char('N'); // required letter or digit
    case 'a':
        return QLatin1Char('n'); // optional letter or digit
    case 'C':
        return QLatin1Char('X'); // required character
    case 'c':
        return QLatin1Char('x'); // optional character
    default:
        return c;
    }
}

// These characters each take one typed position in the shown text; '#' passes through qtMaskChar
// unchanged.
bool isPlaceholder(QChar c) {
    return QStringLiteral("09#LlAaCc").contains(c);
}

// Qt reads these characters as directives, so a literal among them has to be escaped or Qt would
// treat it as a slot or a case switch.
bool isQtSpecial(QChar c) {
    return QStringLiteral("AaNnXx9D0d#HhBb><!{}[]\\").contains(c);
}

} // namespace

EditMask::EditMask(const QString& mask) {
    // Example: "!99/99/0000;1;_" splits into "!99/99/0000", "1" and "_"; only the body is
    // required, so a mask without ';' keeps literals and uses '_'.
    const QStringList parts = mask.split(QLatin1Char(';'));
    if (parts.size() > 1)
        m_keepsLiterals = parts.at(1).trimmed() != QLatin1String("0");
    // An empty third part leaves '_' as the blank; only its first character is used.
    if (parts.size() > 2 && !parts.at(2).isEmpty())
        m_blank = parts.at(2).at(0);

    const QString body = parts.at(0);
    QString qt;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == QLatin1Char('!')) {
            continue; // keep blanks at the start: no meaning for a Qt mask
        } else if (c == QLatin1Char('>') || c == QLatin1Char('<')) {
            // "<>" switches case conversion off
            if (c == QLatin1Char('<') && i + 1 < body.size() &&
                body.at(i + 1) == QLatin1Char('>')) {
                // Qt's '!' switches case conversion off, and the '>' is consumed with the '<';
                // case directives occupy no shown position, so nothing is recorded.
                qt += QLatin1Char('!');
                ++i;
            } else {
                qt += c;
            }
        } else if (c == QLatin1Char('\\') && i + 1 < body.size()) {
            // An escaped character is always a literal; a backslash at the very end fails the
            // bound check and becomes an escaped literal backslash below.
            qt += QLatin1Char('\\');
            qt += body.at(++i);
            m_literalPositions += QLatin1Char('L');
        } else if (isPlaceholder(c)) {
            qt += qtMaskChar(c);
            m_literalPositions += QLatin1Char('.');
        } else {
            if (isQtSpecial(c))
                qt += QLatin1Char('\\');
            // A '_' in the body is a literal that shows as a space.
            qt += c == QLatin1Char('_') ? QLatin1Char(' ') : c;
            m_literalPositions += QLatin1Char('L');
        }
    }
    // Example: "!99/99/0000;1;_" gives "00/00/9999;_" with positions "..L..L....".
    m_inputMask = qt + QLatin1Char(';') + m_blank;
}

// Example under "!99/99/0000;0;_": shown "12/05/2024" gives "12052024", and under ";1" it gives
// "12/05/2024"; a partly typed "1_/05/2024" under ";1" gives "1/05/2024".
QString EditMask::valueOf(const QString& displayText) const {
    if (isBlank(displayText))
        return {};
    QString out;
    for (qsizetype i = 0; i < displayText.size(); ++i) {
        // Positions past the record count as typed, so they are judged only by the blank test.
        const bool literal =
            i < m_literalPositions.size() && m_literalPositions.at(i) == QLatin1Char('L');
        const QChar c = displayText.at(i);
        // Literals follow the keep flag alone; typed positions are kept unless they show the blank
        // character.
        if (literal ? m_keepsLiterals : c != m_blank)
            out += c;
    }
    return out;
}

bool EditMask::isBlank(const QString& displayText) const {
    for (qsizetype i = 0; i < displayText.size(); ++i) {
        const bool literal =
            i < m_literalPositions.size() && m_literalPositions.at(i) == QLatin1Char('L');
        // A typed slot showing a space counts as empty just like one showing the blank character;
        // an empty text is blank.
        if (!literal && displayText.at(i) != m_blank && !displayText.at(i).isSpace())
            return false;
    }
    return true;
}

} // namespace velkora::models
