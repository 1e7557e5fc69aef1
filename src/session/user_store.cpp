/*
 * Keeps the account rules over the USUARIOS table, reaching it through data::SqlQuery with bound
 * parameters. The read methods open a query and walk its rows, and accountAt maps each row to a
 * UserAccount without the SENHA hash. The write methods first put logins and passwords into their
 * stored cases, check them (passwordProblem for new passwords), hash passwords with PasswordHash,
 * and write through update, which also sets DT_ALT to today. addAccount, setBlocked and
 * setAdministrator run their check and their write inside one m_db.writeTransaction;
 * changePassword and resetPassword call update directly.
 */
#include "session/user_store.h"

#include "base/clock.h"
#include "data/database.h"
#include "data/sql_query.h"
#include "session/password_hash.h"

namespace velkora::session {

namespace {

// SENHA is selected so logIn can verify the hash, but accountAt never copies it into the account.
const QString kColumns = QStringLiteral("ID, LOGIN, NOME, STATUS, ADMIN, SENHA");

UserAccount accountAt(const data::SqlQuery& q) {
    UserAccount a;
    a.id = q.value(QStringLiteral("ID")).toLongLong();
    a.login = q.asString(QStringLiteral("LOGIN"));
    a.name = q.asString(QStringLiteral("NOME"));
    a.status = q.asString(QStringLiteral("STATUS"));
    a.admin = q.asString(QStringLiteral("ADMIN"));
    return a;
}

// Values of STATUS and ADMIN; UserAccount tests only for "S", so any other stored value counts as
// blocked or not administrator.
const QString kYes = QStringLiteral("S");
const QString kNo = QStringLiteral("N");

} // namespace

UserStore::UserStore(data::Database& db) : m_db(db) {}

QString UserStore::lastAdministratorText() {
    return QStringLiteral("É preciso manter ao menos um administrador ativo.");
}

QString UserStore::passwordMismatchText() {
    return QStringLiteral("A Senha não confere com Repetir Senha!");
}

bool UserStore::hasUsers() const {
    data::SqlQuery q(m_db);
    q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM USUARIOS"));
    q.open();
    // COUNT(*) always yields one row, so an empty table gives 0 and false.
    return q.value(QStringLiteral("N")).toLongLong() > 0;
}

QStringList UserStore::loginNames() const {
    data::SqlQuery q(m_db);
    q.setSql(QStringLiteral("SELECT Login FROM USUARIOS"));
    q.open();
    QStringList names;
    for (q.first(); !q.eof(); q.next())
        names.append(q.asString(QStringLiteral("Login")));
    return names;
}

// Every row with the upper-cased login is read, and only those whose hash verifies the lower-cased
// password are kept. Example: two "ANA" rows that both accept the typed password give two matches,
// so the default WrongNameOrPassword with no account is returned; one match whose STATUS is "N"
// gives Blocked with the account filled in.
LoginAttempt UserStore::logIn(const QString& name, const QString& password) const {
    data::SqlQuery q(m_db);
    q.setSql(
        QStringLiteral("SELECT %1 FROM USUARIOS WHERE LOGIN = :vNome ORDER BY ID").arg(kColumns));
    q.setParam(QStringLiteral("vNome"), loginCase(name));
    q.open();
    // Case is folded before verifying: "Segredo" typed is checked as "segredo", the case in which
    // passwords are hashed.
    const QString typed = passwordCase(password);
    QList<UserAccount> matches;
    for (q.first(); !q.eof(); q.next())
        if (PasswordHash::verify(q.asString(QStringLiteral("SENHA")), typed))
            matches.append(accountAt(q));
    LoginAttempt attempt;
    if (matches.size() != 1)
        return attempt;
    attempt.account = matches.constFirst();
    attempt.outcome = attempt.account->mayLogIn() ? LoginOutcome::LoggedIn : LoginOutcome::Blocked;
    return attempt;
}

PasswordChangeOutcome UserStore::changePassword(qint64 id, const QString& current,
                                                const QString& next, const QString& repeat) {
    data::SqlQuery q(m_db);
    q.setSql(QStringLiteral("SELECT SENHA FROM USUARIOS WHERE ID = :id"));
    q.setParam(QStringLiteral("id"), id);
    q.open();
    // The checks run in this order, so a wrong current password is reported even when the new one
    // and its repetition also differ.
    if (q.isEmpty())
        return PasswordChangeOutcome::NoSuchUser;
    if (!PasswordHash::verify(q.asString(QStringLiteral("SENHA")), passwordCase(current)))
        return PasswordChangeOutcome::WrongCurrent;
    // Compared after lower-casing, so "Abc" and "abc" agree; with next "" and repeat "x" the
    // result is Mismatch, and with both empty it is EmptyNew.
    if (passwordCase(next) != passwordCase(repeat))
        return PasswordChangeOutcome::Mismatch;
    if (next.isEmpty())
        return PasswordChangeOutcome::EmptyNew;
    update(id, QStringLiteral("SENHA = :v"), QStringLiteral("v"),
           PasswordHash::hash(passwordCase(next).left(kMaxPassword)));
    return PasswordChangeOutcome::Changed;
}

QList<UserAccount> UserStore::accounts() const {
    data::SqlQuery q(m_db);
    // Rows with the same login keep ID order.
    q.setSql(QStringLiteral("SELECT %1 FROM USUARIOS ORDER BY LOGIN, ID").arg(kColumns));
    q.open();
    QList<UserAccount> out;
    for (q.first(); !q.eof(); q.next())
        out.append(accountAt(q));
    return out;
}

std::optional<UserAccount> UserStore::account(qint64 id) const {
    data::SqlQuery q(m_db);
    q.setSql(QStringLiteral("SELECT %1 FROM USUARIOS WHERE ID = :id").arg(kColumns));
    q.setParam(QStringLiteral("id"), id);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return accountAt(q);
}

// Checks run in order: empty, then the typed length, then the repetition after case folding, so
// "abc" against "ABC" passes.
std::optional<QString> UserStore::passwordProblem(const QString& password, const QString& repeat) {
    if (password.isEmpty())
        return QStringLiteral("Informe a senha.");
    if (password.size() > kMaxPassword)
        return QStringLiteral("A senha deve ter no máximo %1 caracteres.").arg(kMaxPassword);
    if (passwordCase(password) != passwordCase(repeat))
        return passwordMismatchText();
    return std::nullopt;
}

std::optional<QString> UserStore::addAccount(const QString& name, const QString& login,
                                             const QString& password, const QString& repeat,
                                             bool administrator) {
    // Both are trimmed first, so " ana " becomes "ANA" before the empty and length checks; a long
    // name is not refused but cut to kMaxName at the insert.
    const QString nome = name.trimmed();
    const QString key = loginCase(login.trimmed());
    if (nome.isEmpty())
        return QStringLiteral("Informe o nome do usuário.");
    if (key.isEmpty())
        return QStringLiteral("Informe o login do usuário.");
    if (key.size() > kMaxLogin)
        return QStringLiteral("O login deve ter no máximo %1 caracteres.").arg(kMaxLogin);
    if (const auto problem = passwordProblem(password, repeat))
        return problem;
    // The hash is computed before the transaction opens, so the slow hashing is not done while it
    // is held.
    const QString hash = PasswordHash::hash(passwordCase(password));

    std::optional<QString> refusal;
    // The duplicate check, the MAX(ID) read and the insert run in one write transaction, so the
    // check and the insert are done together.
    m_db.writeTransaction([&] {
        data::SqlQuery taken(m_db);
        taken.setSql(QStringLiteral("SELECT ID FROM USUARIOS WHERE LOGIN = :login"));
        taken.setParam(QStringLiteral("login"), key);
        taken.open();
        if (!taken.isEmpty()) {
            // The lambda returns before the insert, so nothing is written and the refusal is
            // returned.
            refusal = QStringLiteral("O login \"%1\" já está cadastrado.").arg(key);
            return;
        }
        data::SqlQuery last(m_db);
        last.setSql(QStringLiteral("SELECT MAX(ID) AS M FROM USUARIOS"));
        last.open();
        // A new ID is the largest existing one plus one, e.g. 7 after a largest ID of 6.
        const qint64 id = last.value(QStringLiteral("M")).toLongLong() + 1;

        data::SqlQuery insert(m_db);
        insert.setSql(QStringLiteral(
            "INSERT INTO USUARIOS (ID, STATUS, DT_INC, DT_ALT, NOME, LOGIN, SENHA, ADMIN) "
            "VALUES (:id, :status, :inc, :alt, :nome, :login, :senha, :admin)"));
        insert.setParam(QStringLiteral("id"), id);
        insert.setParam(QStringLiteral("status"), kYes);
        insert.setParam(QStringLiteral("inc"), Clock::today());
        insert.setParam(QStringLiteral("alt"), Clock::today());
        insert.setParam(QStringLiteral("nome"), nome.left(kMaxName));
        insert.setParam(QStringLiteral("login"), key);
        insert.setParam(QStringLiteral("senha"), hash);
        insert.setParam(QStringLiteral("admin"), administrator ? kYes : kNo);
        insert.exec();
    });
    return refusal;
}

// Returns the refusal only when the target is an active administrator and no other row is both
// active and administrator. Example: A active admin and B blocked admin; blocking A counts 0
// others, so it is refused. Used inside the callers' transactions, so the count and their update
// go together.
std::optional<QString> UserStore::keepsAnAdministrator(qint64 id) const {
    const auto target = account(id);
    if (!target || !target->mayLogIn() || !target->isAdministrator())
        return std::nullopt; // not an active administrator: nothing is lost
    data::SqlQuery q(m_db);
    q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM USUARIOS "
                            "WHERE STATUS = :s AND ADMIN = :a AND ID <> :id"));
    q.setParam(QStringLiteral("s"), kYes);
    q.setParam(QStringLiteral("a"), kYes);
    q.setParam(QStringLiteral("id"), id);
    q.open();
    if (q.value(QStringLiteral("N")).toLongLong() > 0)
        return std::nullopt;
    return lastAdministratorText();
}

