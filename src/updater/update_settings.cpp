/*
 * Reads the updater's settings from an INI-style profile file and returns an UpdateSettings value.
 * Its problem field holds, in Portuguese for the window, the first thing that keeps the settings
 * from being used. load reads every key of the ATUALIZACAO section and keeps the defaults where a
 * value is out of range. It derives the signature address from the program address when ASSINATURA
 * is empty, decodes the public key, and only then checks the results in a fixed order. The two
 * local helpers decide which addresses are acceptable and which are unencrypted.
 */
#include "updater/update_settings.h"

#include "base/app_paths.h"
#include "data/profile_file.h"
#include "updater/signing.h"

namespace velkora::updater {

namespace {

const QString kSection = QStringLiteral("ATUALIZACAO");

bool isHttp(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// True for http in any case and false for https, so among the addresses isHttp accepted it picks
// out the unencrypted ones.
bool isPlainHttp(const QUrl& url) {
    return url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString UpdateSettings::fileName() {
    return QStringLiteral("Atualizar.ini");
}

QString UpdateSettings::defaultPath() {
    return AppPaths::programDir() + QLatin1Char('/') + fileName();
}

UpdateSettings UpdateSettings::load(const QString& path) {
    const data::ProfileFile file(path);
    UpdateSettings s;
    const QString address = file.readString(kSection, QStringLiteral("ENDERECO"));
    const QString signature = file.readString(kSection, QStringLiteral("ASSINATURA"));
    const QString key = file.readString(kSection, QStringLiteral("CHAVE"));
    bool numeric = false;
    const int seconds = file.readString(kSection, QStringLiteral("TEMPO_LIMITE")).toInt(&numeric);
    // Only a whole number from 1 to 600 replaces the 30 000 ms default, so "45" becomes 45000.
    // "0", "601", "abc" or a missing key keep the default.
    if (numeric && seconds > 0 && seconds <= 600)
        s.timeoutMs = seconds * 1000;
    s.allowHttp = file.readString(kSection, QStringLiteral("PERMITIR_HTTP"))
                      .compare(QLatin1String("SIM"), Qt::CaseInsensitive) == 0;

    s.programUrl = QUrl(address, QUrl::StrictMode);
    s.signatureUrl = signature.isEmpty() ? QUrl(address + QStringLiteral(".sig"), QUrl::StrictMode)
                                         : QUrl(signature, QUrl::StrictMode);
    // A key that does not decode leaves publicKey empty, which the last check reports.
    if (const auto decoded = Signing::publicKeyFromText(key))
        s.publicKey = *decoded;

    const QString where = QStringLiteral(" em ") + fileName() + QLatin1Char('.');
    // The checks stop at the first failure, so a file with neither address nor key reports only
    // the address.
    if (address.isEmpty())
        s.problem = QStringLiteral("Endereço de atualização não configurado (ENDERECO)") + where;
    else if (!isHttp(s.programUrl))
        s.problem = QStringLiteral("Endereço de atualização inválido (ENDERECO)") + where;
    else if (!isHttp(s.signatureUrl))
        s.problem = QStringLiteral("Endereço da assinatura inválido (ASSINATURA)") + where;
    else if (!s.allowHttp && (isPlainHttp(s.programUrl) || isPlainHttp(s.signatureUrl)))
        s.problem = QStringLiteral("O endereço de atualização usa http:// sem criptografia; use "
                                   "https:// (ou PERMITIR_HTTP=SIM para um servidor da rede "
                                   "local)") +
                    where;
    else if (s.publicKey.isEmpty())
        s.problem =
            QStringLiteral("Chave pública de atualização ausente ou inválida (CHAVE)") + where;
    return s;
}

} // namespace velkora::updater
