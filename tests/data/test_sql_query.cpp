/*
 * Tests SqlQuery in two layers. SqlQuery::translate turns the program's query text into SQL with
 * quoted lower-case table names and ? placeholders, plus the parameter names in order. The live
 * tests run against a fresh database for each test function: a SQLite file in a new temporary
 * directory, or, when built with VELKORA_DATASET_ON_POSTGRES, the test server with its public
 * schema emptied first. addUser seeds USUARIOS through parameters, and the other tests read,
 * filter and change those rows.
 */
#include "data/data_error.h"
#include "data/database.h"
#include "data/dataset.h"
#include "data/sql_query.h"
#include "test_server.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace velkora::data;

// Queries with named parameters, on a real SQLite file.
class TestSqlQuery : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir, so on destruction the database goes before the directory that holds
    // its file; cleanup keeps that same order explicitly.
    std::unique_ptr<Database> m_db;

    // Each placeholder gets exactly one value. :id is set by position, and the others by names
    // that differ from the SQL in case or carry a leading colon, so this helper only works if
    // names match regardless of case and colon. The id is also the day of DT_INC, so it must lie
    // in 1..31. exec returns the affected row count, expected to be 1.
    void addUser(int id, const QString& login, const QString& senha, const QString& status) {
        SqlQuery q(*m_db);
        q.setSql(QStringLiteral("INSERT INTO USUARIOS (ID, LOGIN, SENHA, STATUS, DT_INC) "
                                "VALUES (:id, :Login, :SENHA, :status, :dt)"));
        q.setParam(0, id); // by position, in order of appearance
        q.setParam(QStringLiteral("login"), login);
        q.setParam(QStringLiteral(":senha"), senha);
        q.setParam(QStringLiteral("STATUS"), status);
        // For id 3 this stores 2024-03-03, which namedParameters reads back as a date and as text.
        q.setParam(QStringLiteral("dt"), QDate(2024, 3, id));
        QCOMPARE(q.exec(), 1);
    }

private slots:
    // Each test function gets a new temporary directory. On PostgreSQL, the test skips without a
    // server and otherwise drops every table, so no rows survive from the previous test.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
#ifdef VELKORA_DATASET_ON_POSTGRES
        if (!test::serverConfig())
            QSKIP("VELKORA_TEST_PG names no PostgreSQL server");
        const QString error = test::emptyServer();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const AliasConfig c = *test::serverConfig();
#else
        AliasConfig c;
        // The file path is the only setting given here; because the directory is new, the file
        // starts empty.
        c.sqlitePath = m_dir->filePath(QStringLiteral("velkora.db"));