std::optional<QString> UserStore::setBlocked(qint64 id, bool blocked) {
    std::optional<QString> refusal;
    m_db.writeTransaction([&] {
        // Only blocking can lose an administrator, so unblocking skips the check; the assignment
        // inside the condition stores the check's result as the refusal.
        if (blocked && (refusal = keepsAnAdministrator(id)))
            return;
        update(id, QStringLiteral("STATUS = :v"), QStringLiteral("v"), blocked ? kNo : kYes);
    });
    return refusal;
}

std::optional<QString> UserStore::setAdministrator(qint64 id, bool administrator) {
    std::optional<QString> refusal;
    m_db.writeTransaction([&] {
        // Only removing the right can lose an administrator, so making one skips the check.
        if (!administrator && (refusal = keepsAnAdministrator(id)))
            return;
        update(id, QStringLiteral("ADMIN = :v"), QStringLiteral("v"), administrator ? kYes : kNo);
    });
    return refusal;
}

std::optional<QString> UserStore::resetPassword(qint64 id, const QString& password,
                                                const QString& repeat) {
    // No current password is asked for here; the result is nothing even when no row has this ID,
    // since update only runs the statement.
    if (const auto problem = passwordProblem(password, repeat))
        return problem;
    update(id, QStringLiteral("SENHA = :v"), QStringLiteral("v"),
           PasswordHash::hash(passwordCase(password)));
    return std::nullopt;
}

// The assignment text is spliced into the SQL while its value is bound under param, so the
// assignment must name that parameter, as each caller in this file does with ":v".
void UserStore::update(qint64 id, const QString& assignment, const QString& param,
                       const QString& value) {
    data::SqlQuery q(m_db);
    q.setSql(
        QStringLiteral("UPDATE USUARIOS SET %1, DT_ALT = :alt WHERE ID = :id").arg(assignment));
    q.setParam(param, value);
    q.setParam(QStringLiteral("alt"), Clock::today());
    q.setParam(QStringLiteral("id"), id);
    q.exec();
}

} // namespace velkora::session
