/*
 * Binds a QLineEdit to a field, with a masked variant built on top of it. The plain binding limits
 * and filters what can be typed, passes each user edit to FieldBinding::userChanged, and converts
 * text in both directions through display_format. The masked binding sets the Qt input mask that
 * EditMask builds and changes only how text is taken from the editor and when it counts as
 * incomplete. Both reach the field through valueFromText, so control-character removal and
 * upper-casing apply on every path.
 */
#include "models/line_edit_binding.h"

#include "data/data_error.h"
#include "data/field_value.h"
#include "models/display_format.h"
#include "ui/plain_text_validator.h"

#include <QLineEdit>

namespace velkora::models {

using data::FieldKind;
namespace fv = data::field_value;

LineEditBinding::LineEditBinding(BindingSet& set, QLineEdit* editor, const QString& fieldName)
    : FieldBinding(set, fieldName, editor) {
    // A width of zero or less sets no limit.
    if (field().kind == FieldKind::Text && field().width > 0)
        editor->setMaxLength(field().width);
    // Names and notes end up on receipts: a control character typed or
    // pasted (ESC, BEL...) would reach the printer as a command.
    if (field().kind == FieldKind::Text && !editor->validator())
        editor->setValidator(new ui::PlainTextValidator(editor));
    // textEdited fires on user edits only, not on setText, so showValue does not mark the value
    // pending.
    connect(editor, &QLineEdit::textEdited, this, &LineEditBinding::onTextEdited);
}

QLineEdit* LineEditBinding::lineEdit() const {
    return static_cast<QLineEdit*>(editor());
}

// Returns this so calls can be chained; it affects later edits, not the text already shown.
LineEditBinding* LineEditBinding::setUpperCase(bool on) {
    m_upperCase = on;
    return this;
}

LineEditBinding* LineEditBinding::setNumberForm(NumberForm form) {
    m_numberForm = form;
    // Re-shows at once so a stored number takes the new form; show leaves a pending value as
    // typed.
    show();
    return this;
}

void LineEditBinding::onTextEdited(const QString& text) {
    // setText is called only when the case actually changes, and the cursor is put back because
    // setText moves it; setText does not emit textEdited, so this does not loop.
    if (m_upperCase && text != text.toUpper()) {
        QLineEdit* edit = lineEdit();
        const int cursor = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(cursor);
    }
    userChanged();
}

QString LineEditBinding::typedText() const {
    return lineEdit()->text();
}

QVariant LineEditBinding::valueFromText(const QString& text) const {
    // Also for text the edit got without its validator (set by the program,
    // or a window's own validator in its place).
    const QString plain = ui::withoutControlCharacters(text);
    // Upper-casing here too covers text that reached the editor by setText, without textEdited.
    return display_format::fromText(field(), m_upperCase ? plain.toUpper() : plain);
}

QVariant LineEditBinding::editorValue() const {
    return valueFromText(typedText());
}

void LineEditBinding::showValue(const QVariant& value) {
    const QString text = display_format::isNumber(field())
                             ? display_format::number(value, m_numberForm)
                             : display_format::text(field(), value);
    lineEdit()->setText(text);
    // The cursor goes to 0 so that long text shows from its start.
    lineEdit()->setCursorPosition(0);
}

void LineEditBinding::applyEditable(bool editable) {
    lineEdit()->setReadOnly(!editable);
}

MaskedEditBinding::MaskedEditBinding(BindingSet& set, QLineEdit* editor, const QString& fieldName,
                                     const QString& editMask)
    : LineEditBinding(set, editor, fieldName), m_mask(editMask) {
    editor->setInputMask(m_mask.inputMask());
}

QString MaskedEditBinding::typedText() const {
    // displayText keeps every position, blanks included, so it lines up with EditMask's
    // per-position record.
    return m_mask.valueOf(lineEdit()->displayText());
}

QVariant MaskedEditBinding::editorValue() const {
    const QString shown = lineEdit()->displayText();
    // A wholly blank editor gives an empty value rather than an error; a partly filled one the
    // mask rejects is refused with the shown text, such as "12/__/____".
    if (!m_mask.isBlank(shown) && !lineEdit()->hasAcceptableInput())
        throw data::DataError(
            QStringLiteral("O campo %1 está incompleto: \"%2\".").arg(field().name, shown));
    return valueFromText(typedText());
}

} // namespace velkora::models
