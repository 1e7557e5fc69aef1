#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace velkora::updater {

// Ed25519 signatures over a program build (libsodium): the maker signs the
// bytes of the executable with a secret key, the updater checks them with
// the matching public key before it installs anything.
class Signing {
public:
    static constexpr int kPublicKeyBytes = 32;
    static constexpr int kSecretKeyBytes = 64;
    static constexpr int kSignatureBytes = 64;

    struct KeyPair {
        QByteArray publicKey;
        QByteArray secretKey;
    };

    static KeyPair generateKeyPair();
    // The detached signature of data; secretKey must have kSecretKeyBytes.
    static QByteArray sign(QByteArrayView data, const QByteArray& secretKey);
    // True only when signature is a valid signature of data by publicKey.
    static bool verify(QByteArrayView data, const QByteArray& signature,
                       const QByteArray& publicKey);

    // A public key as written in the updater's settings: base64 text.
    static QString publicKeyText(const QByteArray& publicKey);
    // Empty when text is not the base64 form of a public key.
    static std::optional<QByteArray> publicKeyFromText(const QString& text);

    // The secret key as kept on the maker's disk: sealed with a key derived
    // from a passphrase (Argon2id), so a copied file alone signs nothing.
    static QByteArray sealSecretKey(const QByteArray& secretKey, const QByteArray& passphrase);
    // Empty when the file is damaged or the passphrase is wrong.
    static std::optional<QByteArray> openSecretKey(const QByteArray& sealed,
                                                   const QByteArray& passphrase);
};

} // namespace velkora::updater
