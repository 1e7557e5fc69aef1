/*
 * Exercises the store on an SQLite file in a fresh temporary program folder per test: first-start
 * schema creation, journal settings, reopening and refusing a newer schema, table-name lookup, the
 * code rule, rollback and per-connection scratch rows. It also covers alias resolution and several
 * processes allocating codes at once. init() points the program folder at the temporary one and
 * the alias file at a name never written, so each test starts with no configuration and an empty
 * database, and cleanup() drops the connection before the folder. The multi-process test drives
 * the store_worker program and reads back the codes it prints.
 */
#include "base/app_paths.h"
#include "data/code_allocator.h"
#include "data/data_error.h"
#include "data/database.h"
#include "data/dialect.h"
#include "support/test_database.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace velkora;
using namespace velkora::data;

class TestStore : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Rebuilt in every init(), so rows written by one test never reach the next.
    std::unique_ptr<Database> m_db;

    // The file lives under AppPaths::dataDir(), which follows the program folder set in init();
    // every connection opened here, including the second one in
    // scratchRowsStayWithTheirConnection, points at this same file.
    AliasConfig config() const {
        AliasConfig c;
        c.sqlitePath = AppPaths::dataDir() + QStringLiteral("/velkora.db");
        return c;
    }
    QVariant scalar(const QString& sql) { return testing::scalar(*m_db, sql); }
    void insertCodes(const QList<int>& codes) {
        for (int c : codes)
            QVERIFY(
                QSqlQuery(m_db->sql())
                    .exec(QStringLiteral("INSERT INTO produtos (codigo, produto) VALUES (%1, 'X')")
                              .arg(c)));
    }
    // Asks the allocator for the next produtos code without inserting anything, so codeRule can
    // check the rule against rows inserted by hand.
    double nextProductCode() {
        return CodeAllocator::next(*m_db, Schema::table(QStringLiteral("Produtos.DB")));
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        AppPaths::setProgramDir(m_dir->path());
        // none.ini is never created, so AliasConfig::resolve() sees no configuration;
        // aliasConfiguration overrides this variable, and the next init() sets it back.
        qputenv("VELKORA_ALIASES", QFile::encodeName(m_dir->filePath(QStringLiteral("none.ini"))));
        m_db = std::make_unique<Database>(config(), QStringLiteral("test"));
    }
    void cleanup() {
        m_db.reset();
        m_dir.reset();
        AppPaths::resetProgramDir();
    }

    // Every table of the schema must answer SELECT *, and each declared field must appear among
    // the result's columns; the five named indexes must each exist exactly once in sqlite_master.
    void firstStartCreatesTheDatabase() {
        QVERIFY(QFile::exists(AppPaths::dataDir() + QStringLiteral("/velkora.db")));
        QCOMPARE(m_db->schemaVersion(), Schema::version);
        for (const TableDef& t : Schema::tables()) {
            QSqlQuery q(m_db->sql());
            QVERIFY2(q.exec(QStringLiteral("SELECT * FROM %1").arg(t.sqlName)), qPrintable(t.name));
            for (const FieldDef& f : t.fields)
                QVERIFY2(q.record().indexOf(f.column()) >= 0,
                         qPrintable(t.name + QLatin1Char('.') + f.name));
        }
        const QStringList indexes = {
            QStringLiteral("pedidos_mesakey"), QStringLiteral("pedidos_pk"),
            QStringLiteral("prodpedidos_codigokey"), QStringLiteral("clientes_fonekey"),
            QStringLiteral("funcionarios_apelidokey")};
        for (const QString& i : indexes)
            QCOMPARE(
                scalar(QStringLiteral(
                           "SELECT count(*) FROM sqlite_master WHERE type='index' AND name='%1'")
                           .arg(i))
                    .toInt(),
                1);
    }

    void crashSafeSettings() {
        QCOMPARE(scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
    }

    // A row written, then the connection closed and reopened, must still be there; after that the
    // stored version is raised to 99, above Schema::version, so the next open must throw.
    void reopeningKeepsRowsAndNewerSchemaIsRefused() {
        QVERIFY(
            QSqlQuery(m_db->sql())
                .exec(QStringLiteral("INSERT INTO grupos (codigo, grupo) VALUES (1, 'PIZZAS')")));
        m_db.reset();
        m_db = std::make_unique<Database>(config(), QStringLiteral("test"));
        QCOMPARE(scalar(QStringLiteral("SELECT grupo FROM grupos")).toString(),
                 QStringLiteral("PIZZAS"));

        QVERIFY(
            QSqlQuery(m_db->sql()).exec(QStringLiteral("UPDATE velkora_schema SET version = 99")));
        m_db.reset();
        QVERIFY_THROWS_EXCEPTION(DataError, Database(config(), QStringLiteral("test")));
        // A refused open must not leave its named connection registered, or a later open under
        // "test" would clash with it.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("test")));
    }

    // Schema::find ignores case and the ".db" extension in any case; a name outside the schema
    // gives null from find and a DataError from table().
    void tableNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::newRow("lower with extension") << "pedidos.db"
                                              << "pedidos";
        QTest::newRow("upper in SQL text") << "PEDIDOS"
                                           << "pedidos";
        QTest::newRow("mixed extension") << "Produtos.DB"
                                         << "produtos";
        QTest::newRow("mixed name") << "ProdCompostos.db"
                                    << "prodcompostos";
        QTest::newRow("users") << "USUARIOS.DB"
                               << "usuarios";
        QTest::newRow("scratch") << "Temp.db"
                                 << "temp";
        QTest::newRow("printer") << "tbPortaImpressora.DB"
                                 << "tbportaimpressora";
        QTest::newRow("unknown") << "estoque.db"
                                 << "";
    }
    void tableNames() {
        QFETCH(QString, name);
        QFETCH(QString, table);
        const TableDef* def = Schema::find(name);
        QCOMPARE(def ? def->name : QString(), table);
        if (table.isEmpty())
            QVERIFY_THROWS_EXCEPTION(DataError, Schema::table(name));
    }

    // Worked cases of the code rule: with 1 to 10 present the next code is 11; deleting 10 makes
    // 10 the next again; deleting 5 leaves that gap and still gives 11; 1, 2, 5 gives 4, while 1,
    // 2, 4, 5 gives 6.
    void codeRule_data() {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QList<int>>("deleted");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty table") << QList<int>{} << QList<int>{} << 1;
        QTest::newRow("1 to 10") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << QList<int>{} << 11;
        QTest::newRow("highest deleted is given again")
            << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << QList<int>{10} << 10;
        QTest::newRow("gap lower down stays")
            << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << QList<int>{5} << 11;
        QTest::newRow("1, 2, 5 gives 4") << QList<int>{1, 2, 5} << QList<int>{} << 4;
        QTest::newRow("1, 2, 4, 5 gives 6") << QList<int>{1, 2, 4, 5} << QList<int>{} << 6;
    }
    void codeRule() {
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, deleted);
        QFETCH(int, expected);
        insertCodes(rows);
        for (int c : deleted)
            QVERIFY(QSqlQuery(m_db->sql())
                        .exec(QStringLiteral("DELETE FROM produtos WHERE codigo = %1").arg(c)));
        QCOMPARE(nextProductCode(), double(expected));
    }

    // With only 32766 present the allocator gives 2, not 32767; once all codes from 1 to 32767 are
    // taken, there is no code left and next() throws.
    void customerCodesStopAtTheSmallIntegerLimit() {
        const TableDef& clientes = Schema::table(QStringLiteral("Clientes.DB"));
        QSqlQuery q(m_db->sql());
        QVERIFY(q.exec(QStringLiteral("INSERT INTO clientes (codigo) VALUES (32766)")));
        QCOMPARE(CodeAllocator::next(*m_db, clientes), 2.0);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO clientes (codigo) VALUES (32767)")));
        QVERIFY(q.exec(QStringLiteral("DELETE FROM clientes")));
        // A full table of 32767 customers has no next code.
        QVERIFY(q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                      "FROM n WHERE i < 32767) INSERT INTO clientes (codigo) "
                                      "SELECT i FROM n")));
        QVERIFY_THROWS_EXCEPTION(DataError, CodeAllocator::next(*m_db, clientes));
    }

    void duplicateCodeIsRefusedByTheStore() {
        insertCodes({1});
        QSqlQuery q(m_db->sql());
        QVERIFY(!q.exec(QStringLiteral("INSERT INTO produtos (codigo) VALUES (1)")));
        QVERIFY(m_db->dialect().isUniqueViolation(q.lastError()));
    }

    // The callback inserts its row and then throws; a count of 0 afterwards shows that
    // insertWithNewCode undoes the insert when its callback fails.
    void failedTransactionLeavesNothing() {
        const TableDef& grupos = Schema::table(QStringLiteral("grupos.db"));
        QVERIFY_THROWS_EXCEPTION(
            DataError, CodeAllocator::insertWithNewCode(*m_db, grupos, [&](double c) {
                QSqlQuery(m_db->sql())
                    .exec(QStringLiteral("INSERT INTO grupos (codigo) VALUES (%1)").arg(c));
                throw DataError(QStringLiteral("falhou"));
            }));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM grupos")).toInt(), 0);
    }

    // The row written to sabores_temp through m_db is seen by m_db, with the text '0.33' read back
    // unchanged, but the second connection on the same file counts none.
    void scratchRowsStayWithTheirConnection() {
        Database other(config(), QStringLiteral("other"));
        QVERIFY(QSqlQuery(m_db->sql())
                    .exec(QStringLiteral(
                        "INSERT INTO sabores_temp (codproduto, quantidade) VALUES (7, '0.33')")));
        QCOMPARE(scalar(QStringLiteral("SELECT quantidade FROM sabores_temp")).toString(),
                 QStringLiteral("0.33"));
        QSqlQuery q(other.sql());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM sabores_temp")) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

    void aliasConfiguration() {
        // No configuration: DADOS beside the program.
        AliasConfig plain = AliasConfig::resolve();
        QCOMPARE(plain.driver, AliasConfig::Driver::Sqlite);
        QCOMPARE(plain.sqlitePath, m_dir->path() + QStringLiteral("/DADOS/velkora.db"));
        QCOMPARE(plain.dataDirectory(), m_dir->path() + QStringLiteral("/DADOS"));

        const QString ini = m_dir->filePath(QStringLiteral("aliases.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[VELKORA]\ndriver=sqlite\npath=loja/base.db\n\n[Servidor]\ndriver=postgres\n"
                "host=10.0.0.5\nport=6543\ndatabase=pizzaria\nuser=caixa\n");
        f.close();
        qputenv("VELKORA_ALIASES", QFile::encodeName(ini));
        const AliasConfig lite = AliasConfig::resolve();
        // A relative path in the [VELKORA] section is taken from the program folder, and the data
        // directory is that file's folder.
        QCOMPARE(lite.sqlitePath, m_dir->path() + QStringLiteral("/loja/base.db"));
        QCOMPARE(lite.dataDirectory(), m_dir->path() + QStringLiteral("/loja"));
        // "servidor" finds the [Servidor] section, so section names are matched without regard to
        // case; a PostgreSQL alias still keeps its data directory in DADOS beside the program.
        const AliasConfig server = AliasConfig::resolve(QStringLiteral("servidor"));
        QCOMPARE(server.driver, AliasConfig::Driver::Postgres);
        QCOMPARE(server.host, QStringLiteral("10.0.0.5"));
        QCOMPARE(server.port, 6543);
        QCOMPARE(server.database, QStringLiteral("pizzaria"));
        QCOMPARE(server.user, QStringLiteral("caixa"));
        QCOMPARE(server.dataDirectory(), m_dir->path() + QStringLiteral("/DADOS"));
    }

    // Three store_worker processes each insert 40 orders into the same file at once, and the
    // test's own connection is closed first. Since every code printed is 1 or more, 120 distinct
    // codes whose maximum is 120 means that codes 1 to 120 were all handed out, each exactly once.
    void twoProcessesNeverShareACode() {
        constexpr int perWorker = 40;
        const QString path = config().sqlitePath;
        m_db.reset();
        QList<std::shared_ptr<QProcess>> workers;
        for (int i = 0; i < 3; ++i) {
            auto p = std::make_shared<QProcess>();
            p->start(QStringLiteral(STORE_WORKER),
                     {QStringLiteral("insert"), path, QString::number(perWorker)});
            workers.append(p);
        }
        QSet<int> codes;
        for (const auto& p : workers) {
            // Waits up to two minutes per worker; a non-zero exit puts the worker's standard error
            // in the failure message.
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            const QList<QByteArray> lines = p->readAllStandardOutput().split('\n');
            for (const QByteArray& l : lines)
                if (!l.isEmpty())
                    codes.insert(l.toInt());
        }
        QCOMPARE(codes.size(), 3 * perWorker);
        QCOMPARE(*std::max_element(codes.begin(), codes.end()), 3 * perWorker);
        // Reopens the store and checks that the table itself holds the 120 distinct codes the
        // workers printed.
        m_db = std::make_unique<Database>(config(), QStringLiteral("test"));
        QCOMPARE(scalar(QStringLiteral("SELECT count(DISTINCT codigo) FROM pedidos")).toInt(),
                 3 * perWorker);
    }
};

QTEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"
