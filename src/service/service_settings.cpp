#include "service/service_settings.h"

#include "base/clock.h"
#include "data/profile_file.h"

namespace velkora::service {

namespace {
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
}

QDate ServiceSettings::businessDate() const {
    QDate date = QDate::fromString(businessDateText, kDateFormat);
    if (!date.isValid())
        date = QDate::fromString(businessDateText, QStringLiteral("d/M/yyyy"));
    return date.isValid() ? date : Clock::today();
}

ServiceSettings ServiceSettings::load(const data::ProfileFile::Values& ini) {
    ServiceSettings s;
    s.businessDateText = ini.readString(QStringLiteral("MOVIMENTO"), QStringLiteral("DATA"),
                                        Clock::today().toString(kDateFormat));
    s.commissionPercent = ini.readString(QStringLiteral("ENTREGAS"), QStringLiteral("COMISSAO"),
                                         QStringLiteral("10"));
    s.message1 = ini.readString(QStringLiteral("MENSAGEM"), QStringLiteral("MSG1"),
                                QStringLiteral("    Agradecemos pela preferencia."));
    s.message2 = ini.readString(QStringLiteral("MENSAGEM"), QStringLiteral("MSG2"),
                                QStringLiteral("         Volte Sempre!"));
    s.pizzaPriceRule =
        pizzaPriceRuleFromSetting(ini.readString(QStringLiteral("PIZZA"), QStringLiteral("PRECO")));
    return s;
}

} // namespace velkora::service
