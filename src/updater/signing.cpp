/*
 * Wraps libsodium's Ed25519 signing: key pairs, detached signatures and their checks, the public
 * key as Base64 text, and the secret key sealed under a passphrase. Every call that uses libsodium
 * first runs sodium_init. A sealed key is the magic line followed by Base64 of salt, nonce and
 * secretbox text. The box key comes from the passphrase through Argon2id, so opening needs the
 * same passphrase and reads the salt back from the sealed text.
 */
#include "updater/signing.h"

#include <sodium.h>
#include <stdexcept>

namespace velkora::updater {

namespace {

const QByteArray kSealedMagic = QByteArrayLiteral("VELKORA-SIGN-KEY-1\n");

void initSodium() {
    // sodium_init may run many times; only a negative result, which means failure, stops the call.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

const unsigned char* bytes(const QByteArray& a) {
    return reinterpret_cast<const unsigned char*>(a.constData());
}

unsigned char* bytes(QByteArray& a) {
    return reinterpret_cast<unsigned char*>(a.data());
}

// The secret box key for a passphrase and salt; empty when memory is short.
std::optional<QByteArray> boxKey(const QByteArray& passphrase, const QByteArray& salt) {
    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    // Argon2id with libsodium's interactive limits; a non-zero result means the memory could not
    // be had.
    if (crypto_pwhash(bytes(key), static_cast<unsigned long long>(key.size()),
                      passphrase.constData(), static_cast<unsigned long long>(passphrase.size()),
                      bytes(salt), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                      crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return key;
}

} // namespace

// The key and signature sizes declared in the header must match libsodium's, or the build fails.
static_assert(Signing::kPublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(Signing::kSecretKeyBytes == crypto_sign_SECRETKEYBYTES);
static_assert(Signing::kSignatureBytes == crypto_sign_BYTES);

Signing::KeyPair Signing::generateKeyPair() {
    initSodium();
    KeyPair pair{QByteArray(kPublicKeyBytes, '\0'), QByteArray(kSecretKeyBytes, '\0')};
    crypto_sign_keypair(bytes(pair.publicKey), bytes(pair.secretKey));
    return pair;
}

QByteArray Signing::sign(QByteArrayView data, const QByteArray& secretKey) {
    initSodium();
    // A wrong key size throws here, while verify answers false for wrong sizes.
    if (secretKey.size() != kSecretKeyBytes)
        throw std::invalid_argument("secret key of the wrong size");
    QByteArray signature(kSignatureBytes, '\0');
    // The signature is detached: it travels apart from the data, and its length out-parameter is
    // not needed.
    crypto_sign_detached(bytes(signature), nullptr,
                         reinterpret_cast<const unsigned char*>(data.data()),
                         static_cast<unsigned long long>(data.size()), bytes(secretKey));
    return signature;
}

bool Signing::verify(QByteArrayView data, const QByteArray& signature,
                     const QByteArray& publicKey) {
    initSodium();
    if (signature.size() != kSignatureBytes || publicKey.size() != kPublicKeyBytes)
        return false;
    // Zero from libsodium means the signature matches this data under this key.
    return crypto_sign_verify_detached(
               bytes(signature), reinterpret_cast<const unsigned char*>(data.data()),
               static_cast<unsigned long long>(data.size()), bytes(publicKey)) == 0;
}

QString Signing::publicKeyText(const QByteArray& publicKey) {
    return QString::fromLatin1(publicKey.toBase64());
}

std::optional<QByteArray> Signing::publicKeyFromText(const QString& text) {
    // Blanks around the text are allowed; any invalid Base64 character, or a length other than the
    // public key size, gives nothing.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != kPublicKeyBytes)
        return std::nullopt;
    return decoded.decoded;
}

QByteArray Signing::sealSecretKey(const QByteArray& secretKey, const QByteArray& passphrase) {
    initSodium();
    QByteArray salt(crypto_pwhash_SALTBYTES, '\0');
    QByteArray nonce(crypto_secretbox_NONCEBYTES, '\0');
    // A fresh random salt and nonce on each seal, so sealing the same key twice gives different
    // texts.
    randombytes_buf(salt.data(), static_cast<size_t>(salt.size()));
    randombytes_buf(nonce.data(), static_cast<size_t>(nonce.size()));
    auto key = boxKey(passphrase, salt);
    if (!key)
        throw std::runtime_error("not enough memory to derive the key");
    QByteArray box(secretKey.size() + crypto_secretbox_MACBYTES, '\0');
    crypto_secretbox_easy(bytes(box), bytes(secretKey),
                          static_cast<unsigned long long>(secretKey.size()), bytes(nonce),
                          bytes(*key));
    // The derived key is wiped as soon as the box is made.
    sodium_memzero(key->data(), static_cast<size_t>(key->size()));
    const QByteArray sealed = salt + nonce + box;
    // Layout: the magic line, then salt, nonce and box in Base64 on one line. With libsodium's
    // sizes that is 16 + 24 + 64 + 16 = 120 bytes before encoding.
    return kSealedMagic + sealed.toBase64() + '\n';
}

std::optional<QByteArray> Signing::openSecretKey(const QByteArray& sealed,
                                                 const QByteArray& passphrase) {
    initSodium();
    // Text without the magic line is not a sealed key.
    if (!sealed.startsWith(kSealedMagic))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(sealed.mid(kSealedMagic.size()).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const int head = crypto_pwhash_SALTBYTES + crypto_secretbox_NONCEBYTES;
    // Only the exact sealed length is accepted, so a cut-short or padded text fails before any key
    // is derived.
    if (!decoded || decoded.decoded.size() != head + kSecretKeyBytes + crypto_secretbox_MACBYTES)
        return std::nullopt;
    const QByteArray& all = decoded.decoded;
    auto key = boxKey(passphrase, all.left(crypto_pwhash_SALTBYTES));
    if (!key)
        return std::nullopt;
    const QByteArray nonce = all.mid(crypto_pwhash_SALTBYTES, crypto_secretbox_NONCEBYTES);
    const QByteArray box = all.mid(head);
    QByteArray secretKey(kSecretKeyBytes, '\0');
    const bool opened = crypto_secretbox_open_easy(bytes(secretKey), bytes(box),
                                                   static_cast<unsigned long long>(box.size()),
                                                   bytes(nonce), bytes(*key)) == 0;
    sodium_memzero(key->data(), static_cast<size_t>(key->size()));
    // A wrong passphrase gives a different box key, so the authentication check fails and nothing
    // is returned.
    if (!opened)
        return std::nullopt;
    return secretKey;
}

} // namespace velkora::updater
