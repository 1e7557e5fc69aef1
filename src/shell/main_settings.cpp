/*
 * Reads the settings file once into MainSettings and maps its company and printer fields into the
 * ShopDetails the order windows print with.
 */
#include "shell/main_settings.h"

#include "data/config_keys.h"
#include "data/data_error.h"
#include "data/profile_file.h"

namespace velkora::shell {

MainSettings MainSettings::load(const data::ProfileFile& file) {
    // One reading of the file for every key.
    data::ProfileFile::Values ini;
    QString unreadable;
    // A read failure keeps its message and goes on with the default-constructed values, so each
    // key below yields its default instead of the load failing.
    try {
        ini = file.read();
    } catch (const data::DataError& e) {
        unreadable = e.message();
    }
    namespace config = data::config;
    MainSettings s;
    s.EmpresaNome = config::kCompanyName.read(ini);
    s.EmpresaEndereco = config::kCompanyAddress.read(ini);
    s.EmpresaBairro = config::kCompanyDistrict.read(ini);
    s.EmpresaCidade = config::kCompanyCity.read(ini);
    s.EmpresaTelefone = config::kCompanyPhone.read(ini);
    s.PortaBalcao = config::kCounterPrinter.read(ini);
    s.PortaCozinha = config::kKitchenPrinter.read(ini);
    s.imagem = config::kPicture.read(ini);
    s.dataMovimento = config::kBusinessDate.read(ini);
    s.drawerInUse = config::drawerInUse(ini);
    s.drawerDifferenceLimit = config::kDrawerDifferenceLimit.read(ini);
    s.unreadable = unreadable;
    return s;
}

service::ShopDetails MainSettings::shopDetails() const {
    // Filled by position, so this order has to follow the order of the fields in ShopDetails.
    return {EmpresaNome,     EmpresaEndereco, EmpresaBairro, EmpresaCidade,
            EmpresaTelefone, PortaBalcao,     PortaCozinha};
}

} // namespace velkora::shell
