#pragma once

#include "base/version.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace velkora::updater {

// The updater's settings, from the file Atualizar.ini beside it:
//
//   [ATUALIZACAO]
//   ENDERECO=https://example.com/velkora/VERSAO   ; the signed description
//   ASSINATURA=https://example.com/velkora/VERSAO.sig  ; optional
//   CHAVE=<the maker's public key, base64>
//   TEMPO_LIMITE=30                                 ; seconds without data
//   PERMITIR_HTTP=SIM     ; optional: plain http:// for a mirror on the LAN
//
// The programs are fetched beside the description (".../velkora/Velkora").
// Without the file nothing is configured: there is no address to download
// from and no key that would accept a build.
struct UpdateSettings {
    QUrl programUrl;   // the release's description (ReleaseManifest)
    QUrl signatureUrl; // default: the description's address + ".sig"
    QByteArray publicKey;
    int timeoutMs = 30'000;
    // Larger downloads are refused, so a wrong address cannot fill the disk.
    qint64 maxProgramBytes = qint64(512) * 1024 * 1024;
    // A download may take timeoutMs plus its size at this rate, no longer:
    // a server that trickles bytes cannot hold the update forever.
    qint64 minBytesPerSecond = 32 * 1024;
    // Plain http:// only where PERMITIR_HTTP=SIM says so.
    bool allowHttp = false;
    // Only a newer release than this is installed.
    Version installedVersion = Version::current();
    // Where dpkg lists the files of each installed package: a program folder
    // that a package owns is updated by the package manager only.
    QString packageListDir = QStringLiteral("/var/lib/dpkg/info");
    // What is missing or wrong, in words for the window; empty when usable.
    std::optional<QString> problem;

    static QString fileName(); // "Atualizar.ini"
    // The settings file beside the running program.
    static QString defaultPath();
    static UpdateSettings load(const QString& path);
};

} // namespace velkora::updater