#endif
        m_db = std::make_unique<Database>(c, QStringLiteral("queries"));
    }
    // The database is released before the directory and its file are deleted.
    void cleanup() {
        m_db.reset();
        m_dir.reset();
    }

    // The expected translations follow these rules: table names after FROM, INTO, JOIN, UPDATE and
    // DELETE FROM are lower-cased and quoted, with any ".db"/".DB" suffix dropped. Literals,
    // quoted identifiers and comments are left as written. Parameters are listed as spelled, in
    // order, duplicates included.
    void translate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("params");
        QTest::newRow("login list") << "SELECT Login FROM USUARIOS"
                                    << "SELECT Login FROM \"usuarios\"" << QStringList{};
        QTest::newRow("phone") << "SELECT * FROM PEDIDOS WHERE TELEFONE = :VFONE"
                               << "SELECT * FROM \"pedidos\" WHERE TELEFONE = ?"
                               << QStringList{"VFONE"};
        QTest::newRow("login") << "select * from usuarios where login = :vNome and senha = :vSenha"
                               << "select * from \"usuarios\" where login = ? and senha = ?"
                               << QStringList{"vNome", "vSenha"};
        QTest::newRow("extension and list")
            << "select * from pedidos.db p, ProdPedidos.DB i where p.codigo = i.codigo"
            << "select * from \"pedidos\" p, \"prodpedidos\" i where p.codigo = i.codigo"
            << QStringList{};
        QTest::newRow("join") << "SELECT * FROM pedidos JOIN prodpedidos ON pedidos.codigo = "
                                 "prodpedidos.codigo"
                              << "SELECT * FROM \"pedidos\" JOIN \"prodpedidos\" ON "
                                 "pedidos.codigo = prodpedidos.codigo"
                              << QStringList{};
        // Temp becomes "sabores_temp", and since no alias follows, AS temp is added so qualifiers
        // like Temp.Valor still resolve.
        QTest::newRow("scratch table keeps its name")
            << "SELECT Temp.NomeProduto FROM Temp.db WHERE Temp.Valor > :v"
            << "SELECT Temp.NomeProduto FROM \"sabores_temp\" AS temp WHERE Temp.Valor > ?"
            << QStringList{"v"};
        // An explicit alias is kept, so no AS is added.
        QTest::newRow("scratch table with alias")
            << "DELETE FROM Temp t WHERE t.valor = 0"
            << "DELETE FROM \"sabores_temp\" t WHERE t.valor = 0" << QStringList{};
        QTest::newRow("update") << "UPDATE USUARIOS SET SENHA = :vSenha WHERE LOGIN = :vNome"
                                << "UPDATE \"usuarios\" SET SENHA = ? WHERE LOGIN = ?"
                                << QStringList{"vSenha", "vNome"};
        QTest::newRow("insert") << "INSERT INTO grupos (codigo, grupo) VALUES (:c, :g)"
                                << "INSERT INTO \"grupos\" (codigo, grupo) VALUES (?, ?)"
                                << QStringList{"c", "g"};
        // The doubled quote stays inside the literal, so :y and the FROM inside the strings are
        // not touched.
        QTest::newRow("literals untouched")
            << "SELECT 'FROM pedidos :x', \"from\" FROM pedidos WHERE nome = 'it''s :y'"
            << "SELECT 'FROM pedidos :x', \"from\" FROM \"pedidos\" WHERE nome = 'it''s :y'"
            << QStringList{};
        QTest::newRow("comments untouched")
            << "SELECT * FROM grupos -- FROM pedidos :x\nWHERE 1=1"
            << "SELECT * FROM \"grupos\" -- FROM pedidos :x\nWHERE 1=1" << QStringList{};
        // The :: of a cast is not read as a parameter marker.
        QTest::newRow("cast") << "SELECT codigo::text FROM pedidos WHERE nome = :a"
                              << "SELECT codigo::text FROM \"pedidos\" WHERE nome = ?"
                              << QStringList{"a"};
        QTest::newRow("sub-query")
            << "SELECT COUNT(*) FROM (SELECT * FROM PEDIDOS) x"
            << "SELECT COUNT(*) FROM (SELECT * FROM \"pedidos\") x" << QStringList{};
        QTest::newRow("same name twice")
            << "select * from clientes where fone = :f or celular = :F"
            << "select * from \"clientes\" where fone = ? or celular = ?" << QStringList{"f", "F"};
        // A table outside the known set is neither quoted nor lower-cased.
        QTest::newRow("unknown table") << "SELECT * FROM estoque"
                                       << "SELECT * FROM estoque" << QStringList{};
    }
    void translate() {
        QFETCH(QString, text);
        QFETCH(QString, sql);
        QFETCH(QStringList, params);
        const SqlQuery::Translation t = SqlQuery::translate(text);
        QCOMPARE(t.sql, sql);
        QCOMPARE(t.params, params);
    }

    // O'HARA checks that an apostrophe survives the round trip as a plain value.
    void namedParameters() {
        addUser(1, QStringLiteral("ANA"), QStringLiteral("h1"), QStringLiteral("S"));
        addUser(2, QStringLiteral("BETO"), QStringLiteral("h2"), QStringLiteral("N"));
        addUser(3, QStringLiteral("O'HARA"), QStringLiteral("h3"), QStringLiteral("S"));

        SqlQuery list(*m_db);
        list.setSql(QStringLiteral("SELECT Login FROM USUARIOS ORDER BY ID"));
        list.open();
        QCOMPARE(list.rowCount(), 3);
        QStringList logins;
        for (list.first(); !list.eof(); list.next())
            logins.append(list.asString(QStringLiteral("LOGIN")));
        QCOMPARE(logins, (QStringList{"ANA", "BETO", "O'HARA"}));
        // After the loop, prior lands on BETO rather than O'HARA: the test expects reaching eof to
        // leave the cursor on the last row.
        list.prior();
        QCOMPARE(list.asString(QStringLiteral("login")), QStringLiteral("BETO"));

        SqlQuery login(*m_db);
        login.setSql(
            QStringLiteral("SELECT * FROM usuarios WHERE LOGIN = :vNome AND SENHA = :vSenha"));
        QCOMPARE(login.paramNames(), (QStringList{"vNome", "vSenha"}));
        // Prepared once; each call of find below only sets new values and opens again.
        login.prepare();
        const auto find = [&](const QString& name, const QString& senha) {
            login.setParam(QStringLiteral("VNOME"), name);
            login.setParam(QStringLiteral("vsenha"), senha);
            login.open();
            return login.rowCount();
        };
        QCOMPARE(find(QStringLiteral("O'HARA"), QStringLiteral("h3")), 1);
        QCOMPARE(login.asInt(QStringLiteral("id")), 3);
        QCOMPARE(login.asDate(QStringLiteral("DT_INC")), QDate(2024, 3, 3));
        // A date column read as text comes out as dd/MM/yyyy.
        QCOMPARE(login.asString(QStringLiteral("Dt_Inc")), QStringLiteral("03/03/2024"));
        // addUser never sets NOME, so the column is null.
        QVERIFY(login.isNull(QStringLiteral("NOME")));
        // Typed text is a value, never SQL.
        QCOMPARE(find(QStringLiteral("ANA"), QStringLiteral("' OR '1'='1")), 0);
        // A null QString is passed as the password; the row count is 0 either way.
        QCOMPARE(find(QStringLiteral("' OR 1=1 --"), QString()), 0);
        QVERIFY(login.isEmpty() && login.eof());
        // On an empty result a known column yields an invalid QVariant, whereas an unknown column
        // throws (see PRECO in refusals).
        QCOMPARE(login.value(QStringLiteral("login")), QVariant());
        QCOMPARE(find(QStringLiteral("ana"), QStringLiteral("h1")), 0); // case-sensitive

        SqlQuery change(*m_db);
        change.setSql(QStringLiteral("UPDATE USUARIOS SET STATUS = :s WHERE STATUS = :old"));
        change.setParam(QStringLiteral("s"), QStringLiteral("N"));
        change.setParam(QStringLiteral("old"), QStringLiteral("S"));
        // ANA and O'HARA had status S, so 2 rows change.
        QCOMPARE(change.exec(), 2);
    }

    void refusals() {
        SqlQuery q(*m_db);
        q.setSql(QStringLiteral("SELECT * FROM USUARIOS WHERE LOGIN = :vNome"));
        // vSenha is not in this query, and index 1 is past its single parameter; both throw
        // instead of being ignored.
        QVERIFY_THROWS_EXCEPTION(DataError, q.setParam(QStringLiteral("vSenha"), 1));
        QVERIFY_THROWS_EXCEPTION(DataError, q.setParam(1, 1));
        QVERIFY_THROWS_EXCEPTION(DataError, q.open()); // vNome has no value
        q.setParam(QStringLiteral("vNome"), QStringLiteral("X"));
        q.open();
        QVERIFY_THROWS_EXCEPTION(DataError, q.value(QStringLiteral("PRECO")));

        SqlQuery bad(*m_db);
        bad.setSql(QStringLiteral("SELEC * FROM USUARIOS"));
        // A syntax error surfaces as DataError when the query is opened.
        QVERIFY_THROWS_EXCEPTION(DataError, bad.open());

        SqlQuery dup(*m_db);
        dup.setSql(QStringLiteral("INSERT INTO pedidos.db (Codigo) VALUES (:c)"));
        dup.setParam(0, 1);
        QCOMPARE(dup.exec(), 1);
        // The second exec reuses Codigo 1, so the unique key is hit and the more specific
        // DuplicateKeyError is thrown.
        QVERIFY_THROWS_EXCEPTION(DuplicateKeyError, dup.exec());
    }

    void datesAndTablesAsWritten() {
        // The table name is given with a mixed-case extension, as the program writes it.
        Dataset lines(QStringLiteral("prodpedidos.DB"), *m_db);
        lines.open();
        const auto add = [&](const QDate& d, const char* name, double qty) {
            lines.append();
            lines.setValue(QStringLiteral("Data"), d);
            lines.setValue(QStringLiteral("NomeProduto"), QString::fromLatin1(name));
            lines.setValue(QStringLiteral("Quantidade"), qty);
            lines.post();
        };
        add(QDate(2024, 2, 29), "PIZZA", 1);
        add(QDate(2024, 3, 1), "PIZZA", 0.5);
        add(QDate(2024, 3, 1), "PIZZA", 0.5);
        add(QDate(2024, 3, 1), "COCA", 2);
        add(QDate(2024, 3, 10), "COCA", 1);

        SqlQuery q(*m_db);
        // The lines are passed as a list and form one statement.
        q.setSql(QStringList{"select data, nomeproduto, sum(quantidade) as Quant",
                             "from prodpedidos", "where data>=:inicio and data<=:fim",
                             "group by data, nomeproduto order by data, nomeproduto"});
        // The range 1..9 March drops 29 Feb and 10 March. That leaves COCA 2 and PIZZA 0.5+0.5 = 1
        // on 1 March, ordered by product, so COCA comes first.
        q.setParam(QStringLiteral("inicio"), QDate(2024, 3, 1));
        q.setParam(QStringLiteral("fim"), QDate(2024, 3, 9));
        q.open();
        QCOMPARE(q.rowCount(), 2);
        QCOMPARE(q.asDate(QStringLiteral("DATA")), QDate(2024, 3, 1));
        QCOMPARE(q.asString(QStringLiteral("nomeproduto")), QStringLiteral("COCA"));
        q.next();
        QCOMPARE(q.asString(QStringLiteral("NomeProduto")), QStringLiteral("PIZZA"));
        QCOMPARE(q.asDouble(QStringLiteral("quant")), 1.0);
        // A sum of 1.0 read as text gives "1", without decimals.
        QCOMPARE(q.asString(QStringLiteral("Quant")), QStringLiteral("1"));
        q.next();
        QVERIFY(q.eof());

        // The scratch table under the name the program writes.
        SqlQuery temp(*m_db);
        temp.setSql(
            QStringLiteral("INSERT INTO Temp.db (NomeProduto, Quantidade) VALUES (:n, :q)"));
        temp.setParam(0, QStringLiteral("CALABRESA"));
        // The quantity is passed as text; the SELECT below reads it back as "0.33".
        temp.setParam(1, QStringLiteral("0.33"));
        QCOMPARE(temp.exec(), 1);
        // Setting new SQL on the same object expects the old positional values to go; :n is then
        // set by name as "N".
        temp.setSql(QStringLiteral("SELECT Temp.Quantidade FROM Temp WHERE Temp.NomeProduto = :n"));
        temp.setParam(QStringLiteral("N"), QStringLiteral("CALABRESA"));
        temp.open();
        QCOMPARE(temp.asString(QStringLiteral("Quantidade")), QStringLiteral("0.33"));
    }
};

// Runs the test without a GUI; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_GUILESS_MAIN(TestSqlQuery)
#include "test_sql_query.moc"
