/*
 * Converts field values to and from the text shown in grids and editors, choosing the conversion
 * by field kind. Numbers are written and read in the Brazilian form through the numbers library,
 * and dates use dd/MM/yyyy. Null or invalid values show as empty text.
 */
#include "models/display_format.h"

#include "data/data_error.h"
#include "data/field_value.h"
#include "numbers/brazilian_number.h"

namespace velkora::models::display_format {

namespace fv = data::field_value;

QString number(const QVariant& value, NumberForm form) {
    if (!value.isValid() || value.isNull())
        return {};
    const double d = fv::toDouble(value);
    switch (form) {
    case NumberForm::Money:
        return numbers::brazilian_number::money(d);
    case NumberForm::Quantity:
        return numbers::brazilian_number::quantity(d);
    case NumberForm::General:
        return numbers::brazilian_number::general(d);
    }
    // Reached only with a NumberForm value outside the three listed.
    return {};
}

bool isNumber(const data::FieldDef& field) {
    return field.kind == data::FieldKind::Float || fv::isIntegerKind(field.kind);
}

QString text(const data::FieldDef& field, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (field.kind) {
    case data::FieldKind::Float:
    case data::FieldKind::SmallInt:
    case data::FieldKind::Integer:
    case data::FieldKind::AutoInc:
        return number(value, NumberForm::General);
    case data::FieldKind::Date:
        return fv::dateText(fv::toDate(value));
    case data::FieldKind::Time:
        return fv::timeText(fv::toTime(value));
    case data::FieldKind::Boolean:
        // Truth values show as "Sim"/"Não", whatever their stored form.
        return fv::toBool(value) ? QStringLiteral("Sim") : QStringLiteral("Não");
    case data::FieldKind::Text:
    case data::FieldKind::Memo:
        break;
    }
    // Text and memo fields, and any kind not listed, fall through to fv::toText().
    return fv::toText(field, value);
}

QVariant fromText(const data::FieldDef& field, const QString& text) {
    if (fv::isTextKind(field.kind))
        return fv::cutToWidth(text, field.width);
    if (isNumber(field)) {
        const std::optional<double> value = numbers::brazilian_number::parse(text);
        // Text that parse() cannot read is stored as null instead of raising an error.
        return value ? QVariant(*value) : QVariant();
    }
    if (field.kind == data::FieldKind::Date) {
        // Blank date text clears the field; any other text must parse, or the DataError message
        // quotes the trimmed input.
        if (text.trimmed().isEmpty())
            return {};
        const QDate date = parseDate(text);
        if (!date.isValid())
            throw data::DataError(
                QStringLiteral("\"%1\" não é uma data válida (dd/mm/aaaa).").arg(text.trimmed()));
        return date;
    }
    return text; // times and truth values: the field converts them
}

QDate parseDate(const QString& text) {
    const QString t = text.trimmed();
    // The two-digit form is tried first, then d/M/yyyy, so a day or month typed with one digit
    // also reads.
    for (const QString& format : {QStringLiteral("dd/MM/yyyy"), QStringLiteral("d/M/yyyy")}) {
        const QDate date = QDate::fromString(t, format);
        if (date.isValid())
            return date;
    }
    return {};
}

} // namespace velkora::models::display_format
