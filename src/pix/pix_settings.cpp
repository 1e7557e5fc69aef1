/*
 * Turns the [PIX] values of the settings file into a receiver and the messages about it, and
 * builds the payment code for that receiver. of parses the key and cleans name and city to the
 * code's limits. It then reports either a problem, leaving no receiver, or a receiver with a note
 * of what was cut; load adds the receipt and paper choices.
 */
#include "pix/pix_settings.h"

#include "data/config_keys.h"
#include "pix/br_code.h"
#include "pix/pix_key.h"

#include <QStringList>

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

namespace {

// The words that say what of a name or city the code leaves out; empty when
// all of it fits.
QString cutText(const QString& what, const QString& written, int maxLength) {
    // The cleaned text with a limit beyond the written length, so its size can be compared with
    // maxLength before any cut.
    const QString whole = receiverText(written, int(written.size()) + 1);
    if (whole.size() <= maxLength)
        return {};
    return QStringLiteral("%1 do recebedor \"%2\" tem mais de %3 caracteres; o código Pix leva só "
                          "\"%4\".")
        .arg(what, written.trimmed())
        .arg(maxLength)
        .arg(receiverText(written, maxLength));
}

} // namespace

PixSettings PixSettings::load(const data::ProfileFile::Values& ini) {
    namespace config = data::config;
    PixSettings settings =
        of(config::kPixKey.read(ini), config::kPixName.read(ini), config::kPixCity.read(ini));
    // Only "SIM", in any case, turns receipts on; any other value, empty included, turns them off.
    settings.onReceipts =
        config::kPixOnReceipts.read(ini).compare(u"SIM", Qt::CaseInsensitive) == 0;
    // Anything but exactly "58" gives 80 mm.
    settings.paperMm = config::kPixPaper.read(ini) == u"58" ? 58 : 80;
    return settings;
}

PixSettings PixSettings::of(const QString& key, const QString& name, const QString& city) {
    PixSettings settings;
    if (key.trimmed().isEmpty())
        return settings;
    const auto parsed = PixKey::parse(key, &settings.problem);
    // A key of unknown shape leaves the reason parse wrote in problem.
    if (!parsed)
        return settings;
    PixReceiver receiver{parsed->text, receiverText(name, kNameLength),
                         receiverText(city, kCityLength)};
    // Checked after cleaning, so a name made only of non-ASCII letters, such as Cyrillic, cleans
    // to empty and is refused as well.
    if (receiver.name.isEmpty() || receiver.city.isEmpty()) {
        settings.problem = QStringLiteral("Informe o nome e a cidade do recebedor do Pix, como o "
                                          "banco os mostra a quem paga.");
        return settings;
    }
    QStringList cuts;
    for (const QString& text : {cutText(QStringLiteral("O nome"), name, kNameLength),
                                cutText(QStringLiteral("A cidade"), city, kCityLength)})
        if (!text.isEmpty())
            cuts.append(text);
    settings.cut = cuts.join(QLatin1Char(' '));
    settings.receiver = receiver;
    return settings;
}

} // namespace velkora::pix
