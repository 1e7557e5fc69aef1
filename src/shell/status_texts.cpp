/*
 * Formats dates and times for the status bar; the long date spells the month through the Brazilian
 * locale, while the other texts use fixed patterns, the version hint reusing dateText.
 */
#include "shell/status_texts.h"

namespace velkora::shell {

QString dateText(const QDate& date) {
    return date.toString(kDateFormat);
}

QString clockText(const QTime& time) {
    return time.toString(QStringLiteral("hh:mm"));
}

QString todayText(const QDate& date) {
    return QStringLiteral("Data Atual: ") +
           brazilianLocale().toString(date, QStringLiteral("dd 'de' MMMM 'de' yyyy"));
}

QString versionHintText(const QDateTime& programModified) {
    return QStringLiteral("Versão ") + dateText(programModified.date());
}

} // namespace velkora::shell
