#include "shell/main_settings.h"

#include "base/clock.h"
#include "data/data_error.h"
#include "data/profile_file.h"
#include "shell/status_texts.h"

namespace velkora::shell {

MainSettings MainSettings::load(const data::ProfileFile& file) {
    // One reading of the file for every key.
    data::ProfileFile::Values ini;
    QString unreadable;
    try {
        ini = file.read();
    } catch (const data::DataError& e) {
        unreadable = e.message();
    }
    const QString empresa = QStringLiteral("EMPRESA");
    const QString impressoras = QStringLiteral("IMPRESSORAS");
    const QString naoInformado = QStringLiteral("Não Informado");
    MainSettings s;
    s.EmpresaNome = ini.readString(empresa, QStringLiteral("NOME"), kDefaultCompanyName);
    s.EmpresaEndereco = ini.readString(empresa, QStringLiteral("ENDERECO"), naoInformado);
    s.EmpresaBairro = ini.readString(empresa, QStringLiteral("BAIRRO"), naoInformado);
    s.EmpresaCidade = ini.readString(empresa, QStringLiteral("CIDADE"), naoInformado);
    s.EmpresaTelefone =
        ini.readString(empresa, QStringLiteral("TELEFONE"), QStringLiteral("(00)0000-0000"));
    s.PortaBalcao = ini.readString(impressoras, QStringLiteral("BALCAO"), QStringLiteral("LPT1"));
    s.PortaCozinha = ini.readString(impressoras, QStringLiteral("COZINHA"), QStringLiteral("LPT2"));
    s.imagem = ini.readString(empresa, QStringLiteral("IMAGEM"), QStringLiteral("LOGO.PNG"));
    s.dataMovimento = ini.readString(QStringLiteral("MOVIMENTO"), QStringLiteral("DATA"),
                                     dateText(Clock::today()));
    s.unreadable = unreadable;
    return s;
}

service::ShopDetails MainSettings::shopDetails() const {
    return {EmpresaNome,     EmpresaEndereco, EmpresaBairro, EmpresaCidade,
            EmpresaTelefone, PortaBalcao,     PortaCozinha};
}

} // namespace velkora::shell
