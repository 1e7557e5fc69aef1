#pragma once

#include <QString>
#include <optional>

namespace velkora::pix {

// A Pix key of the shop, in the form the payment code carries it: a CPF
// (11 digits) or CNPJ (14 digits) with correct check digits, a mobile or
// land line as +55, area code and number, an e-mail address (lower case) or
// a random key (a UUID, lower case). Dots, hyphens, slashes, blanks and
// parentheses typed around digits are left out.
struct PixKey {
    enum class Kind { Cpf, Cnpj, Phone, Email, Random };

    Kind kind = Kind::Random;
    QString text;

    // The key a typed text holds, or nothing; *problem then says in
    // Portuguese what is wrong with it, for the person who typed it.
    static std::optional<PixKey> parse(const QString& typed, QString* problem = nullptr);
};

} // namespace velkora::pix
