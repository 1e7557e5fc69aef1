#include "settings/settings_values.h"

#include "base/program_identity.h"
#include "data/profile_file.h"
#include "printing/code_page.h"
#include "printing/printer_settings.h"

namespace velkora::settings {

namespace {

const QString kEmpresa = QStringLiteral("EMPRESA");
const QString kEntregas = QStringLiteral("ENTREGAS");
const QString kMensagem = QStringLiteral("MENSAGEM");
const QString kImpressoras = QStringLiteral("IMPRESSORAS");

struct Key {
    const QString& section;
    QString key;
    QString fallback;
    QString SettingsValues::*member;
};

const QList<Key>& companyKeys() {
    static const QString naoInformado = QStringLiteral("Não informado");
    static const QList<Key> keys = {
        {kEmpresa, QStringLiteral("NOME"), QStringLiteral("VELKORA "), &SettingsValues::nome},
        {kEmpresa, QStringLiteral("ENDERECO"), naoInformado, &SettingsValues::endereco},
        {kEmpresa, QStringLiteral("BAIRRO"), naoInformado, &SettingsValues::bairro},
        {kEmpresa, QStringLiteral("CIDADE"), naoInformado, &SettingsValues::cidade},
        {kEmpresa, QStringLiteral("TELEFONE"), QStringLiteral("(00)0000-0000"),
         &SettingsValues::telefone},
        {kEmpresa, QStringLiteral("IMAGEM"), QStringLiteral("LOGO.PNG"), &SettingsValues::imagem},
        {kEntregas, QStringLiteral("COMISSAO"), QStringLiteral("1,00"), &SettingsValues::comissao},
        {kMensagem, QStringLiteral("MSG1"), QStringLiteral("    Agradecemos pela preferencia."),
         &SettingsValues::msg1},
        {kMensagem, QStringLiteral("MSG2"), QStringLiteral("  Volte Sempre"),
         &SettingsValues::msg2},
    };
    return keys;
}

const QList<Key>& printerKeys() {
    static const QList<Key> keys = {
        {kImpressoras, QStringLiteral("BALCAO"), QStringLiteral("LPT1"), &SettingsValues::balcao},
        {kImpressoras, QStringLiteral("COZINHA"), QStringLiteral("LPT2"), &SettingsValues::cozinha},
        {kImpressoras, QStringLiteral("ESPACAMENTO"), QStringLiteral("5"),
         &SettingsValues::espacamento},
        {kImpressoras, printing::kCodePageKey, printing::codePageName(printing::kDefaultCodePage),
         &SettingsValues::codificacao},
    };
    return keys;
}

} // namespace

SettingsValues SettingsValues::load(const data::ProfileFile& ini) {
    const data::ProfileFile::Values values = ini.read();
    SettingsValues v;
    for (const QList<Key>* keys : {&companyKeys(), &printerKeys()})
        for (const Key& k : *keys)
            v.*k.member = values.readString(k.section, k.key, k.fallback);
    return v;
}

std::optional<QString> SettingsValues::problem() const {
    bool ok = false;
    const double percent = brazilianLocale().toDouble(comissao.trimmed(), &ok);
    if (!ok || percent < 0 || percent > 100)
        return QStringLiteral("Comissão Funcionário inválida: informe um número de 0 a 100, "
                              "com vírgula para os decimais (por exemplo 10 ou 2,5).");
    const int lines = espacamento.trimmed().toInt(&ok);
    if (!ok || lines < 0 || lines > 99)
        return QStringLiteral("Linhas ao final da impressão inválidas: informe um número "
                              "inteiro de 0 a 99.");
    return std::nullopt;
}

void SettingsValues::save(data::ProfileFile& ini, const SettingsValues& before) const {
    for (const Key& k : companyKeys())
        ini.writeString(k.section, k.key, this->*k.member);
    for (const Key& k : printerKeys())
        if (this->*k.member != before.*k.member)
            ini.writeString(k.section, k.key, this->*k.member);
}

} // namespace velkora::settings
