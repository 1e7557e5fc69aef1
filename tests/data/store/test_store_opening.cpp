// Opening a database under a bad configuration: what is created, what is
// refused, and that a refused database is left exactly as it was found.
#include "../test_server.h"

#include "base/app_paths.h"
#include "data/data_error.h"
#include "data/database.h"
#include "data/schema.h"
#include "data/store_check.h"
#include "support/test_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <memory>

using namespace velkora;
using namespace velkora::data;
using velkora::testing::writeFile;

namespace {

// Every file of a folder with a hash of its bytes: a refused database must
// leave it as it was, journal files included.
QMap<QString, QByteArray> folderState(const QString& dir) {
    QMap<QString, QByteArray> state;
    for (const QFileInfo& info : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile f(info.filePath());
        if (f.open(QIODevice::ReadOnly))
            state.insert(info.fileName(),
                         QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    return state;
}

// Runs statements on a plain SQLite connection, as another program would.
void rawSqlite(const QString& path, const QStringList& statements) {
    const QString name = QStringLiteral("raw");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& sql : statements)
            QVERIFY2(q.exec(sql), qPrintable(sql));
    }
    QSqlDatabase::removeDatabase(name);
}

QVariant rawValue(const QString& path, const QString& sql) {
    const QString name = QStringLiteral("raw-read");
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0);
        }
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

} // namespace

class TestStoreOpening : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString& relative) const { return m_dir->filePath(relative); }
    QString defaultDatabase() const { return path(QStringLiteral("DADOS/velkora.db")); }

    void useAliases(const QByteArray& ini) {
        const QString file = path(QStringLiteral("aliases.ini"));
        writeFile(file, ini);
        qputenv("VELKORA_ALIASES", QFile::encodeName(file));
    }

    AliasConfig sqlite(const QString& file) const {
        AliasConfig c;
        c.sqlitePath = file;
        return c;
    }

    // A database of this program with some orders and their lines, closed.
    void makeDatabase(const QString& file, int orders) {
        Database db(sqlite(file), QStringLiteral("maker"));
        QSqlQuery q(db.sql());
        QVERIFY(q.exec(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO pedidos (codigo, mesa, nome, tipo, fechado, total) SELECT i, "
                "printf('%03d', i % 60 + 1), 'CLIENTE ' || i, 'BALCAO', 'SIM', i * 1.5 FROM n")
                .arg(orders)));
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO prodpedidos (codigo, codproduto, nomeproduto, valor, quantidade, "
            "valortotal) SELECT codigo, 1, 'PIZZA CALABRESA', 30, 1, 30 FROM pedidos")));
    }

    // Overwrites 4 KiB in the middle of the file.
    static void damage(const QString& file) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.size() > 64 * 1024);
        QVERIFY(f.seek(f.size() / 2 - 2048));
        QByteArray noise(4096, Qt::Uninitialized);
        quint32 x = 12345;
        for (char& c : noise) {
            x = x * 1103515245u + 12345u;
            c = char(x >> 24);
        }
        QCOMPARE(f.write(noise), noise.size());
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        AppPaths::setProgramDir(m_dir->path());
        qputenv("VELKORA_ALIASES", QFile::encodeName(path(QStringLiteral("none.ini"))));
    }
    void cleanup() {
        m_dir.reset();
        AppPaths::resetProgramDir();
    }

    void missingDatabase_data();
    void missingDatabase();
    void databaseOfAnotherKind_data();
    void databaseOfAnotherKind();
    void databasesThatAreUsed_data();
    void databasesThatAreUsed();
    void damagedPagesAreFoundAndKept();
    void killedFirstStartStartsAgain_data();
    void killedFirstStartStartsAgain();
    void silentServerTimesOut();
    void serverDatabaseOfAnotherKind();
};

void TestStoreOpening::missingDatabase_data() {
    QTest::addColumn<QByteArray>("aliases"); // empty: no configuration at all
    QTest::addColumn<QString>("file");       // the database the alias names
    QTest::addColumn<bool>("created");

    QTest::newRow("first start in DADOS beside the programs")
        << QByteArray() << "DADOS/velkora.db" << true;
    QTest::newRow("alias naming DADOS beside the programs")
        << QByteArray("[Velkora]\ndriver=sqlite\npath=./DADOS/../DADOS/velkora.db\n")
        << "DADOS/velkora.db" << true;
    QTest::newRow("alias elsewhere, folder missing")
        << QByteArray("[Velkora]\npath=loja/DADOS/velkora.db\n") << "loja/DADOS/velkora.db"
        << false;
    QTest::newRow("alias elsewhere, file missing")
        << QByteArray("[Velkora]\npath=loja/velkora.db\n") << "loja/velkora.db" << false;
    QTest::newRow("alias elsewhere that asks for a new database")
        << QByteArray("[Velkora]\npath=loja/DADOS/velkora.db\ncreate=yes\n")
        << "loja/DADOS/velkora.db" << true;
    QTest::newRow("create=no is no")
        << QByteArray("[Velkora]\npath=loja/velkora.db\ncreate=no\n") << "loja/velkora.db" << false;
}

