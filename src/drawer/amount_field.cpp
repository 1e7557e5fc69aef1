/*
 * Reads a money amount from a line edit and checks it against a floor. A parse that gives no
 * value, a parse error's message and a value below the floor all end the same way: a warning box,
 * the focus and selection back in the field, and an empty result.
 */
#include "drawer/amount_field.h"

#include "data/data_error.h"
#include "ui/prompt.h"

#include <QLineEdit>

namespace velkora::drawer::amount_field {

std::optional<Money> read(QLineEdit* field, const QString& caption, Money least, bool strictly) {
    QString why;
    std::optional<Money> amount;
    try {
        amount = Money::parse(field->text());
        if (!amount)
            why = QStringLiteral("Informe o valor.");
    } catch (const data::DataError& e) {
        why = e.message();
    }
    // With least 0,00, "0,00" passes when not strictly but fails when strictly, and the message
    // then names the floor.
    if (amount && (strictly ? *amount <= least : *amount < least)) {
        why = strictly ? QStringLiteral("O valor deve ser maior que %1.").arg(least.text())
                       : QStringLiteral("O valor não pode ser menor que %1.").arg(least.text());
        amount.reset();
    }
    // The whole text is selected, so typing replaces the rejected value.
    if (!amount) {
        ui::Prompt::current().message(field->window(), {caption, why, ui::Icon::Warning});
        field->setFocus();
        field->selectAll();
    }
    return amount;
}

} // namespace velkora::drawer::amount_field
