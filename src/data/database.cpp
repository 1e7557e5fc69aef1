#include "data/database.h"

#include "data/data_error.h"
#include "data/dialect.h"
#include "data/schema_upgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>

namespace velkora::data {

namespace {

void closeMainAtExit();

std::unique_ptr<Database>& mainDatabase() {
    static std::unique_ptr<Database> db;
    static const bool registered = [] {
        // Close before Qt's connection registry goes away with the application.
        if (QCoreApplication::instance())
            qAddPostRoutine(closeMainAtExit);
        return true;
    }();
    Q_UNUSED(registered);
    return db;
}

void closeMainAtExit() {
    mainDatabase().reset();
}

// Depth of writeTransaction() per connection: nested calls join the outer one.
QHash<QString, int>& transactionDepth() {
    static QHash<QString, int> depth;
    return depth;
}

// How long one SQLite statement waits for another connection's write.
constexpr int kBusyTimeoutMs = 15000;

void exec(QSqlDatabase db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DataError(QStringLiteral("Não foi possível concluir a operação no banco de dados. "
                                       "Tente de novo; se o erro continuar, anote o detalhe "
                                       "e chame o suporte."),
                        q.lastError().text() + QLatin1Char('\n') + sql);
}

void forget(QSqlDatabase& db, const QString& name) {
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

QSqlDatabase openSqlite(const AliasConfig& config, const QString& name) {
    const QFileInfo file(config.sqlitePath);
    const QString shown = QDir::toNativeSeparators(config.sqlitePath);
    if (!file.exists()) {
        // Only a first start creates the database; anywhere else a missing
        // file means the alias points at the wrong place, or the data is gone.
        if (!config.createWhenMissing)
            throw DataError(QStringLiteral("O banco de dados não foi encontrado:\n%1\n\nCorrija "
                                           "o caminho do alias \"Velkora\" ou restaure o último "
                                           "Back-up.%2")
                                .arg(shown, StoreCheck::aliasHint(config)));
        if (!QDir().mkpath(file.absolutePath()))
            throw DataError(QStringLiteral("Não foi possível criar a pasta de dados %1. Verifique "
                                           "se este usuário pode gravar nela.")
                                .arg(QDir::toNativeSeparators(file.absolutePath())));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(config.sqlitePath);
    // Wait for another connection's write instead of failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db.open()) {
        const QString detail = db.lastError().text();
        forget(db, name);
        throw DataError(QStringLiteral("Não foi possível abrir o banco de dados %1. Verifique se "
                                       "este usuário pode ler e gravar o arquivo e a sua pasta.%2")
                            .arg(shown, StoreCheck::aliasHint(config)),
                        detail);
    }
    return db;
}

QSqlDatabase openServer(const AliasConfig& config, const QString& name) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(config.host);
    db.setPort(config.port);
    db.setDatabaseName(config.database);
    db.setUserName(config.user);
    // No password here: libpq takes it from PGPASSWORD or the password file.
    // A server that takes the connection and never answers must not hold
    // the program up.
    db.setConnectOptions(
        QStringLiteral("connect_timeout=%1").arg(std::max(2, config.connectTimeoutSeconds)));
    if (!db.open()) {
        const QString detail = db.lastError().text();
        forget(db, name);
        throw DataError(QStringLiteral("Não foi possível conectar ao servidor de banco de dados %1 "
                                       "(porta %2, banco \"%3\").\n\nVerifique se o servidor "
                                       "está ligado e acessível pela rede e abra o programa de "
                                       "novo.%4")
                            .arg(config.host)
                            .arg(config.port)
                            .arg(config.database, StoreCheck::aliasHint(config)),
                        detail);
    }
    return db;
}

} // namespace

Database::Database(const AliasConfig& config, const QString& connectionName, Pages pages)
    : m_config(config), m_name(connectionName),
      m_transactionEvents(std::make_unique<TransactionEvents>()) {
    const bool lite = config.driver == AliasConfig::Driver::Sqlite;
    m_dialect =
        std::make_unique<Dialect>(lite ? Dialect::Engine::Sqlite : Dialect::Engine::Postgres);
    QSqlDatabase db = lite ? openSqlite(config, m_name) : openServer(config, m_name);
    m_statements = std::make_unique<StatementCache>(db);
    try {
        // Nothing changes in the database before these checks pass.
        const StoreCheck::Findings found = StoreCheck::run(db, *m_dialect, config, pages);
        configure();
        ensureSchema(found.version);
    } catch (...) {
        m_statements.reset();
        forget(db, m_name);
        throw;
    }
}

Database::~Database() {
    m_statements.reset(); // the statements go before their connection
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    transactionDepth().remove(m_name);
    QSqlDatabase::removeDatabase(m_name);
}

Database& Database::main() {
    if (!mainDatabase())
        openMain(AliasConfig::resolve());
    return *mainDatabase();
}

bool Database::hasMain() {
    return mainDatabase() != nullptr;
}

Database& Database::openMain(const AliasConfig& config, Pages pages) {
    mainDatabase().reset();
    mainDatabase() = std::make_unique<Database>(config, QStringLiteral("velkora"), pages);
    return *mainDatabase();
}

void Database::closeMain() {
    mainDatabase().reset();
}

QSqlDatabase Database::sql() const {
    return QSqlDatabase::database(m_name, false);
}

void Database::configure() {
    if (!m_dialect->isSqlite()) {
        // A row another terminal holds is waited for as long as a write
        // waits for SQLite's lock, then reported busy (see setWriteWait).
        applyLockWait();
        // Every statement here is a terminal's look-up, a day's or a
        // month's sums: starting parallel workers for one costs more than
        // it saves (a month's cash search took 168 ms with them, 26 ms
        // without, on a busy machine) and takes the server's cores from the
        // other terminals.
        exec(sql(), QStringLiteral("SET max_parallel_workers_per_gather = 0"));
        return;
    }
    // Write-ahead log: readers (Back-Up's copy) never block the program and a
    // committed transaction is on disk before COMMIT returns.
    exec(sql(), QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(sql(), QStringLiteral("PRAGMA synchronous=FULL"));
}

void Database::setWriteWait(std::chrono::milliseconds wait) {
    m_writeWait = wait;
    if (m_dialect->isSqlite())
        exec(sql(), QStringLiteral("PRAGMA busy_timeout = %1")
                        .arg(std::min<qint64>(kBusyTimeoutMs, wait.count())));
    else
        applyLockWait();
}

void Database::applyLockWait() {
    exec(sql(),
         QStringLiteral("SET lock_timeout = %1").arg(std::max<qint64>(1, m_writeWait.count())));
}

void Database::beginWrite() {
    QElapsedTimer waited;
    waited.start();
    std::chrono::milliseconds pause{10};
    for (;;) {
        QSqlQuery q(sql());
        if (q.exec(m_dialect->beginWrite()))
            return;
        const QSqlError error = q.lastError();
        if (!m_dialect->isSqlite() || !StoreCheck::isBusy(error))
            throw DataError(QStringLiteral("Não foi possível começar a gravação no banco de "
                                           "dados. Tente de novo; se o erro continuar, anote o "
                                           "detalhe e chame o suporte."),
                            error.text());
        // SQLite waited for the other writers and gave up: after a pause of
        // its own (spread at random, so the waiting terminals do not all
        // come back at once), this terminal asks again.
        const auto jitter = std::chrono::milliseconds(QRandomGenerator::global()->bounded(
            qint64(pause.count() / 2), qint64(pause.count() + 1)));
        if (std::chrono::milliseconds(waited.elapsed()) + jitter >= m_writeWait)
            throw DataError(QStringLiteral("O banco de dados está ocupado: outro terminal está "
                                           "gravando há mais de %1 segundos. Tente de novo em "
                                           "alguns instantes; se continuar, feche e abra o "
                                           "Velkora nos outros terminais.")
                                .arg(std::chrono::duration_cast<std::chrono::seconds>(
                                         std::chrono::milliseconds(waited.elapsed()))
                                         .count()),
                            error.text());
        QThread::msleep(jitter.count());
        pause = std::min(pause * 2, std::chrono::milliseconds(500));
    }
}

void Database::writeTransaction(const std::function<void()>& work) {
    int& depth = transactionDepth()[m_name];
    if (depth > 0) {
        try {
            work();
        } catch (...) {
            m_innerWorkFailed = true;
            throw;
        }
        return;
    }
    beginWrite();
    ++depth;
    m_innerWorkFailed = false;
    try {
        work();
        if (m_innerWorkFailed)
            throw DataError(QStringLiteral("A gravação foi desfeita: uma parte dela falhou."));
        --depth;
        exec(sql(), QStringLiteral("COMMIT"));
    } catch (...) {
        depth = 0;
        QSqlQuery rollback(sql());
        rollback.exec(QStringLiteral("ROLLBACK"));
        try {
            emit m_transactionEvents->rolledBack();
        } catch (...) {
            // the transaction's own failure is the one reported
        }
        throw;
    }
}

bool Database::isInWriteTransaction() const {
    return transactionDepth().value(m_name) > 0;
}

int Database::schemaVersion() const {
    QSqlQuery q(sql());
    if (!q.exec(QStringLiteral("SELECT version FROM velkora_schema")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

void Database::ensureSchema(int checked) {
    // A database of this version needs nothing, so opening it waits for no
    // other terminal's write.
    if (checked != Schema::version)
        writeTransaction([this] {
            exec(sql(),
                 QStringLiteral(
                     "CREATE TABLE IF NOT EXISTS velkora_schema (version INTEGER NOT NULL)"));
            // Read again inside the transaction: another terminal may have
            // created the tables since the opening checks.
            const int found = schemaVersion();
            if (found > Schema::version)
                throw StoreCheck::newerSchema(m_config, found);
            if (found == 0) {
                for (const TableDef& t : Schema::tables()) {
                    if (t.perConnection)
                        continue;
                    exec(sql(), m_dialect->createTable(t));
                    for (const QString& index : m_dialect->createIndexes(t))
                        exec(sql(), index);
                }
                exec(sql(), QStringLiteral("INSERT INTO velkora_schema (version) VALUES (%1)")
                                .arg(Schema::version));
            }
            // Later versions migrate here, one step at a time, from `found` upward.
            SchemaUpgrade::run(sql(), *m_dialect, found);
        });
    // Scratch tables live with the connection.
    for (const TableDef& t : Schema::tables())
        if (t.perConnection)
            exec(sql(), m_dialect->createTable(t));
}

} // namespace velkora::data
