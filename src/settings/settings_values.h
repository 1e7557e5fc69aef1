#pragma once

#include "pix/pix_settings.h"

#include <QString>
#include <optional>

namespace velkora::data {
class ProfileFile;
}

namespace velkora::settings {

// What the settings window edits in the settings file: the company data, the
// main window's picture, the commission and the two receipt messages, with
// this window's own defaults, and the printer devices of [IMPRESSORAS].
struct SettingsValues {
    QString nome;     // [EMPRESA] NOME
    QString endereco; // [EMPRESA] ENDERECO
    QString bairro;   // [EMPRESA] BAIRRO
    QString cidade;   // [EMPRESA] CIDADE
    QString telefone; // [EMPRESA] TELEFONE
    QString imagem;   // [EMPRESA] IMAGEM
    QString comissao; // [ENTREGAS] COMISSAO, a decimal with a comma
    QString msg1;     // [MENSAGEM] MSG1
    QString msg2;     // [MENSAGEM] MSG2

    QString balcao;      // [IMPRESSORAS] BALCAO, counter printer device
    QString cozinha;     // [IMPRESSORAS] COZINHA, kitchen printer device
    QString espacamento; // [IMPRESSORAS] ESPACAMENTO, lines fed at the end
    QString codificacao; // [IMPRESSORAS] CODIFICACAO, code page of the printouts

    QString pixChave;  // [PIX] CHAVE, the shop's Pix key (empty: no Pix)
    QString pixNome;   // [PIX] NOME, the receiver's name
    QString pixCidade; // [PIX] CIDADE, the receiver's city
    QString pixCupom;  // [PIX] CUPOM, "SIM": receipts carry the code
    QString pixPapel;  // [PIX] PAPEL, "58" or "80" mm

    // One reading of the file; throws data::DataError when it cannot be read.
    static SettingsValues load(const data::ProfileFile& ini);

    // Why the values cannot be saved (a commission or feed count that later
    // printouts and totals could not read, a Pix key of no known shape, a
    // key without the receiver's name or city), or nothing.
    std::optional<QString> problem() const;

    // What the Pix key, name and city as they stand give: the receiver, or
    // why there is none, and what the code cuts of the name or city.
    pix::PixSettings pixSettings() const;

    // The Pix key, name and city as the payment code carries them: the key
    // without punctuation (e-mail and random key in lower case), name and
    // city in upper case without accents, cut to 25 and 15 characters. A
    // key of no known shape is left as typed.
    void normalizePix();

    // Writes the nine values, each as it stands, and the printer and Pix keys
    // that differ from `before` (the values shown when the window opened), so a
    // file keeps only what someone set. Throws data::DataError when the file
    // cannot be written; what was written before the failure stays.
    void save(data::ProfileFile& ini, const SettingsValues& before) const;
};

} // namespace velkora::settings
