/*
 * Checks a database that was just opened before the program changes anything in it, and does so
 * with reads alone. run counts the catalogue's objects and looks for the velkora_schema mark,
 * reads the highest schema version it records, and on request runs SQLite's quick check. damageIn
 * and requireSoundPages run the same quick check on a read-only connection of their own. Each
 * refusal is a DataError whose message is built from describe, aliasHint and damagedMessage, with
 * the engine's own text as detail. refuseUnreadable and isDamage both sort SQLite errors by the
 * primary result code that sqliteCode extracts.
 */
#include "data/store_check.h"

#include "data/data_error.h"
#include "data/dialect.h"
#include "data/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

namespace velkora::data {

namespace {

// SQLite's primary result code of an error (extended codes keep it in the
// low byte).
int sqliteCode(const QSqlError& error) {
    // nativeErrorCode is text. A driver that gives no code, or gives one that is not a number,
    // yields -1, which matches none of the codes below. For example, an extended code of 261 keeps
    // 261 & 0xFF = 5, which is kSqliteBusy.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xFF : -1;
}

// These are primary result codes, compared with the masked value from sqliteCode.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

// Reports at most this many problems of a damaged database.
constexpr int kProblemsShown = 20;

// The engine's text with its surrounding white space removed, used as the detail of every refusal
// in this file.
QString engineDetail(const QSqlError& error) {
    return error.text().trimmed();
}

// Picks one of three refusals. For SQLite, "not a database" gets the message that the file is no
// Velkora database or is damaged, and any other damage code gets damagedMessage. Every other case,
// including every error from a non-SQLite driver, gets the cannot-read message. Each message names
// the place, and also the configuration file when one set the alias.
[[noreturn]] void refuseUnreadable(const AliasConfig& config, const QSqlError& error) {
    const bool lite = config.driver == AliasConfig::Driver::Sqlite;
    if (lite && sqliteCode(error) == kSqliteNotADatabase)
        throw DataError(QStringLiteral("O arquivo %1 não é um banco de dados do Velkora, ou está "
                                       "danificado, e não foi usado nem alterado.\n\nVerifique o "
                                       "caminho do alias \"Velkora\" ou restaure o último "
                                       "Back-up (Ferramentas ▸ Backup).%2")
                            .arg(StoreCheck::describe(config), StoreCheck::aliasHint(config)),
                        engineDetail(error));
    // Only the corrupt code can reach this point, because not-a-database on SQLite was handled
    // just above.
    if (lite && StoreCheck::isDamage(error))
        throw DataError(StoreCheck::damagedMessage(),
                        StoreCheck::describe(config) + QStringLiteral("\n") + engineDetail(error));
    throw DataError(QStringLiteral("Não foi possível ler %1, que não foi alterado.\n\n"
                                   "Verifique se é mesmo o banco de dados do Velkora e se este "
                                   "usuário pode lê-lo e gravá-lo.%2")
                        .arg(StoreCheck::describe(config), StoreCheck::aliasHint(config)),
                    engineDetail(error));
}

// Runs a query that returns one row; refuses the database when it fails.
QSqlQuery single(QSqlDatabase db, const QString& sql, const AliasConfig& config) {
    // A failed exec and a result with no row are refused alike, so a caller can read value(0) at
    // once.
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        refuseUnreadable(config, q.lastError());
    return q;
}

// tables counts every object the catalogue query returns, not only tables. marked tells whether
// velkora_schema is among them as a table.
struct Contents {
    qint64 tables = 0;
    bool marked = false;
};

Contents contentsOf(QSqlDatabase db, const Dialect& dialect, const AliasConfig& config) {
    // On SQLite, sqlite_master also lists indexes, views and triggers, so any of them makes the
    // database non-empty. The comparison adds 1 for each matching row, and coalesce turns the sum
    // over no rows into 0. On PostgreSQL only relations of the listed kinds in the current schema
    // count, and the mark must be an ordinary table (relkind 'r').
    const QString sql =
        dialect.isSqlite()
            ? QStringLiteral("SELECT count(*), coalesce(sum(type = 'table' AND name = "
                             "'velkora_schema'), 0) FROM sqlite_master")
            : QStringLiteral("SELECT count(*), count(*) FILTER (WHERE c.relname = "
                             "'velkora_schema' AND c.relkind = 'r') FROM pg_catalog.pg_class c "
                             "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE "
                             "n.nspname = current_schema() AND c.relkind IN ('r', 'v', 'm', "
                             "'p', 'f', 'S')");
    QSqlQuery q = single(db, sql, config);
    return {q.value(0).toLongLong(), q.value(1).toLongLong() > 0};
}

// The problems SQLite's quick check finds, or nullopt when it finds none.
std::optional<QString> quickCheck(QSqlDatabase db, const AliasConfig& config) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The argument caps the report at kProblemsShown lines. If the check itself fails because the
    // file is damaged, that failure is the finding and is returned as the problems; any other
    // failure refuses the database.
    if (!q.exec(QStringLiteral("PRAGMA quick_check(%1)").arg(kProblemsShown))) {
        if (StoreCheck::isDamage(q.lastError()))
            return engineDetail(q.lastError());
        refuseUnreadable(config, q.lastError());
    }
    QStringList problems;
    while (q.next())
        problems.append(q.value(0).toString());
    // An error met while stepping through the rows becomes one more problem line.
    if (q.lastError().isValid())
        problems.append(engineDetail(q.lastError()));
    // A sound database answers with exactly one row, "ok". Any other list is reported, even one
    // that has "ok" among other lines.
    if (problems == QStringList{QStringLiteral("ok")})
        return std::nullopt;
    return problems.join(QLatin1Char('\n'));
}

} // namespace

