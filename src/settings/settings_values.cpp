/*
 * Maps each settings-file key to a string member of SettingsValues through two tables, one for
 * company data and one for printer and Pix keys. load() fills every member from a single read of
 * the file. problem() checks the commission, feed count and Pix data, and normalizePix() rewrites
 * the Pix fields. save() writes the company keys every time, but the printer and Pix keys only
 * when they changed.
 */
#include "settings/settings_values.h"

#include "base/program_identity.h"
#include "data/config_keys.h"
#include "data/profile_file.h"
#include "pix/br_code.h"
#include "pix/pix_key.h"
#include "pix/pix_settings.h"

namespace velkora::settings {

namespace {

namespace config = data::config;

// Pairs a config key with a pointer to the member it fills, so load and save walk one list instead
// of naming each field twice.
struct Key {
    const config::Key& key;
    QString SettingsValues::*member;
};

const QList<Key>& companyKeys() {
    static const QList<Key> keys = {
        {config::kCompanyName, &SettingsValues::nome},
        {config::kCompanyAddress, &SettingsValues::endereco},
        {config::kCompanyDistrict, &SettingsValues::bairro},
        {config::kCompanyCity, &SettingsValues::cidade},
        {config::kCompanyPhone, &SettingsValues::telefone},
        {config::kPicture, &SettingsValues::imagem},
        {config::kCommission, &SettingsValues::comissao},
        {config::kMessage1, &SettingsValues::msg1},
        {config::kMessage2, &SettingsValues::msg2},
    };
    return keys;
}

const QList<Key>& printerKeys() {
    static const QList<Key> keys = {
        {config::kCounterPrinter, &SettingsValues::balcao},
        {config::kKitchenPrinter, &SettingsValues::cozinha},
        {config::kSpacing, &SettingsValues::espacamento},
        {config::kCodePage, &SettingsValues::codificacao},
        {config::kPixKey, &SettingsValues::pixChave},
        {config::kPixName, &SettingsValues::pixNome},
        {config::kPixCity, &SettingsValues::pixCidade},
        {config::kPixOnReceipts, &SettingsValues::pixCupom},
        {config::kPixPaper, &SettingsValues::pixPapel},
    };
    return keys;
}

} // namespace

SettingsValues SettingsValues::load(const data::ProfileFile& ini) {
    const data::ProfileFile::Values values = ini.read();
    SettingsValues v;
    // Both tables read from the same Values snapshot, so the file is read once however many keys
    // there are.
    for (const QList<Key>* keys : {&companyKeys(), &printerKeys()})
        for (const Key& k : *keys)
            v.*k.member = k.key.read(values, config::Reader::SettingsWindow);
    return v;
}

std::optional<QString> SettingsValues::problem() const {
    bool ok = false;
    // Parsed through brazilianLocale(), where a comma marks the decimals as the error text tells
    // the user; 2,5 passes, while 101 or -1 is refused.
    const double percent = brazilianLocale().toDouble(comissao.trimmed(), &ok);
    if (!ok || percent < 0 || percent > 100)
        return QStringLiteral("Comissão Funcionário inválida: informe um número de 0 a 100, "
                              "com vírgula para os decimais (por exemplo 10 ou 2,5).");
    const int lines = espacamento.trimmed().toInt(&ok);
    if (!ok || lines < 0 || lines > 99)
        return QStringLiteral("Linhas ao final da impressão inválidas: informe um número "
                              "inteiro de 0 a 99.");
    // Pix is checked last, so a bad commission or feed count is reported first; only the first
    // problem found is returned.
    if (const pix::PixSettings checked = pixSettings(); !checked.problem.isEmpty())
        return checked.problem;
    return std::nullopt;
}

pix::PixSettings SettingsValues::pixSettings() const {
    return pix::PixSettings::of(pixChave, pixNome, pixCidade);
}

void SettingsValues::normalizePix() {
    if (const auto key = pix::PixKey::parse(pixChave))
        pixChave = key->text;
    else
        pixChave = pixChave.trimmed();
    pixNome = pix::receiverText(pixNome, pix::kNameLength);
    pixCidade = pix::receiverText(pixCidade, pix::kCityLength);
}

void SettingsValues::save(data::ProfileFile& ini, const SettingsValues& before) const {
    for (const Key& k : companyKeys())
        k.key.write(ini, this->*k.member);
    // Printer and Pix keys are written only when they differ from before, so an untouched default
    // never lands in the file.
    for (const Key& k : printerKeys())
        if (this->*k.member != before.*k.member)
            k.key.write(ini, this->*k.member);
}

} // namespace velkora::settings
