#pragma once

#include "service/shop_details.h"

#include <QString>

namespace velkora::data {
class ProfileFile;
}

namespace velkora::shell {

// What the main window reads from the settings file once, when it is
// created, and holds for the other windows: the company data printed on
// receipts and listings and the device names of the two printers. Changes
// take effect at the next start of the program.
struct MainSettings {
    QString EmpresaNome;
    QString EmpresaEndereco;
    QString EmpresaBairro;
    QString EmpresaCidade;
    QString EmpresaTelefone;
    QString PortaBalcao;
    QString PortaCozinha;
    QString imagem;                // picture of the central area ([EMPRESA] IMAGEM)
    QString dataMovimento;         // business date as stored ([MOVIMENTO] DATA)
    bool drawerInUse = false;      // [CAIXA] USAR
    QString drawerDifferenceLimit; // [CAIXA] LIMITE_DIFERENCA, as typed
    // Why the settings file could not be read, naming it; the defaults stand
    // in for every value. Empty when it was read, or is missing.
    QString unreadable;

    // Reads the settings file once, with the defaults for what is missing;
    // the business date defaults to Clock::today().
    static MainSettings load(const data::ProfileFile& file);

    // The company data and printer devices the order windows print with.
    service::ShopDetails shopDetails() const;
};

} // namespace velkora::shell
