/*
 * Tests NameOrderedRows, which lists register rows by a folded name key and pages through them.
 * Each page starts after a position taken from the last row of the page before. The tests run on
 * an SQLite file in a temporary directory, or, when VELKORA_DATASET_ON_POSTGRES is defined, on an
 * emptied PostgreSQL server, and they are skipped when no server is configured. The seeded
 * customers get codes 1, 2, … in list order, and each telephone equals its code.
 */
#include "../data/test_server.h"
#include "data/database.h"
#include "data/schema.h"
#include "registers/name_ordered_rows.h"
#include "registers/portuguese_order.h"
#include "support/test_database.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace velkora;
using registers::NameOrderedRows;

// The rows of a register in Portuguese order, read a page at a time, on a
// real SQLite file (and on the test PostgreSQL server in the _pg build).
class TestNameOrderedRows : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir. cleanup resets the database before the directory that holds its file.
    std::unique_ptr<data::Database> m_db;

    void addCustomers(const QStringList& names) {
        QSqlQuery q(m_db->sql());
        q.prepare(QStringLiteral("INSERT INTO clientes (codigo, nome, fone) VALUES (?, ?, ?)"));
        int code = 0;
        for (const QString& name : names) {
            ++code;
            q.addBindValue(code);
            // A null QString is stored as a typed SQL NULL, not as an empty string.
            q.addBindValue(name.isNull() ? QVariant(QMetaType(QMetaType::QString)) : name);
            q.addBindValue(QString::number(code));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
    }
    // The value columns are Nome then Fone, so values[0] of each row is the name.
    NameOrderedRows customers(NameOrderedRows::Match match) {
        return NameOrderedRows(*m_db, data::Schema::table(QStringLiteral("clientes")),
                               QStringLiteral("Nome"), QStringLiteral("Codigo"),
                               {QStringLiteral("Nome"), QStringLiteral("Fone")}, match);
    }
    // Every name that begins with prefix, walked a page of `pageSize` at a time.
    static QStringList walk(const NameOrderedRows& rows, const QString& prefix, int pageSize) {
        QStringList names;
        std::optional<NameOrderedRows::Position> after;
        // Each call passes the previous page's last position. A short page ends the walk. A page
        // that is exactly full leads to one more call, which returns nothing. The guard caps the
        // walk at 1000 pages.
        for (int guard = 0; guard < 1000; ++guard) {
            const QList<NameOrderedRows::Row> page = rows.page(prefix, after, pageSize);
            for (const NameOrderedRows::Row& r : page)
                names.append(r.values.value(0));
            if (page.size() < pageSize)
                break;
            after = page.last().position;
        }
        return names;
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
#ifdef VELKORA_DATASET_ON_POSTGRES
        // No server configured: the test is skipped rather than failed.
        if (!data::test::serverConfig())
            QSKIP("VELKORA_TEST_PG names no PostgreSQL server");
        const QString error = data::test::emptyServer();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const data::AliasConfig c = *data::test::serverConfig();
#else
        const data::AliasConfig c =
            testing::sqliteConfig(m_dir->filePath(QStringLiteral("velkora.db")));
#endif
        m_db = std::make_unique<data::Database>(c, QStringLiteral("name-order"));
    }
    void cleanup() {
        m_db.reset();
        m_dir.reset();
    }

    // The whole order, walked in pages of every size, so a page may end
    // between names equal but for accents and case: nothing is skipped or
    // listed twice.
    void pagesWalkTheWholeOrder_data() {
        QTest::addColumn<int>("pageSize");
        for (int size : {1, 2, 3, 100})
            QTest::addRow("pages of %d", size) << size;
    }
    void pagesWalkTheWholeOrder() {
        QFETCH(int, pageSize);
        addCustomers({QStringLiteral("ZECA"), QStringLiteral("ÁLVARO"), QStringLiteral("alvaro"),
                      QStringLiteral("ALVARO"), QStringLiteral("ÉDER"), QStringLiteral("EDNA"),
                      QStringLiteral("ÇAPÊ"), QString(), QStringLiteral("CARLOS"),
                      QStringLiteral("ALVARO")});
        const NameOrderedRows rows = customers(NameOrderedRows::Match::Folded);
        // The NULL name comes first. ALVARO (codes 4 and 10), alvaro and ÁLVARO share the key
        // ALVARO and are ordered by A, a, Á. ÇAPÊ folds to CAPE, before CARLOS, and ÉDER to EDER,
        // before EDNA. With pages of 1 or 2, a page boundary falls among those equal keys.
        QCOMPARE(
            walk(rows, QString(), pageSize),
            (QStringList{QString(), QStringLiteral("ALVARO"), QStringLiteral("ALVARO"),
                         QStringLiteral("alvaro"), QStringLiteral("ÁLVARO"), QStringLiteral("ÇAPÊ"),
                         QStringLiteral("CARLOS"), QStringLiteral("ÉDER"), QStringLiteral("EDNA"),
                         QStringLiteral("ZECA")}));
    }

    // A beginning matches regardless of case and accents for Folded, exactly
    // as typed for Exact.
    void beginnings_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("found");
        const QStringList joses{QStringLiteral("JOSÉ"), QStringLiteral("josé lima"),
                                QStringLiteral("JOSEFA")};
        // Folded matching drops case and accents, so JOSE, jose and JOSÉ find the same three
        // names. JOSUÉ (JOSU) and JORGE do not match.
        QTest::newRow("folded, capitals") << "JOSE" << false << joses;
        QTest::newRow("folded, small letters") << "jose" << false << joses;
        QTest::newRow("folded, accent typed") << "JOSÉ" << false << joses;
        QTest::newRow("folded, to the last letter")
            << "josefa" << false << QStringList{QStringLiteral("JOSEFA")};
        QTest::newRow("folded, nothing") << "JOSX" << false << QStringList{};
        QTest::newRow("exact, capitals and accent")
            << "JOSÉ" << true << QStringList{QStringLiteral("JOSÉ")};
        // Exact matching compares the raw text. JOSE misses JOSÉ because of its É, and Jos matches
        // nothing, because every name begins JOS or jos.
        QTest::newRow("exact, no accent")
            << "JOSE" << true << QStringList{QStringLiteral("JOSEFA")};
        QTest::newRow("exact, small letters")
            << "jos" << true << QStringList{QStringLiteral("josé lima")};
        QTest::newRow("exact, nothing") << "Jos" << true << QStringList{};
    }
    void beginnings() {
        QFETCH(QString, prefix);
        QFETCH(bool, exact);
        QFETCH(QStringList, found);
        addCustomers({QStringLiteral("JOSEFA"), QStringLiteral("JOSUÉ"), QStringLiteral("JOSÉ"),
                      QStringLiteral("josé lima"), QStringLiteral("JORGE")});
        const NameOrderedRows rows =
            customers(exact ? NameOrderedRows::Match::Exact : NameOrderedRows::Match::Folded);
        // Pages of 2 with three matches put a page boundary inside the result.
        QCOMPARE(walk(rows, prefix, 2), found);
    }

    // The order comes from an index made on the first listing, so the store
    // walks it instead of sorting the table for every page.
    void orderComesFromAnIndex() {
        addCustomers({QStringLiteral("B"), QStringLiteral("A")});
        const NameOrderedRows rows = customers(NameOrderedRows::Match::Folded);
        // The first page request is what creates the index checked below.
        QCOMPARE(rows.page(QString(), std::nullopt, 1).size(), 1);
#ifdef VELKORA_DATASET_ON_POSTGRES
        const QString catalog = QStringLiteral("SELECT count(*) FROM pg_indexes WHERE "
                                               "indexname = 'clientes_ordem_nome'");
#else
        const QString catalog = QStringLiteral("SELECT count(*) FROM sqlite_master WHERE "
                                               "type = 'index' AND name = 'clientes_ordem_nome'");
#endif
        // Exactly one index with that name must exist in the catalog.
        QCOMPARE(testing::scalar(*m_db, catalog).toInt(), 1);
    }

    // The same key in C++ as in the store.
    void foldKey_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        // Ç becomes C, ã and Á become A, and everything is upper case.
        QTest::newRow("accents and cedilla") << "Conceição Ávila"
                                             << "CONCEICAO AVILA";
        QTest::newRow("plain") << "abc xyz 123"
                               << "ABC XYZ 123";
        QTest::newRow("umlaut and grave") << "Müller à"
                                          << "MULLER A";
    }
    void foldKey() {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(registers::portuguese_order::foldKey(name), key);
        addCustomers({name});
        const NameOrderedRows rows = customers(NameOrderedRows::Match::Folded);
        // The key the store returns for the row must equal the C++ foldKey of the same name.
        QCOMPARE(rows.page(QString(), std::nullopt, 1).value(0).position.key, key);
    }
};

QTEST_MAIN(TestNameOrderedRows)
#include "test_name_ordered_rows.moc"
