#include "data/database.h"

#include "data/data_error.h"
#include "data/dialect.h"
#include "data/schema_upgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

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

void closeMainAtExit() { mainDatabase().reset(); }

// Depth of writeTransaction() per connection: nested calls join the outer one.
QHash<QString, int>& transactionDepth() {
    static QHash<QString, int> depth;
    return depth;
}

void exec(QSqlDatabase db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DataError(
            QStringLiteral("Erro no banco de dados: %1\n%2").arg(q.lastError().text(), sql));
}

} // namespace

Database::Database(const AliasConfig& config, const QString& connectionName)
    : m_config(config), m_name(connectionName),
      m_transactionEvents(std::make_unique<TransactionEvents>()) {
    const bool lite = config.driver == AliasConfig::Driver::Sqlite;
    m_dialect =
        std::make_unique<Dialect>(lite ? Dialect::Engine::Sqlite : Dialect::Engine::Postgres);

    QSqlDatabase db = QSqlDatabase::addDatabase(
        lite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), m_name);
    if (lite) {
        const QString dir = QFileInfo(config.sqlitePath).absolutePath();
        if (!QDir().mkpath(dir)) {
            QSqlDatabase::removeDatabase(m_name);
            throw DataError(QStringLiteral("Não foi possível criar a pasta de dados %1").arg(dir));
        }
        db.setDatabaseName(config.sqlitePath);
        // Wait for another connection's write instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
    } else {
        db.setHostName(config.host);
        db.setPort(config.port);
        db.setDatabaseName(config.database);
        db.setUserName(config.user);
        // No password here: libpq takes it from PGPASSWORD or the password file.
    }
    if (!db.open()) {
        const QString text = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DataError(QStringLiteral("Não foi possível abrir o banco de dados %1: %2")
                            .arg(lite ? config.sqlitePath : config.database, text));
    }
    try {
        configure();
        ensureSchema();
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw;
    }
}

Database::~Database() {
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
        mainDatabase() = std::make_unique<Database>(AliasConfig::resolve());
    return *mainDatabase();
}

bool Database::hasMain() {
    return mainDatabase() != nullptr;
}

Database& Database::openMain(const AliasConfig& config) {
    mainDatabase().reset();
    mainDatabase() = std::make_unique<Database>(config);
    return *mainDatabase();
}

void Database::closeMain() {
    mainDatabase().reset();
}

QSqlDatabase Database::sql() const {
    return QSqlDatabase::database(m_name, false);
}

void Database::configure() {
    if (!m_dialect->isSqlite())
        return;
    // Write-ahead log: readers (Back-Up's copy) never block the program and a
    // committed transaction is on disk before COMMIT returns.
    exec(sql(), QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(sql(), QStringLiteral("PRAGMA synchronous=FULL"));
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
    exec(sql(), m_dialect->beginWrite());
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

void Database::ensureSchema() {
    writeTransaction([this] {
        exec(sql(), QStringLiteral(
                        "CREATE TABLE IF NOT EXISTS velkora_schema (version INTEGER NOT NULL)"));
        const int found = schemaVersion();
        if (found > Schema::version)
            throw DataError(QStringLiteral("O banco de dados é de uma versão mais nova do programa "
                                           "(esquema %1, este programa conhece até %2).")
                                .arg(found)
                                .arg(Schema::version));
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
