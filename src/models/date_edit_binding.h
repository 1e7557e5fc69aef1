#pragma once

#include "models/field_binding.h"

#include <QPointer>

class QCalendarWidget;
class QDateEdit;

namespace velkora::models {

// A date picker (dd/mm/yyyy with a calendar) bound to a date field. An empty
// field shows as a blank box: the picker's lowest date stands for "no date".
// A digit typed into a blank box starts a date from today's with the day
// selected, so "15/05/1990" typed there gives that date, and the calendar of
// a blank box opens on today's month.
class DateEditBinding : public FieldBinding {
    Q_OBJECT

public:
    DateEditBinding(BindingSet& set, QDateEdit* editor, const QString& fieldName);

protected:
    QVariant editorValue() const override;
    void showValue(const QVariant& value) override;
    void applyEditable(bool editable) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDateEdit* dateEdit() const;
    bool isBlank() const;
    void startTypedDate();

    QPointer<QCalendarWidget> m_calendar;
};

} // namespace velkora::models
