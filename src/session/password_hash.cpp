/*
 * Hashes and checks passwords with libsodium's crypto_pwhash string functions. Both functions
 * first make sure the library is started, which happens once per process. Each holds the
 * password's UTF-8 bytes in a buffer that is wiped with sodium_memzero when it goes out of scope.
 */
#include "session/password_hash.h"

#include "data/data_error.h"

#include <sodium.h>

namespace velkora::session {

namespace {

void initialiseLibrary() {
    // A function-local static, so sodium_init runs once; a failure is remembered and thrown again
    // on every later call.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw data::DataError(
            QStringLiteral("Não foi possível iniciar a proteção das senhas (libsodium)."));
}

// Overwrites the bytes of a password before its buffer goes away.
class ClearedBytes {
public:
    explicit ClearedBytes(const QString& text) : m_bytes(text.toUtf8()) {}
    ~ClearedBytes() { sodium_memzero(m_bytes.data(), size_t(m_bytes.size())); }
    ClearedBytes(const ClearedBytes&) = delete;
    ClearedBytes& operator=(const ClearedBytes&) = delete;
    const char* data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

} // namespace

QString PasswordHash::hash(const QString& password) {
    initialiseLibrary();
    const ClearedBytes secret(password);
    // crypto_pwhash_STRBYTES leaves room for the terminating NUL that crypto_pwhash_str writes.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw data::DataError(
            QStringLiteral("Memória insuficiente para proteger a senha: feche outros programas "
                           "e tente de novo."));
    return QString::fromLatin1(out);
}

bool PasswordHash::verify(const QString& hashString, const QString& password) {
    initialiseLibrary();
    const QByteArray stored = hashString.toLatin1();
    // Skips the costly check for an empty field, for one too long to fit a terminated hash string,
    // and for one without the Argon2id prefix.
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES ||
        !stored.startsWith(crypto_pwhash_argon2id_STRPREFIX))
        return false;
    const ClearedBytes secret(password);
    return crypto_pwhash_str_verify(stored.constData(), secret.data(), secret.size()) == 0;
}

} // namespace velkora::session
