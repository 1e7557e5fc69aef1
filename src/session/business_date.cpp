#include "session/business_date.h"

#include "base/clock.h"
#include "base/program_identity.h"

#include <QDate>
#include <QRegularExpression>

namespace velkora::session {

namespace {
const QString kSection = QStringLiteral("MOVIMENTO");
const QString kKey = QStringLiteral("DATA");
} // namespace

QString BusinessDate::read(const data::ProfileFile& ini) {
    return read(ini.read());
}

QString BusinessDate::read(const data::ProfileFile::Values& values) {
    return values.readString(kSection, kKey, Clock::today().toString(kDateFormat));
}

std::optional<QString> BusinessDate::problem(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    if (!shape.match(text).hasMatch())
        return QStringLiteral("Data do Movimento incompleta: informe dia, mês e ano com "
                              "todos os dígitos (dd/mm/aaaa).");
    if (!QDate::fromString(text, kDateFormat).isValid())
        return QStringLiteral("A data %1 não existe: confira o dia e o mês.").arg(text);
    return std::nullopt;
}

void BusinessDate::write(data::ProfileFile& ini, const QString& text) {
    ini.writeString(kSection, kKey, text);
}

} // namespace velkora::session
