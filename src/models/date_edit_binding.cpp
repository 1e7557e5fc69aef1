/*
 * Binds a QDateEdit to a date field and uses the editor's minimum date as a blank marker: with the
 * special value text set, Qt shows that minimum as a single space, and editorValue() turns it into
 * a null. An event filter watches the editor and its calendar, so a digit typed into a blank box,
 * or a calendar opened from one, starts from today's date instead of the marker's.
 */
#include "models/date_edit_binding.h"

#include "base/clock.h"
#include "data/field_value.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace velkora::models {

namespace {
const QDate kNoDate(1752, 9, 14); // the picker's lowest date, shown blank
}

DateEditBinding::DateEditBinding(BindingSet& set, QDateEdit* editor, const QString& fieldName)
    : FieldBinding(set, fieldName, editor) {
    editor->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    editor->setCalendarPopup(true);
    editor->setMinimumDate(kNoDate);
    editor->setSpecialValueText(QStringLiteral(" "));
    // Every date change, typed or picked, is reported to the base through userChanged().
    connect(editor, &QDateEdit::dateChanged, this, [this] { userChanged(); });
    // The editor's own events reach eventFilter() through FieldBinding.
    m_calendar = editor->calendarWidget();
    m_calendar->installEventFilter(this);
}

QDateEdit* DateEditBinding::dateEdit() const {
    return static_cast<QDateEdit*>(editor());
}

bool DateEditBinding::isBlank() const {
    return dateEdit()->date() == kNoDate;
}

QVariant DateEditBinding::editorValue() const {
    return isBlank() ? QVariant() : QVariant(dateEdit()->date());
}

void DateEditBinding::showValue(const QVariant& value) {
    const QDate date = data::field_value::toDate(value);
    // An invalid or null value shows the marker, which is the blank box.
    dateEdit()->setDate(date.isValid() ? date : kNoDate);
}

void DateEditBinding::applyEditable(bool editable) {
    dateEdit()->setReadOnly(!editable);
}

void DateEditBinding::startTypedDate() {
    // The blank box holds no sections to type into: it gets today's date,
    // day selected, and the digit typed then replaces the day.
    {
        // The blocker keeps today's date from being reported before the day section is selected;
        // userChanged() then reports it once.
        const QSignalBlocker quiet(dateEdit());
        dateEdit()->setDate(Clock::today());
    }
    dateEdit()->setSelectedSection(QDateTimeEdit::DaySection);
    userChanged();
}

bool DateEditBinding::eventFilter(QObject* watched, QEvent* event) {
    QDateEdit* edit = dateEdit();
    if (edit && watched == edit && event->type() == QEvent::KeyPress && isBlank() && isEditable() &&
        !edit->isReadOnly()) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && text.at(0).isDigit())
            startTypedDate();
    } else if (edit && m_calendar && watched == m_calendar && event->type() == QEvent::Show &&
               isBlank()) {
        const QDate today = Clock::today();
        // Without this, the calendar would open on the marker's month in 1752.
        m_calendar->setCurrentPage(today.year(), today.month());
    }
    return FieldBinding::eventFilter(watched, event);
}

} // namespace velkora::models
