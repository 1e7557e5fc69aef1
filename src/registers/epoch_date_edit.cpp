/*
 * A QDateEdit that accepts a two-digit year, widened around 1950, by running widenYear both when
 * validating and when turning text into a date. validate accepts the widened text at once and
 * keeps years begun with zeros open; keyPressEvent drops a redundant slash.
 */
#include "registers/epoch_date_edit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace velkora::registers {

namespace {

// Pivot year: two-digit years from 50 up go to the 1900s, those below 50 to the 2000s.
constexpr int kEpoch = 1950;

const QRegularExpression& twoDigitYear() {
    // The picker shows a year begun with "0" as "0000" and the next digit
    // after it: "00007" is the year typed as "07".
    static const QRegularExpression re(QStringLiteral("^(\\d{2}/\\d{2}/)(?:000)?(\\d{2})$"));
    return re;
}

const QRegularExpression& partialYear() {
    static const QRegularExpression re(QStringLiteral("^\\d{2}/\\d{2}/0{1,4}$"));
    return re;
}

} // namespace

EpochDateEdit::EpochDateEdit(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
}

QString EpochDateEdit::widenYear(const QString& text) {
    // A four-digit year does not match, since the optional group needs three zeros: 15/05/1990
    // comes back unchanged.
    const QRegularExpressionMatch m = twoDigitYear().match(text.trimmed());
    if (!m.hasMatch())
        return text;
    const int yy = m.captured(2).toInt();
    // For yy = 85: 85 >= 50 gives 1900, so 1985; for yy = 07: 7 < 50 gives 2000, so 2007.
    const int century = yy >= kEpoch % 100 ? kEpoch - kEpoch % 100 : kEpoch - kEpoch % 100 + 100;
    return m.captured(1) + QString::number(century + yy);
}

void EpochDateEdit::keyPressEvent(QKeyEvent* event) {
    if (event->text() == QLatin1String("/") && currentSectionIndex() > 0) {
        const QLineEdit* edit = lineEdit();
        const QString section = sectionText(currentSection());
        // The whole current section is selected and a slash stands just before it, so the picker
        // has already moved on; the slash is eaten instead of reaching the base class.
        if (edit->hasSelectedText() && edit->selectedText() == section &&
            edit->selectionStart() > 0 &&
            edit->text().at(edit->selectionStart() - 1) == QLatin1Char('/')) {
            event->accept();
            return;
        }
    }
    QDateEdit::keyPressEvent(event);
}

QValidator::State EpochDateEdit::validate(QString& input, int& pos) const {
    const QString wide = widenYear(input);
    if (wide != input) {
        const QDate date = QDate::fromString(wide, displayFormat());
        // A widened date outside minimumDate to maximumDate is not accepted here and falls through
        // to the base validator.
        if (date.isValid() && date >= minimumDate() && date <= maximumDate())
            return QValidator::Acceptable;
    }
    const QValidator::State state = QDateEdit::validate(input, pos);
    // A year begun with "0" (on its way to "00" to "09") is not complete yet.
    if (state == QValidator::Invalid && partialYear().match(input).hasMatch())
        return QValidator::Intermediate;
    return state;
}

QDateTime EpochDateEdit::dateTimeFromText(const QString& text) const {
    // The base parser receives the four-digit year, so the date read agrees with what validate
    // accepted.
    return QDateEdit::dateTimeFromText(widenYear(text));
}

} // namespace velkora::registers