// The order of checks matters. velkora_schema is read only once it is known to exist, and the
// quick check runs last, only for a non-empty SQLite database under Pages::Check. A database with
// objects but no mark is refused; an empty one returns empty = true and version 0.
StoreCheck::Findings StoreCheck::run(QSqlDatabase db, const Dialect& dialect,
                                     const AliasConfig& config, Pages pages) {
    const Contents contents = contentsOf(db, dialect, config);
    Findings found;
    found.empty = contents.tables == 0;
    if (!found.empty && !contents.marked) {
        // The wording differs by engine: a whole SQLite file is not Velkora's, while a PostgreSQL
        // schema merely holds another program's tables.
        const QString what = dialect.isSqlite()
                                 ? QStringLiteral("O arquivo %1 não é um banco de dados do Velkora")
                                 : QStringLiteral("%1 tem tabelas de outro programa");
        throw DataError(what.arg(describe(config)) +
                        QStringLiteral(" e não foi usado nem alterado.\n\nIndique no alias "
                                       "\"Velkora\" o banco de dados do Velkora, ou um arquivo "
                                       "novo para começar do zero.%1")
                            .arg(aliasHint(config)));
    }
    if (contents.marked) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT max(version) FROM velkora_schema")))
            refuseUnreadable(config, q.lastError());
        // version stays 0 when no row comes back, and also when the table is empty, because max is
        // then NULL and toInt reads NULL as 0.
        found.version = q.next() ? q.value(0).toInt() : 0;
        // Only a newer schema is refused. An older one is returned in version for the caller to
        // act on.
        if (found.version > Schema::version)
            throw newerSchema(config, found.version);
    }
    // Pages::Trust, a PostgreSQL database, or a SQLite file with no objects all skip the page
    // check.
    if (pages == Pages::Check && dialect.isSqlite() && !found.empty) {
        if (const auto problems = quickCheck(db, config))
            throw DataError(damagedMessage(), describe(config) + QStringLiteral("\n") + *problems);
    }
    return found;
}

namespace {

// Opens the file read-only, waiting up to 15000 ms when another connection holds a lock. The
// connection gets a fresh UUID-based name, so it cannot clash with any other named connection, and
// it is removed on every path.
std::optional<QString> damageInFile(const AliasConfig& config) {
    // A path that is not a regular file is refused with its own message before any connection is
    // made.
    if (!QFileInfo(config.sqlitePath).isFile())
        throw DataError(QStringLiteral("O banco de dados %1 não foi encontrado.")
                            .arg(QDir::toNativeSeparators(config.sqlitePath)));
    const QString name = QStringLiteral("velkora-check-") + QUuid::createUuid().toString();
    std::optional<QString> problems;
    {
        // The inner scope ends the db handle before removeDatabase is called, since Qt expects no
        // handle to a connection to remain alive when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(config.sqlitePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=15000"));
        try {
            if (!db.open())
                refuseUnreadable(config, db.lastError());
            problems = quickCheck(db, config);
        } catch (...) {
            // On a throw, the handle is closed and reset by hand before removal for the same
            // reason, and then the refusal goes on to the caller.
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return problems;
}

} // namespace

std::optional<QString> StoreCheck::damageIn(const QString& sqlitePath) {
    AliasConfig config;
    config.sqlitePath = sqlitePath;
    return damageInFile(config);
}

// Any damage found becomes the same refusal that run throws, with the place and the list of
// problems as detail.
void StoreCheck::requireSoundPages(const AliasConfig& config) {
    if (const auto problems = damageInFile(config))
        throw DataError(damagedMessage(), describe(config) + QStringLiteral("\n") + *problems);
}

// Errors whose native code is not a number give -1, so they count as neither busy nor damage.
bool StoreCheck::isBusy(const QSqlError& error) {
    const int code = sqliteCode(error);
    return code == kSqliteBusy || code == kSqliteLocked;
}

bool StoreCheck::isDamage(const QSqlError& error) {
    const int code = sqliteCode(error);
    return code == kSqliteCorrupt || code == kSqliteNotADatabase;
}

// Returned rather than thrown, so the caller decides when to throw it. The detail gives both the
// recorded schema number and the highest one this program knows.
DataError StoreCheck::newerSchema(const AliasConfig& config, int version) {
    return DataError(QStringLiteral("O banco de dados foi gravado por uma versão mais nova do "
                                    "Velkora e não foi alterado.\n\nInstale neste computador a "
                                    "versão do programa que os outros terminais usam."),
                     QStringLiteral("%1: esquema %2; este programa conhece até o esquema %3.")
                         .arg(describe(config))
                         .arg(version)
                         .arg(Schema::version));
}

// A SQLite file is shown by its path with the platform's separators; any other driver by database,
// host and port.
QString StoreCheck::describe(const AliasConfig& config) {
    if (config.driver == AliasConfig::Driver::Sqlite)
        return QDir::toNativeSeparators(config.sqlitePath);
    return QStringLiteral("o banco \"%1\" do servidor %2 (porta %3)")
        .arg(config.database, config.host)
        .arg(config.port);
}

QString StoreCheck::aliasHint(const AliasConfig& config) {
    // Empty when no configuration file named the alias, so messages that append it end with no
    // extra paragraph.
    if (config.source.isEmpty())
        return QString();
    return QStringLiteral("\n\nO alias \"%1\" está configurado em %2.")
        .arg(config.alias, QDir::toNativeSeparators(config.source));
}

QString StoreCheck::damagedMessage() {
    return QStringLiteral(
        "O banco de dados está danificado. Restaure o último Back-up (Ferramentas ▸ Backup).");
}

} // namespace velkora::data
