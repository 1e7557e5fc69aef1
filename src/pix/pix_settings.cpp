#include "pix/pix_settings.h"

#include "data/config_keys.h"
#include "pix/br_code.h"
#include "pix/pix_key.h"

namespace velkora::pix {

QString PixReceiver::payload(numbers::Money amount, std::optional<double> order) const {
    BrCodeFields fields;
    fields.key = key;
    fields.name = name;
    fields.city = city;
    fields.amount = amount;
    fields.txid = txidForOrder(order);
    return brCodePayload(fields);
}

PixSettings PixSettings::load(const data::ProfileFile::Values& ini) {
    namespace config = data::config;
    PixSettings settings;
    settings.onReceipts =
        config::kPixOnReceipts.read(ini).compare(u"SIM", Qt::CaseInsensitive) == 0;
    settings.paperMm = config::kPixPaper.read(ini) == u"58" ? 58 : 80;
    const QString typedKey = config::kPixKey.read(ini);
    if (typedKey.isEmpty())
        return settings;
    const auto key = PixKey::parse(typedKey, &settings.problem);
    if (!key)
        return settings;
    PixReceiver receiver{key->text, receiverText(config::kPixName.read(ini), kNameLength),
                         receiverText(config::kPixCity.read(ini), kCityLength)};
    if (receiver.name.isEmpty() || receiver.city.isEmpty()) {
        settings.problem = QStringLiteral("Informe o nome e a cidade do recebedor do Pix.");
        return settings;
    }
    settings.receiver = receiver;
    return settings;
}

} // namespace velkora::pix
