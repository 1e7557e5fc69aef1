#include "data/code_allocator.h"
#include "data/data_error.h"
#include "data/database.h"
#include "data/dialect.h"
#include "data/free_codes.h"
#include "data/row_counts.h"
#include "dataset_fixture.h"

#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace velkora::data;

// The code rule (row count plus one, then up past taken codes) on the row
// counts the database keeps, against the rule counting the table, with rows
// written by two terminals.
class TestCodeNumbering : public QObject {
    Q_OBJECT

    test::Terminals m_terminals;
    Database* m_db = nullptr;
    Database* m_other = nullptr;

    const TableDef& products() const { return Schema::table(QStringLiteral("produtos.db")); }

    static void exec(Database& db, const QString& sql) {
        QSqlQuery q(db.sql());
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QLatin1Char('\n') + sql));
    }

    // The rule as it counts the whole table.
    double countedRule() {
        double k =
            test::scalar(*m_db, QStringLiteral("SELECT COUNT(*) FROM produtos")).toDouble() + 1;
        while (test::scalar(
                   *m_db, QStringLiteral("SELECT COUNT(*) FROM produtos WHERE codigo = %1").arg(k))
                   .toInt() > 0)
            k += 1;
        return k;
    }

    double nextCode() {
        double code = 0;
        m_db->writeTransaction([&] { code = CodeAllocator::next(*m_db, products()); });
        return code;
    }

    qint64 keptCount() {
        return RowCounts::count(m_db->sql(), m_db->dialect(), products()).value_or(-1);
    }

    // The first free code counted from the table, from any point upward.
    double countedFirstFree(double from) {
        double k = from;
        while (test::scalar(
                   *m_db, QStringLiteral("SELECT COUNT(*) FROM produtos WHERE codigo = %1").arg(k))
                   .toInt() > 0)
            k += 1;
        return k;
    }

    void verifyFreeRanges() {
        const auto counted = [&](double from) {
            std::optional<double> kept;
            m_db->writeTransaction([&] { kept = FreeCodes::firstFrom(*m_db, products(), from); });
            return kept.value_or(-1);
        };
        for (double from = 1; from <= 45; ++from)
            QCOMPARE(counted(from), countedFirstFree(from));
        QCOMPARE(nextCode(), countedRule());
    }