void TestStoreOpening::missingDatabase() {
    QFETCH(QByteArray, aliases);
    QFETCH(QString, file);
    QFETCH(bool, created);
    if (!aliases.isNull())
        useAliases(aliases);
    if (file == QLatin1String("loja/velkora.db"))
        QVERIFY(QDir().mkpath(path(QStringLiteral("loja"))));

    const AliasConfig config = AliasConfig::resolve();
    QCOMPARE(config.sqlitePath, path(file));
    if (created) {
        Database db(config, QStringLiteral("test"), Database::Pages::Check);
        QCOMPARE(db.schemaVersion(), Schema::version);
        QVERIFY(QFileInfo::exists(path(file)));
        return;
    }
    try {
        Database db(config, QStringLiteral("test"), Database::Pages::Check);
        QFAIL("a database was created where none was expected");
    } catch (const DataError& e) {
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(path(file))),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("aliases.ini")), qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("não foi encontrado")));
    }
    QVERIFY(!QFileInfo::exists(path(file)));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("loja/DADOS"))));
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("test")));
}

void TestStoreOpening::databaseOfAnotherKind_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("another program's database") << "foreign"
                                                << "não é um banco de dados do Velkora";
    QTest::newRow("another program's database, with our table names")
        << "foreign with pedidos"
        << "não é um banco de dados do Velkora";
    QTest::newRow("a text file") << "text"
                                 << "não é um banco de dados do Velkora";
    QTest::newRow("a newer schema") << "newer"
                                    << "versão mais nova";
    QTest::newRow("damaged pages") << "damaged"
                                   << "O banco de dados está danificado. Restaure o último "
                                      "Back-up (Ferramentas ▸ Backup).";
}

void TestStoreOpening::databaseOfAnotherKind() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString file = defaultDatabase();
    if (kind.startsWith(QLatin1String("foreign"))) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        const QString table = kind.endsWith(QLatin1String("pedidos")) ? QStringLiteral("pedidos")
                                                                      : QStringLiteral("estoque");
        rawSqlite(file, {QStringLiteral("CREATE TABLE %1 (id INTEGER, nome TEXT)").arg(table),
                         QStringLiteral("INSERT INTO %1 VALUES (1, 'A')").arg(table)});
    } else if (kind == QLatin1String("text")) {
        writeFile(file, QByteArray("[EMPRESA]\nNOME=PIZZARIA\n").repeated(200));
    } else {
        makeDatabase(file, 20000);
        // A rollback journal, so a switch to write-ahead logging would show.
        rawSqlite(file, {QStringLiteral("PRAGMA journal_mode=DELETE")});
        if (kind == QLatin1String("newer"))
            rawSqlite(file, {QStringLiteral("UPDATE velkora_schema SET version = %1")
                                 .arg(Schema::version + 1)});
        else
            damage(file);
    }
    const auto before = folderState(QFileInfo(file).absolutePath());
    const QString journalBefore = rawValue(file, QStringLiteral("PRAGMA journal_mode")).toString();

    try {
        Database db(sqlite(file), QStringLiteral("test"), Database::Pages::Check);
        QFAIL("the database was used");
    } catch (const DataError& e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        // The engine's own words are only the detail.
        for (const char* english : {"database", "malformed", "file is not", "locked"})
            QVERIFY2(!e.message().contains(QLatin1String(english)), qPrintable(e.message()));
        if (kind == QLatin1String("damaged"))
            QVERIFY(!e.detail().isEmpty());
    }
    QCOMPARE(folderState(QFileInfo(file).absolutePath()), before);
    QCOMPARE(rawValue(file, QStringLiteral("PRAGMA journal_mode")).toString(), journalBefore);
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("test")));
}

void TestStoreOpening::databasesThatAreUsed_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("an empty file") << "empty file";
    QTest::newRow("an SQLite database without tables") << "no tables";
    QTest::newRow("this program's database") << "ours";
}

void TestStoreOpening::databasesThatAreUsed() {
    QFETCH(QString, kind);
    const QString file = defaultDatabase();
    if (kind == QLatin1String("empty file")) {
        writeFile(file, QByteArray());
    } else if (kind == QLatin1String("no tables")) {
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        rawSqlite(file, {QStringLiteral("PRAGMA user_version = 7")});
    } else {
        makeDatabase(file, 10);
    }
    {
        // Only this program's connection checks pages; both use the database.
        for (const auto pages : {Database::Pages::Check, Database::Pages::Trust}) {
            Database db(sqlite(file), QStringLiteral("test"), pages);
            QCOMPARE(db.schemaVersion(), Schema::version);
            QSqlQuery q(db.sql());
            QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM pedidos")) && q.next());
            QCOMPARE(q.value(0).toInt(), kind == QLatin1String("ours") ? 10 : 0);
        }
    }
    QCOMPARE(StoreCheck::damageIn(file), std::optional<QString>());
}

