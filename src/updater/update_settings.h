#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace velkora::updater {

// The updater's settings, from the file Atualizar.ini beside it:
//
//   [ATUALIZACAO]
//   ENDERECO=https://example.com/velkora/Velkora   ; the new build
//   ASSINATURA=https://example.com/velkora/Velkora.sig  ; optional
//   CHAVE=<the maker's public key, base64>
//   TEMPO_LIMITE=30                                 ; seconds without data
//
// Without the file nothing is configured: there is no address to download
// from and no key that would accept a build.
struct UpdateSettings {
    QUrl programUrl;
    QUrl signatureUrl; // default: the program's address + ".sig"
    QByteArray publicKey;
    int timeoutMs = 30'000;
    // Larger downloads are refused, so a wrong address cannot fill the disk.
    qint64 maxProgramBytes = qint64(512) * 1024 * 1024;
    // What is missing or wrong, in words for the window; empty when usable.
    std::optional<QString> problem;

    static QString fileName(); // "Atualizar.ini"
    // The settings file beside the running program.
    static QString defaultPath();
    static UpdateSettings load(const QString& path);
};

} // namespace velkora::updater
