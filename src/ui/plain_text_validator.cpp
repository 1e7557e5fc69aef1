/*
 * Strips control characters from text and attaches that cleaning to line edits as a validator.
 * withoutControlCharacters does the work. validate cleans the text on each side of the cursor
 * separately, so the cursor can be put back in place, and then may turn the text to capitals.
 * install attaches a validator to an edit.
 */
#include "ui/plain_text_validator.h"

#include <QLineEdit>

namespace velkora::ui {

namespace {

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

bool isBreakOrTab(QChar c) {
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

} // namespace

QString withoutControlCharacters(const QString& text) {
    // Text with no control character is returned unchanged, with no copy built.
    if (std::none_of(text.begin(), text.end(), isControl))
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!isControl(c))
            out.append(c);
        else if (isBreakOrTab(c))
            out.append(u' ');
    }
    return out;
}

PlainTextValidator::PlainTextValidator(QObject* parent, bool upperCase)
    : QValidator(parent), m_upperCase(upperCase) {}

QValidator::State PlainTextValidator::validate(QString& input, int& pos) const {
    // Example: input "ab<BEL>cd" with pos 3 gives plain "ab" and rest "cd", so pos becomes 2,
    // right after the b.
    const QString plain = withoutControlCharacters(input.left(pos));
    const QString rest = withoutControlCharacters(input.mid(pos));
    pos = int(plain.size()); // the cursor stays after what was typed
    input = plain + rest;
    if (m_upperCase)
        input = input.toUpper();
    // Always Acceptable: the text is mended in place and never refused.
    return Acceptable;
}

void PlainTextValidator::install(QLineEdit* edit, bool upperCase) {
    edit->setValidator(new PlainTextValidator(edit, upperCase));
}

} // namespace velkora::ui