void TestStoreOpening::damagedPagesAreFoundAndKept() {
    const QString file = defaultDatabase();
    makeDatabase(file, 20000);
    damage(file);
    // Reading a database in write-ahead-log mode makes its (empty) journal
    // files; the database itself must stay as it is.
    const auto databaseBytes = [&] {
        return folderState(QFileInfo(file).absolutePath()).value(QStringLiteral("velkora.db"));
    };
    const QByteArray before = databaseBytes();
    // The check a restored archive gets, on a connection that changes nothing.
    const std::optional<QString> problems = StoreCheck::damageIn(file);
    QVERIFY(problems.has_value());
    QVERIFY(!problems->isEmpty());
    QCOMPARE(databaseBytes(), before);
    // The program's own connection refuses it; the damage stays for a
    // specialist to look at, and nothing is taken.
    QVERIFY_THROWS_EXCEPTION(DataError, Database::openMain(sqlite(file)));
    QVERIFY(!Database::hasMain());
    QCOMPARE(databaseBytes(), before);
}

void TestStoreOpening::killedFirstStartStartsAgain_data() {
    QTest::addColumn<int>("delayMs");
    for (int delay : {0, 10, 25, 40, 55, 70, 90, 120, 160, 250})
        QTest::addRow("killed after %d ms", delay) << delay;
}

void TestStoreOpening::killedFirstStartStartsAgain() {
    QFETCH(int, delayMs);
    const QString file = defaultDatabase();
    QProcess worker;
    worker.start(QStringLiteral(STORE_WORKER), {QStringLiteral("open"), file});
    QVERIFY(worker.waitForStarted());
    // Time passes on purpose: each row kills the first start at another
    // moment of creating the database, with nothing to wait for but the clock.
    QThread::msleep(delayMs);
    worker.kill(); // SIGKILL
    QVERIFY(worker.waitForFinished());

    Database db(sqlite(file), QStringLiteral("test"), Database::Pages::Check);
    QCOMPARE(db.schemaVersion(), Schema::version);
    for (const TableDef& t : Schema::tables())
        QVERIFY2(QSqlQuery(db.sql()).exec(QStringLiteral("SELECT count(*) FROM %1").arg(t.sqlName)),
                 qPrintable(t.name));
}

void TestStoreOpening::silentServerTimesOut() {
    // Takes connections and never says a word.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    AliasConfig c;
    c.driver = AliasConfig::Driver::Postgres;
    c.host = QStringLiteral("127.0.0.1");
    c.port = silent.serverPort();
    c.database = QStringLiteral("velkora");
    c.connectTimeoutSeconds = 2;
    QElapsedTimer waited;
    waited.start();
    try {
        Database db(c, QStringLiteral("test"));
        QFAIL("connected to a server that never answers");
    } catch (const DataError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("servidor de banco de dados 127.0.0.1")),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(QString::number(c.port)), qPrintable(e.message()));
        QVERIFY(!e.detail().isEmpty());
    }
    // Well before anyone would take the program for hung.
    QVERIFY2(waited.elapsed() < 20000, qPrintable(QString::number(waited.elapsed())));
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("test")));
}

void TestStoreOpening::serverDatabaseOfAnotherKind() {
    const std::optional<AliasConfig> server = test::serverConfig();
    if (!server)
        QSKIP("VELKORA_TEST_PG names no PostgreSQL server");
    QCOMPARE(test::emptyServer(), QString());
    // A statement on a connection of its own, as another program would run
    // it: nullopt when it fails, else its first value (if any).
    const auto onServer = [&](const QString& sql) {
        std::optional<QVariant> result;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("raw"));
            db.setHostName(server->host);
            db.setPort(server->port);
            db.setDatabaseName(server->database);
            db.setUserName(server->user);
            QSqlQuery q(db);
            if (db.open() && q.exec(sql))
                result = q.next() ? q.value(0) : QVariant();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        return result;
    };
    const auto tableCount = [&] {
        return onServer(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE "
                                       "table_schema = 'public'"))
            .value_or(-1)
            .toInt();
    };
    const auto runOnServer = [&](const QString& sql) { QVERIFY(onServer(sql)); };

    // Another program's tables: refused, nothing added.
    runOnServer(QStringLiteral("CREATE TABLE estoque (id integer, nome text)"));
    QCOMPARE(tableCount(), 1);
    QVERIFY_THROWS_EXCEPTION(DataError, Database(*server, QStringLiteral("test")));
    QCOMPARE(tableCount(), 1);

    // An empty database is a first start; a newer schema is refused unchanged.
    QCOMPARE(test::emptyServer(), QString());
    { Database db(*server, QStringLiteral("test")); }
    const int ours = tableCount();
    QVERIFY(ours >= int(Schema::tables().size()) - 1); // the scratch table is per connection
    runOnServer(QStringLiteral("UPDATE velkora_schema SET version = %1").arg(Schema::version + 1));
    try {
        Database db(*server, QStringLiteral("test"));
        QFAIL("a newer schema was used");
    } catch (const DataError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("versão mais nova")), qPrintable(e.message()));
    }
    QCOMPARE(tableCount(), ours);
    QCOMPARE(test::emptyServer(), QString());
}

QTEST_GUILESS_MAIN(TestStoreOpening)
#include "test_store_opening.moc"