private slots:
    void init() {
        VELKORA_OPEN_TERMINALS(m_terminals);
        m_db = m_terminals.first.get();
        m_other = m_terminals.second.get();
    }
    void cleanup() { m_terminals.close(); }

    // Codes written and deleted by the other terminal.
    void codesAreTheCountedRulesCodes_data() {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QList<int>>("deleted");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty") << QList<int>{} << QList<int>{} << 1;
        QTest::newRow("1, 2, 3") << QList<int>{1, 2, 3} << QList<int>{} << 4;
        QTest::newRow("1, 2, 5") << QList<int>{1, 2, 5} << QList<int>{} << 4;
        QTest::newRow("4, 5") << QList<int>{4, 5} << QList<int>{} << 3;
        QTest::newRow("highest deleted is given again")
            << QList<int>{1, 2, 3, 4} << QList<int>{4} << 4;
        QTest::newRow("several deleted at once")
            << QList<int>{1, 2, 3, 4, 5, 6} << QList<int>{2, 3, 6} << 6;
        const auto range = [](int from, int to) {
            QList<int> codes;
            for (int c = from; c <= to; ++c)
                codes.append(c);
            return codes;
        };
        QTest::newRow("many deleted below") << range(1, 300) << range(1, 100) << 301;
        QTest::newRow("many deleted below, a gap inside the taken run")
            << range(1, 300) << (range(1, 100) << 250) << 250;
        QTest::newRow("a gap just above the count")
            << (range(1, 6) << 8 << 9) << QList<int>{1, 2} << 7;
        QTest::newRow("codes taken far above")
            << (range(1, 5) << 1000000 << 2000000) << QList<int>{1, 2} << 6;
        QTest::newRow("the count lands on codes taken above a gap")
            << (range(1, 10) << 12 << 13 << 14) << QList<int>{1, 2, 3} << 11;
        QTest::newRow("the highest deleted after deletions below")
            << range(1, 20) << QList<int>{1, 2, 3, 20} << 20;
    }
    void codesAreTheCountedRulesCodes() {
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, deleted);
        QFETCH(int, expected);
        for (int c : rows)
            exec(*m_other,
                 QStringLiteral("INSERT INTO produtos (codigo, produto) VALUES (%1, 'X')").arg(c));
        if (!deleted.isEmpty()) {
            QStringList list;
            for (int c : deleted)
                list.append(QString::number(c));
            exec(*m_other, QStringLiteral("DELETE FROM produtos WHERE codigo IN (%1)")
                               .arg(list.join(QLatin1Char(','))));
        }
        QCOMPARE(keptCount(), qint64(rows.size() - deleted.size()));
        QCOMPARE(nextCode(), double(expected));
        QCOMPARE(nextCode(), countedRule());
    }

    // A long mix of inserts, deletes and undone transactions from both
    // terminals keeps the count equal to the table's.
    void countFollowsEveryWrite() {
        quint32 seed = 7;
        const auto random = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 16) % quint32(n));
        };
        for (int step = 0; step < 150; ++step) {
            Database& db = random(2) == 0 ? *m_db : *m_other;
            const int code = 1 + random(60);
            switch (random(4)) {
            case 0:
            case 1: { // numbered like a new register, in its own transaction
                CodeAllocator::insertWithNewCode(db, products(), [&](double c) {
                    QSqlQuery q(db.sql());
                    q.prepare(QStringLiteral("INSERT INTO produtos (codigo) VALUES (?)"));
                    q.addBindValue(c);
                    if (!q.exec())
                        throw DuplicateKeyError(q.lastError().text());
                });
                break;
            }
            case 2:
                exec(db, QStringLiteral("DELETE FROM produtos WHERE codigo >= %1 AND codigo < %2")
                             .arg(code)
                             .arg(code + 3));
                break;
            case 3: // an insert undone with its transaction
                QVERIFY_THROWS_EXCEPTION(DataError, db.writeTransaction([&] {
                    exec(db, QStringLiteral("INSERT INTO produtos (codigo) VALUES (%1)")
                                 .arg(1000 + step));
                    throw DataError(QStringLiteral("desfeito"));
                }));
                break;
            }
            QCOMPARE(
                keptCount(),
                test::scalar(*m_db, QStringLiteral("SELECT COUNT(*) FROM produtos")).toLongLong());
            QCOMPARE(nextCode(), countedRule());
        }
    }

    // Inserts, deletes, changed codes, codes with a fraction or below 1 and
    // codes far above, from both terminals and in undone transactions: the
    // kept free ranges always give the first free code the table shows.
    void freeRangesFollowEveryChange() {
        quint32 seed = 11;
        const auto random = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 16) % quint32(n));
        };
        for (int step = 0; step < 120; ++step) {
            Database& db = random(2) == 0 ? *m_db : *m_other;
            const int code = 1 + random(40);
            switch (random(6)) {
            case 0:
                exec(db, QStringLiteral("INSERT INTO produtos (codigo) SELECT %1 WHERE NOT EXISTS "
                                        "(SELECT 1 FROM produtos WHERE codigo = %1)")
                             .arg(code));
                break;
            case 1:
                exec(db, QStringLiteral("DELETE FROM produtos WHERE codigo >= %1 AND codigo < %2")
                             .arg(code)
                             .arg(code + 1 + random(4)));
                break;
            case 2: { // a code changed to a free one
                const int to = 1 + random(40);
                exec(db, QStringLiteral("UPDATE produtos SET codigo = %2 WHERE codigo = %1 AND "
                                        "NOT EXISTS (SELECT 1 FROM produtos WHERE codigo = %2)")
                             .arg(code)
                             .arg(to));
                break;
            }
            case 3: { // codes the rule never gives: kept out of the ranges
                const QString odd =
                    QList<QString>{QStringLiteral("%1.5").arg(code),
                                   QStringLiteral("-%1").arg(code), QStringLiteral("0"),
                                   QStringLiteral("%1").arg(1000000 + code)}
                        .at(random(4));
                exec(db, QStringLiteral("INSERT INTO produtos (codigo) SELECT %1 WHERE NOT EXISTS "
                                        "(SELECT 1 FROM produtos WHERE codigo = %1)")
                             .arg(odd));
                break;
            }
            case 4: // changes undone with their transaction
                QVERIFY_THROWS_EXCEPTION(DataError, db.writeTransaction([&] {
                    exec(db, QStringLiteral("DELETE FROM produtos WHERE codigo <= %1").arg(code));
                    exec(db, QStringLiteral("INSERT INTO produtos (codigo) VALUES (%1)")
                                 .arg(2000 + step));
                    throw DataError(QStringLiteral("desfeito"));
                }));
                break;
            case 5: // the codes the rule never gives deleted again
                exec(db, QStringLiteral("DELETE FROM produtos WHERE codigo < 1 OR codigo > 1000000 "
                                        "OR codigo = %1.5")
                             .arg(code));
                break;
            }
            verifyFreeRanges();
            if (QTest::currentTestFailed())
                return;
        }
    }

    // A database of the first version gets its counts from the rows it holds.
    void anOlderDatabaseIsMigrated() {
        for (int c : {1, 2, 5})
            exec(*m_db, QStringLiteral("INSERT INTO produtos (codigo) VALUES (%1)").arg(c));
        exec(*m_db, QStringLiteral("INSERT INTO grupos (codigo) VALUES (1)"));
#ifdef VELKORA_DATASET_ON_POSTGRES
        exec(*m_db, QStringLiteral("DROP FUNCTION velkora_count_rows() CASCADE"));
#else
        for (const TableDef& t : Schema::tables())
            if (t.isNumbered())
                for (const char* kind : {"insert", "delete"})
                    exec(*m_db, QStringLiteral("DROP TRIGGER %1_count_%2")
                                    .arg(t.sqlName, QLatin1String(kind)));
#endif
        exec(*m_db, QStringLiteral("DROP TABLE velkora_row_counts"));
        exec(*m_db, QStringLiteral("DROP INDEX pedidos_mesakey"));
        exec(*m_db, QStringLiteral("CREATE INDEX pedidos_mesakey ON pedidos (mesa)"));
        exec(*m_db, QStringLiteral("UPDATE velkora_schema SET version = 1"));
        exec(*m_db, QStringLiteral("INSERT INTO produtos (codigo) VALUES (3)"));
        m_terminals.second.reset();
        m_terminals.first = std::make_unique<Database>(test::databaseConfig(*m_terminals.dir),
                                                       QStringLiteral("terminal3"));
        m_db = m_terminals.first.get();
        QCOMPARE(m_db->schemaVersion(), Schema::version);
        // Indexes rebuilt in the views' order: ties in key order.
#ifdef VELKORA_DATASET_ON_POSTGRES
        const QString indexSql =
            QStringLiteral("SELECT indexdef FROM pg_indexes WHERE indexname = 'pedidos_mesakey'");
#else
        const QString indexSql =
            QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'pedidos_mesakey'");
#endif
        const QString index = test::scalar(*m_db, indexSql).toString();
        QVERIFY2(index.contains(QStringLiteral("codigo")), qPrintable(index));
        QCOMPARE(keptCount(), qint64(4));
        QCOMPARE(
            RowCounts::count(m_db->sql(), m_db->dialect(), Schema::table(QStringLiteral("grupos"))),
            std::optional<qint64>(1));
        QCOMPARE(nextCode(), 6.0);
        exec(*m_db, QStringLiteral("DELETE FROM produtos WHERE codigo = 5"));
        QCOMPARE(keptCount(), qint64(3));
    }

    // A database of version 2 gets its free ranges from the rows it holds.
    void aVersionTwoDatabaseKeepsFreeRanges() {
        for (int c : {1, 2, 3, 5, 6, 9})
            exec(*m_db, QStringLiteral("INSERT INTO produtos (codigo) VALUES (%1)").arg(c));
#ifdef VELKORA_DATASET_ON_POSTGRES
        for (const TableDef& t : Schema::tables())
            if (t.isNumbered())
                exec(
                    *m_db,
                    QStringLiteral("DROP FUNCTION velkora_free_codes_%1() CASCADE").arg(t.sqlName));
#else
        for (const TableDef& t : Schema::tables())
            if (t.isNumbered())
                for (const char* kind : {"insert", "delete", "update_old", "update_new"})
                    exec(*m_db, QStringLiteral("DROP TRIGGER %1_free_%2")
                                    .arg(t.sqlName, QLatin1String(kind)));
#endif
        exec(*m_db, QStringLiteral("DROP TABLE velkora_free_codes"));
        exec(*m_db, QStringLiteral("UPDATE velkora_schema SET version = 2"));
        exec(*m_db, QStringLiteral("DELETE FROM produtos WHERE codigo IN (1, 2)"));
        m_terminals.second.reset();
        m_terminals.first = std::make_unique<Database>(test::databaseConfig(*m_terminals.dir),
                                                       QStringLiteral("terminal3"));
        m_db = m_terminals.first.get();
        QCOMPARE(m_db->schemaVersion(), Schema::version);
        QCOMPARE(test::scalar(*m_db, QStringLiteral("SELECT COUNT(*) FROM velkora_free_codes "
                                                    "WHERE table_name = 'produtos'"))
                     .toInt(),
                 4); // 1-2, 4, 7-8 and above 9
        QCOMPARE(nextCode(), 7.0);
        exec(*m_db, QStringLiteral("INSERT INTO produtos (codigo) VALUES (7)"));
        exec(*m_db, QStringLiteral("DELETE FROM produtos WHERE codigo = 3"));
        verifyFreeRanges();
    }

    // Three terminals numbering orders at once never share a code.
    void terminalsNumberingAtOnceNeverShareACode() {
        constexpr int perWorker = 25;
#ifdef VELKORA_DATASET_ON_POSTGRES
        const QString where = QStringLiteral("--server");
#else
        const QString where = test::databaseConfig(*m_terminals.dir).sqlitePath;
#endif
        QList<std::shared_ptr<QProcess>> workers;
        for (int i = 0; i < 3; ++i) {
            auto p = std::make_shared<QProcess>();
            p->start(QStringLiteral(STORE_WORKER),
                     {QStringLiteral("insert"), where, QString::number(perWorker)});
            workers.append(p);
        }
        QSet<int> codes;
        for (const auto& p : workers) {
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            for (const QByteArray& l : p->readAllStandardOutput().split('\n'))
                if (!l.isEmpty())
                    codes.insert(l.toInt());
        }
        QCOMPARE(codes.size(), 3 * perWorker);
        QCOMPARE(*std::max_element(codes.begin(), codes.end()), 3 * perWorker);
        const TableDef& orders = Schema::table(QStringLiteral("pedidos"));
        QCOMPARE(RowCounts::count(m_db->sql(), m_db->dialect(), orders),
                 std::optional<qint64>(3 * perWorker));
    }
};

QTEST_GUILESS_MAIN(TestCodeNumbering)
#include "test_code_numbering.moc"
