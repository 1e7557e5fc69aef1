#include "data/field_value.h"

#include "base/program_identity.h"
#include "data/data_error.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <limits>
#include <optional>

namespace velkora::data::field_value {

namespace {

const QString kTimeFormat = QStringLiteral("HH:mm:ss");

// A QVariant with no type and a typed QVariant holding null both count as empty.
bool isNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// Bool and QString are deliberately left out, so callers handle those types separately, and a text
// such as "12" goes through parseNumber().
bool isNumber(const QVariant& v) {
    switch (v.userType()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// The C locale is tried first with group separators rejected, so "1.5" reads as 1.5. Text the C
// locale rejects, such as one with a comma, is tried again with brazilianLocale(). Empty or
// all-space text, text neither locale accepts, and infinite or NaN results all give nullopt.
std::optional<double> parseNumber(const QString& raw) {
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    double d = c.toDouble(text, &ok);
    if (!ok)
        d = brazilianLocale().toDouble(text, &ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// kDateFormat is tried first, then "d/M/yyyy" for dates without leading zeros such as "1/3/2024",
// then ISO "2024-03-01". A date that doesn't exist, such as "31/02/2024", fails every format and
// gives an invalid QDate.
QDate parseDate(const QString& raw) {
    const QString text = raw.trimmed();
    for (const QString& format :
         {kDateFormat, QStringLiteral("d/M/yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate d = QDate::fromString(text, format);
        if (d.isValid())
            return d;
    }
    return {};
}

// For example, "7:05" fails the first three formats and matches "H:mm". Text with milliseconds is
// tried last.
QTime parseTime(const QString& raw) {
    const QString text = raw.trimmed();
    for (const QString& format : {kTimeFormat, QStringLiteral("H:mm:ss"), QStringLiteral("HH:mm"),
                                  QStringLiteral("H:mm"), QStringLiteral("HH:mm:ss.zzz")}) {
        const QTime t = QTime::fromString(text, format);
        if (t.isValid())
            return t;
    }
    return {};
}

// Matching ignores case and surrounding spaces. "não" is a QStringLiteral so that its accented
// letter comes from the UTF-8 source. Any other text gives nullopt.
std::optional<bool> parseBool(const QString& raw) {
    const QString text = raw.trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("t") || text == QLatin1String("s") ||
        text == QLatin1String("sim") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("f") ||
        text == QLatin1String("n") || text == QLatin1String("nao") ||
        text == QStringLiteral("não") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

[[noreturn]] void invalid(const FieldDef& field, const QVariant& in) {
    throw DataError(QStringLiteral("Valor inválido para o campo %1 (%2): \"%3\"")
                        .arg(field.name, kindName(field.kind), in.toString()));
}

// Every input is first made a double, so a bool becomes 1 or 0 and text is parsed. A fraction is
// refused ("2.5" throws, "3.0" gives 3). SmallInt allows -32768 to 32767, while Integer and
// AutoInc use the qint32 range; 40000 in a SmallInt throws the range message with those bounds.
QVariant toInteger(const FieldDef& field, const QVariant& in) {
    double d = 0;
    if (isNumber(in))
        d = in.toDouble();
    else if (in.userType() == QMetaType::Bool)
        d = in.toBool() ? 1 : 0;
    else if (const auto parsed = parseNumber(in.toString()))
        d = *parsed;
    else
        invalid(field, in);
    if (!std::isfinite(d) || d != std::floor(d))
        invalid(field, in);
    const bool small = field.kind == FieldKind::SmallInt;
    const double low = small ? -32768.0 : double(std::numeric_limits<qint32>::min());
    const double high = small ? 32767.0 : double(std::numeric_limits<qint32>::max());
    if (d < low || d > high)
        throw DataError(
            QStringLiteral("O valor %1 está fora do intervalo do campo %2 (de %3 a %4).")
                .arg(numberText(d), field.name, numberText(low), numberText(high)));
    return int(d);
}

// Text of only spaces is null for non-text kinds, but Text and Memo keep it as it is. Each case
// that can fail ends in invalid(), which never returns, so no case falls into the next one.
QVariant convertValue(const FieldDef& field, const QVariant& in) {
    if (isNull(in))
        return {};
    const bool textual = in.userType() == QMetaType::QString;
    if (textual && in.toString().trimmed().isEmpty() && !isTextKind(field.kind))
        return {};
    switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::Memo:
        // Numbers are stored as numberText, so 12.0 becomes "12", and dates and times use the
        // program's text forms.
        if (isNumber(in))
            return numberText(in.toDouble());
        if (in.userType() == QMetaType::QDate)
            return dateText(in.toDate());
        if (in.userType() == QMetaType::QTime)
            return timeText(in.toTime());
        return in.toString();
    case FieldKind::Float: {
        if (isNumber(in)) {
            const double d = in.toDouble();
            if (!std::isfinite(d))
                invalid(field, in);
            return d;
        }
        if (in.userType() == QMetaType::Bool)
            return in.toBool() ? 1.0 : 0.0;
        if (const auto d = parseNumber(in.toString()))
            return *d;
        invalid(field, in);
    }
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::AutoInc:
        return toInteger(field, in);
    case FieldKind::Date: {
        if (in.userType() == QMetaType::QDate)
            return in.toDate().isValid() ? in : QVariant();
        if (in.userType() == QMetaType::QDateTime)
            return in.toDateTime().date();
        const QDate d = textual ? parseDate(in.toString()) : QDate();
        if (!d.isValid())
            invalid(field, in);
        return d;
    }
    case FieldKind::Time: {
        if (in.userType() == QMetaType::QTime)
            return in.toTime().isValid() ? in : QVariant();
        if (in.userType() == QMetaType::QDateTime)
            return in.toDateTime().time();
        const QTime t = textual ? parseTime(in.toString()) : QTime();
        if (!t.isValid())
            invalid(field, in);
        return t;
    }
    case FieldKind::Boolean:
        if (in.userType() == QMetaType::Bool)
            return in;
        if (isNumber(in))
            return in.toDouble() != 0;
        if (const auto b = parseBool(in.toString()))
            return *b;
        invalid(field, in);
    }
    return in;
}

} // namespace

QVariant convert(const FieldDef& field, const QVariant& in) {
    return convertValue(field, in);
}

// Only Text is cut; Memo is not, and a width of 0 or less sets no limit. For example, width 5
// turns "abcdefg" into "abcde".
QVariant coerce(const FieldDef& field, const QVariant& in) {
    QVariant v = convertValue(field, in);
    if (field.kind == FieldKind::Text && field.width > 0 && !isNull(v)) {
        const QString text = v.toString();
        if (text.size() > field.width)
            v = cutToWidth(text, field.width);
    }
    return v;
}

// Each kind reads through the lenient readers, so a stored date that fails to parse gives "".
// Booleans read as "True" or "False".
QString toText(const FieldDef& field, const QVariant& value) {
    if (isNull(value))
        return {};
    switch (field.kind) {
    case FieldKind::Float:
        return numberText(toDouble(value));
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::AutoInc:
        return QString::number(value.toLongLong());
    case FieldKind::Date:
        return dateText(toDate(value));
    case FieldKind::Time:
        return timeText(toTime(value));
    case FieldKind::Boolean:
        return toBool(value) ? QStringLiteral("True") : QStringLiteral("False");
    case FieldKind::Text:
    case FieldKind::Memo:
        break;
    }
    return value.toString();
}

double toDouble(const QVariant& value) {
    if (isNull(value))
        return 0;
    if (isNumber(value))
        return value.toDouble();
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    return parseNumber(value.toString()).value_or(0);
}

// Values beyond int's range are clamped before rounding, so 3e10 gives INT_MAX, and 2.5 rounds to
// 3.
int toInt(const QVariant& value) {
    const double d = toDouble(value);
    if (d >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (d <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return qRound(d);
}

QDate toDate(const QVariant& value) {
    if (isNull(value))
        return {};
    if (value.userType() == QMetaType::QDate)
        return value.toDate();
    if (value.userType() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return parseDate(value.toString());
}

QTime toTime(const QVariant& value) {
    if (isNull(value))
        return {};
    if (value.userType() == QMetaType::QTime)
        return value.toTime();
    if (value.userType() == QMetaType::QDateTime)
        return value.toDateTime().time();
    return parseTime(value.toString());
}

bool toBool(const QVariant& value) {
    if (isNull(value))
        return false;
    if (value.userType() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() != 0;
    return parseBool(value.toString()).value_or(false);
}

QString dateText(const QDate& date) {
    return date.isValid() ? date.toString(kDateFormat) : QString();
}

QString timeText(const QTime& time) {
    return time.isValid() ? time.toString(kTimeFormat) : QString();
}

// Whole numbers below 1e15 in magnitude print as integers. All others use 15 significant digits,
// so 12.5 gives "12.5" and 1e15 gives "1e+15".
QString numberText(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

// If the last unit kept is a high surrogate, it is dropped too. The result can then be one shorter
// than width; for example, width 3 where unit 3 starts a surrogate pair keeps 2 units.
QString cutToWidth(const QString& text, int width) {
    if (width <= 0 || text.size() <= width)
        return text;
    int n = width;
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

bool isTextKind(FieldKind kind) {
    return kind == FieldKind::Text || kind == FieldKind::Memo;
}

bool isIntegerKind(FieldKind kind) {
    return kind == FieldKind::SmallInt || kind == FieldKind::Integer || kind == FieldKind::AutoInc;
}

// Gives the kind's name as it appears in DataError messages, and an empty text for a value outside
// the enum.
QString kindName(FieldKind kind) {
    switch (kind) {
    case FieldKind::Text:
        return QStringLiteral("texto");
    case FieldKind::Memo:
        return QStringLiteral("memorando");
    case FieldKind::Float:
        return QStringLiteral("número");
    case FieldKind::SmallInt:
        return QStringLiteral("inteiro curto");
    case FieldKind::Integer:
        return QStringLiteral("inteiro");
    case FieldKind::AutoInc:
        return QStringLiteral("autoincremento");
    case FieldKind::Date:
        return QStringLiteral("data");
    case FieldKind::Time:
        return QStringLiteral("hora");
    case FieldKind::Boolean:
        return QStringLiteral("lógico");
    }
    return {};
}

// Embedded double quotes are doubled: a"b becomes "a""b".
QString quoteIdentifier(const QString& name) {
    QString out = name;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

} // namespace velkora::data::field_value
