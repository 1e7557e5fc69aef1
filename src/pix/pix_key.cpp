/*
 * Recognises a typed Pix key and brings it to the form the payment code carries. parse tries the
 * shapes in a fixed order: any text with "@" is judged as an e-mail, a leading "+" as a phone,
 * then a UUID, then 11 or 14 digits left after punctuation is dropped as a CPF or CNPJ. The first
 * shape that applies decides, so a refused e-mail is never retried as another kind. Every refusal
 * goes through refuse, which writes the reason only when a problem pointer was given.
 */
#include "pix/pix_key.h"

#include <QRegularExpression>

namespace velkora::pix {

namespace {

// The longest key the payment code has room for (an e-mail address).
constexpr int kLongestKey = 77;

bool allDigits(const QString& text) {
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    // The empty text is refused here, though the loop alone would accept it.
    return !text.isEmpty();
}

bool allSame(const QString& digits) {
    // Callers pass only 11 or 14 digits, so front() always has a character.
    return digits.count(digits.front()) == digits.size();
}

// The check digit of the first digits: the weighted sum modulo 11, weights
// running from `first` down to 2 and, for a CNPJ, starting again at 9.
int checkDigit(const QString& digits, int count, int first, int wrapAt) {
    int sum = 0;
    int weight = first;
    for (int i = 0; i < count; ++i) {
        sum += digits.at(i).digitValue() * weight;
        // For a CNPJ's first check digit the weights run 5, 4, 3, 2, then 9 down to 2 again; for a
        // CPF the count ends before the wrap is used.
        weight = weight == 2 ? wrapAt : weight - 1;
    }
    const int rest = sum % 11;
    // For example a sum of 105 leaves 6 and gives 5; a sum of 100 leaves 1 and gives 0.
    return rest < 2 ? 0 : 11 - rest;
}

bool cpfIsValid(const QString& d) {
    // The second check digit weighs the ten leading digits, the first check digit included, from
    // 11 down to 2.
    return !allSame(d) && checkDigit(d, 9, 10, 10) == d.at(9).digitValue() &&
           checkDigit(d, 10, 11, 11) == d.at(10).digitValue();
}

bool cnpjIsValid(const QString& d) {
    return !allSame(d) && checkDigit(d, 12, 5, 9) == d.at(12).digitValue() &&
           checkDigit(d, 13, 6, 9) == d.at(13).digitValue();
}

QString withoutPunctuation(const QString& typed) {
    QString out;
    // Letters and other signs pass through, so allDigits decides afterwards whether what is left
    // is a number.
    for (const QChar c : typed)
        if (!QStringLiteral(".-/() ").contains(c))
            out += c;
    return out;
}

std::optional<PixKey> refuse(QString* problem, const QString& why) {
    if (problem)
        *problem = why;
    return std::nullopt;
}

} // namespace

std::optional<PixKey> PixKey::parse(const QString& typed, QString* problem) {
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return refuse(problem, QStringLiteral("Informe a chave Pix."));

    if (text.contains(u'@')) {
        static const QRegularExpression email(
            QStringLiteral("^[A-Za-z0-9._%+\\-]+@[A-Za-z0-9\\-]+(\\.[A-Za-z0-9\\-]+)+$"));
        if (text.size() > kLongestKey || !email.match(text).hasMatch())
            return refuse(problem,
                          QStringLiteral("Chave Pix inválida: o e-mail \"%1\" não está na forma "
                                         "nome@dominio.com.br (até %2 caracteres, sem espaços "
                                         "nem acentos).")
                              .arg(text)
                              .arg(kLongestKey));
        return PixKey{Kind::Email, text.toLower()};
    }

    if (text.startsWith(u'+')) {
        // The area-code test at(2) is reached only once the size is known to be 12 or 13: "+55
        // (11) 98765-4321" becomes 5511987654321, 13 digits.
        const QString digits = withoutPunctuation(text.mid(1));
        // +55, a two-digit area code not starting with 0, and 8 or 9 digits.
        if (!allDigits(digits) || !digits.startsWith(QStringLiteral("55")) ||
            (digits.size() != 12 && digits.size() != 13) || digits.at(2) == u'0')
            return refuse(problem,
                          QStringLiteral("Chave Pix inválida: o telefone deve ser escrito com +55, "
                                         "o DDD e o número, como +5511987654321."));
        return PixKey{Kind::Phone, u'+' + digits};
    }

    static const QRegularExpression uuid(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    // The UUID test runs on the trimmed text with its hyphens, before punctuation is dropped.
    if (uuid.match(text).hasMatch())
        return PixKey{Kind::Random, text.toLower()};

    const QString digits = withoutPunctuation(text);
    if (allDigits(digits) && digits.size() == 11) {
        if (!cpfIsValid(digits))
            return refuse(problem, QStringLiteral("Chave Pix inválida: o CPF %1 tem dígitos "
                                                  "verificadores errados.")
                                       .arg(text));
        return PixKey{Kind::Cpf, digits};
    }
    if (allDigits(digits) && digits.size() == 14) {
        if (!cnpjIsValid(digits))
            return refuse(problem, QStringLiteral("Chave Pix inválida: o CNPJ %1 tem dígitos "
                                                  "verificadores errados.")
                                       .arg(text));
        return PixKey{Kind::Cnpj, digits};
    }
    return refuse(problem,
                  QStringLiteral("Chave Pix inválida: \"%1\" não é CPF, CNPJ, telefone (+55 com "
                                 "DDD), e-mail nem chave aleatória.")
                      .arg(text));
}

} // namespace velkora::pix
