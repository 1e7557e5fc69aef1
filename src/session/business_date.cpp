/*
 * Reads, checks and writes the business-date text under data::config::kBusinessDate. Reading from
 * the file goes through the values form, and problem checks the text's shape before it checks the
 * calendar.
 */
#include "session/business_date.h"

#include "base/program_identity.h"
#include "data/config_keys.h"

#include <QDate>
#include <QRegularExpression>

namespace velkora::session {

QString BusinessDate::read(const data::ProfileFile& ini) {
    return read(ini.read());
}

QString BusinessDate::read(const data::ProfileFile::Values& values) {
    return data::config::kBusinessDate.read(values);
}

std::optional<QString> BusinessDate::problem(const QString& text) {
    // Compiled once, on first use. A blank or short part, such as "05/03/24", fails here and gets
    // the "incompleta" message.
    static const QRegularExpression shape(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    if (!shape.match(text).hasMatch())
        return QStringLiteral("Data do Movimento incompleta: informe dia, mês e ano com "
                              "todos os dígitos (dd/mm/aaaa).");
    // A well-shaped text can still name no day, such as "31/02/2024", which QDate reports as
    // invalid.
    if (!QDate::fromString(text, kDateFormat).isValid())
        return QStringLiteral("A data %1 não existe: confira o dia e o mês.").arg(text);
    return std::nullopt;
}

void BusinessDate::write(data::ProfileFile& ini, const QString& text) {
    data::config::kBusinessDate.write(ini, text);
}

} // namespace velkora::session
