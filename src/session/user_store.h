#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velkora::data {
class Database;
}

namespace velkora::session {

// One row of the user table.
struct UserAccount {
    qint64 id = 0;  // ID
    QString login;  // LOGIN
    QString name;   // NOME
    QString status; // STATUS: "S" may log in
    QString admin;  // ADMIN: "S" administrator

    bool mayLogIn() const { return status == QLatin1String("S"); }
    bool isAdministrator() const { return admin == QLatin1String("S"); }
};

enum class LoginOutcome {
    LoggedIn,
    WrongNameOrPassword, // not exactly one row with that login and password
    Blocked,             // the row's STATUS is not "S"
};

struct LoginAttempt {
    LoginOutcome outcome = LoginOutcome::WrongNameOrPassword;
    std::optional<UserAccount> account; // the matching row (also when blocked)
};

enum class PasswordChangeOutcome {
    Changed,
    WrongCurrent, // the current password does not match
    Mismatch,     // the new password and its repetition differ
    EmptyNew,     // an empty password could never log in
    NoSuchUser,   // the row is gone
};

// The user accounts and their rules. Logins are kept in upper case and
// passwords are typed in lower case, at most 15 characters; the store turns
// what it is given into those cases, so a rule never depends on the window.
// Passwords are kept only as Argon2id hashes (PasswordHash).
//
// Every value reaches SQL as a bound parameter. Store failures throw
// data::DataError.
class UserStore {
public:
    static constexpr int kMaxLogin = 15;
    static constexpr int kMaxPassword = 15;
    static constexpr int kMaxName = 30;

    explicit UserStore(data::Database& db);

    static QString loginCase(const QString& typed) { return typed.toUpper(); }
    static QString passwordCase(const QString& typed) { return typed.toLower(); }

    // Whether any account exists (none on a new installation).
    bool hasUsers() const;
    // Every LOGIN, in the order the store returns them.
    QStringList loginNames() const;

    // The rows whose LOGIN equals the name and whose password matches; the
    // login succeeds only when there is exactly one and it may log in.
    LoginAttempt logIn(const QString& name, const QString& password) const;

    // The user's own change: current password, new password twice.
    PasswordChangeOutcome changePassword(qint64 id, const QString& current, const QString& next,
                                         const QString& repeat);

    // --- administration; each returns the refusal to show, or nothing when done
    QList<UserAccount> accounts() const; // by login
    std::optional<UserAccount> account(qint64 id) const;
    std::optional<QString> addAccount(const QString& name, const QString& login,
                                      const QString& password, const QString& repeat,
                                      bool administrator);
    std::optional<QString> setBlocked(qint64 id, bool blocked);
    std::optional<QString> setAdministrator(qint64 id, bool administrator);
    std::optional<QString> resetPassword(qint64 id, const QString& password, const QString& repeat);

    // Refusal texts.
    static QString lastAdministratorText();
    static QString passwordMismatchText();

private:
    static std::optional<QString> passwordProblem(const QString& password, const QString& repeat);
    // Refuses a change that would leave no active administrator.
    std::optional<QString> keepsAnAdministrator(qint64 id) const;
    void update(qint64 id, const QString& assignment, const QString& param, const QString& value);

    data::Database& m_db;
};

} // namespace velkora::session
