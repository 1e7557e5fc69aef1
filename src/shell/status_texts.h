#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

#include "base/program_identity.h"

namespace velkora::shell {

// "17/12/2026"
QString dateText(const QDate& date);
// Status bar clock: "09:05"
QString clockText(const QTime& time);
// Status bar date: "Data Atual: 17 de dezembro de 2026"
QString todayText(const QDate& date);
// Status bar hint: "Versão 17/12/2026", the program file's date.
QString versionHintText(const QDateTime& programModified);

} // namespace velkora::shell
