#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

namespace velkora::shell {

// The date format of every date the program shows, parses or stores as text.
inline const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

QLocale brazilianLocale();

// "17/12/2026"
QString dateText(const QDate& date);
// Status bar clock: "09:05"
QString clockText(const QTime& time);
// Status bar date: "Data Atual: 17 de dezembro de 2026"
QString todayText(const QDate& date);
// Status bar hint: "Versão 17/12/2026", the program file's date.
QString versionHintText(const QDateTime& programModified);

} // namespace velkora::shell
