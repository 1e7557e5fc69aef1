#pragma once

#include <QByteArray>
#include <QString>

namespace velkora::session {

// Passwords are kept only as Argon2id hash strings (libsodium's
// crypto_pwhash_str with the interactive limits): each string carries its own
// random salt and its cost parameters. A password is never stored, logged or
// shown in clear.
class PasswordHash {
public:
    // The hash string of password (UTF-8); a fresh salt every time. Throws
    // data::DataError when the library cannot work (out of memory).
    static QString hash(const QString& password);
    // Whether password matches the hash string; false for anything that is
    // not such a string (an empty or damaged field).
    static bool verify(const QString& hashString, const QString& password);
};

} // namespace velkora::session
