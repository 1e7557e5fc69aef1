#include "session/password_hash.h"

#include <sodium.h>
#include <stdexcept>

namespace velkora::session {

namespace {

void initialiseLibrary() {
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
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
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return QString::fromLatin1(out);
}

bool PasswordHash::verify(const QString& hashString, const QString& password) {
    initialiseLibrary();
    const QByteArray stored = hashString.toLatin1();
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES ||
        !stored.startsWith(crypto_pwhash_argon2id_STRPREFIX))
        return false;
    const ClearedBytes secret(password);
    return crypto_pwhash_str_verify(stored.constData(), secret.data(), secret.size()) == 0;
}

} // namespace velkora::session
