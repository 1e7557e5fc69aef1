// Several terminals writing one SQLite database at once, each in a process
// of its own: no order is refused because another terminal was writing, and
// a store held up for good is reported busy, in words for the cashier,
// after a bounded wait.
#include "base/app_paths.h"
#include "data/code_allocator.h"
#include "data/data_error.h"
#include "data/database.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace velkora;
using namespace velkora::data;
using namespace std::chrono_literals;

namespace {

std::unique_ptr<QProcess> startWorker(const QStringList& args) {
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral(STORE_WORKER), args);
    return p;
}

// Starts a terminal that takes the write lock and keeps it for ms.
std::unique_ptr<QProcess> holdWriteLock(const QString& file, int ms) {
    auto p = startWorker({QStringLiteral("hold"), file, QString::number(ms)});
    if (!p->waitForReadyRead(30000) || !p->readLine().startsWith("HOLDING"))
        qWarning("the holding terminal did not take the lock: %s",
                 p->readAllStandardError().constData());
    return p;
}

double insertOrder(Database& db) {
    const TableDef& pedidos = Schema::table(QStringLiteral("pedidos.db"));
    return CodeAllocator::insertWithNewCode(db, pedidos, [&](double code) {
        QSqlQuery q(db.sql());
        q.prepare(QStringLiteral("INSERT INTO pedidos (codigo, tipo, fechado) VALUES (?, "
                                 "'BALCAO', 'NAO')"));
        q.addBindValue(code);
        if (!q.exec())
            throw DataError(QStringLiteral("falhou"));
    });
}

} // namespace

class TestStoreLoad : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;

    AliasConfig config() const {
        AliasConfig c;
        c.sqlitePath = m_file;
        return c;
    }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_file =
            m_dir.filePath(QStringLiteral("DADOS/velkora-%1.db").arg(QTest::currentTestFunction()));
        Database first(config(), QStringLiteral("setup"));
    }

    void sixteenTerminalsNumberOrdersAtOnce() {
        constexpr int terminals = 16;
        constexpr int perTerminal = 30;
        std::vector<std::unique_ptr<QProcess>> workers;
        for (int i = 0; i < terminals; ++i)
            workers.push_back(
                startWorker({QStringLiteral("insert"), m_file, QString::number(perTerminal)}));
        QSet<int> codes;
        for (const auto& p : workers) {
            QVERIFY(p->waitForFinished(240000));
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     p->readAllStandardError().constData());
            for (const QByteArray& line : p->readAllStandardOutput().split('\n'))
                if (!line.isEmpty())
                    codes.insert(line.toInt());
        }
        QCOMPARE(codes.size(), terminals * perTerminal);
        QCOMPARE(*std::max_element(codes.begin(), codes.end()), terminals * perTerminal);
    }

    // A terminal that keeps the store longer than one wait of the engine
    // (15 s) does not make another terminal lose its order.
    void writerOutwaitsALongTransaction() {
        Database db(config(), QStringLiteral("cashier"));
        auto holder = holdWriteLock(m_file, 17000);
        QCOMPARE(insertOrder(db), 1.0);
        QVERIFY(holder->waitForFinished(30000));
        QCOMPARE(holder->exitCode(), 0);
        QCOMPARE(insertOrder(db), 2.0);
    }

    void storeHeldForGoodIsReportedBusy() {
        Database db(config(), QStringLiteral("cashier"));
        auto holder = holdWriteLock(m_file, 600000);
        db.setWriteWait(2s);
        QElapsedTimer waited;
        waited.start();
        try {
            insertOrder(db);
            QFAIL("wrote while another terminal held the store");
        } catch (const DataError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("O banco de dados está ocupado")),
                     qPrintable(e.message()));
            QVERIFY2(e.detail().contains(QLatin1String("locked")), qPrintable(e.detail()));
        }
        // It waited, and for the bounded time, not for the engine's own 15 s.
        QVERIFY(waited.elapsed() >= 1500);
        QVERIFY2(waited.elapsed() < 12000, qPrintable(QString::number(waited.elapsed())));
        holder->kill();
        holder->waitForFinished();
        // Nothing half done: the store takes the order once it is free.
        QCOMPARE(insertOrder(db), 1.0);
    }
};

QTEST_GUILESS_MAIN(TestStoreLoad)
#include "test_store_load.moc"
