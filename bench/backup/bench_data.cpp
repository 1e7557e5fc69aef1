/*
 * Builds a folder of benchmark data of roughly a requested size, and the same content every time
 * because every generator has a fixed seed. makeDataFolder wipes the folder and splits the byte
 * budget into shares. It writes an SQLite database of orders, two files of raw generator output
 * and five CRLF text logs. It then sums the sizes actually on disk into DataFolder.bytes, because
 * each writer only approximates its share.
 */
#include "bench_data.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <sqlite3.h>

namespace velkora::bench {

namespace {

// Pools for customer and waiter names and for order notes; each pick is an index from
// bounded(size), so it stays in range whatever the array length.
const char* const kNames[] = {"Ana Souza",   "Bruno Lima",   "Carla Dias",  "Diego Rocha",
                              "Elisa Gomes", "Fábio Nunes",  "Gabi Castro", "Hugo Pires",
                              "Iara Mendes", "João Ribeiro", "Karen Melo",  "Luís Barros"};
const char* const kItems[] = {"pizza calabresa", "pizza mussarela",  "refrigerante 2l",
                              "suco de laranja", "porção de fritas", "cerveja long neck",
                              "pizza 4 queijos", "água sem gás"};

// Reports only whether the statement ran; the error message is dropped, and the callers here
// ignore the result.
bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Returns the number of orders inserted, or 0 when the file cannot be opened. Rows are max(1000,
// targetBytes / 120), so a 100 MB folder (60% of 104,857,600 bytes, i.e. 62,914,560) gets 524,288
// orders, and a tiny target still gets 1000.
int makeDatabase(const QString& file, qint64 targetBytes) {
    QFile::remove(file);
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK)
        return 0;
    // The file is rebuilt from scratch on every call, so journaling and syncing are turned off for
    // speed.
    exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    exec(db, "CREATE TABLE pedidos(codigo REAL PRIMARY KEY, mesa TEXT, nome TEXT, data TEXT, "
             "total REAL, garcom TEXT, obs TEXT)");
    // One transaction around every insert, so SQLite commits once instead of once per row.
    exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO pedidos VALUES(?,?,?,?,?,?,?)", -1, &insert, nullptr);
    // A fixed seed gives the same rows, in the same order, on every build.
    QRandomGenerator random(2024);
    // About 200 bytes of database per order with its index.
    const int orders = int(std::max<qint64>(1000, targetBytes / 120));
    for (int i = 1; i <= orders; ++i) {
        const QByteArray mesa = QByteArray::number(1 + random.bounded(60));
        const QByteArray nome = kNames[random.bounded(int(std::size(kNames)))];
        // Zero-padded month 01–12, day 01–28, hour 11–22 and minute 00–59, e.g. "2024-03-07
        // 14:05", so the text sorts in time order.
        const QByteArray data = QStringLiteral("2024-%1-%2 %3:%4")
                                    .arg(1 + random.bounded(12), 2, 10, QLatin1Char('0'))
                                    .arg(1 + random.bounded(28), 2, 10, QLatin1Char('0'))
                                    .arg(11 + random.bounded(12), 2, 10, QLatin1Char('0'))
                                    .arg(random.bounded(60), 2, 10, QLatin1Char('0'))
                                    .toUtf8();
        const QByteArray garcom = kNames[random.bounded(int(std::size(kNames)))];
        const QByteArray obs = QByteArray(kItems[random.bounded(int(std::size(kItems)))]) + " x" +
                               QByteArray::number(1 + random.bounded(4));
        // The key column is REAL, so the 1-based loop counter is bound as a double.
        sqlite3_bind_double(insert, 1, i);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because these QByteArrays are destroyed at
        // the end of each iteration.
        sqlite3_bind_text(insert, 2, mesa.constData(), int(mesa.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, nome.constData(), int(nome.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, data.constData(), int(data.size()), SQLITE_TRANSIENT);
        // Totals from 10.00 to 309.99, in steps of 0.01.
        sqlite3_bind_double(insert, 5, 10 + random.bounded(30000) / 100.0);
        sqlite3_bind_text(insert, 6, garcom.constData(), int(garcom.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 7, obs.constData(), int(obs.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // Reset lets the one prepared statement run again; every parameter is bound anew on the
        // next pass.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "COMMIT");
    // The index is built once over all committed rows rather than updated on every insert.
    exec(db, "CREATE INDEX pedidos_mesa ON pedidos(mesa, data)");
    sqlite3_close(db);
    return orders;
}

// Writes exactly `bytes` bytes of generator output in 1 MiB chunks, with only the last chunk cut
// short. If the file cannot be opened, it returns without writing. Example: 10% of 100 MB is
// 10,485,760 bytes, exactly ten full chunks.
void writeRandom(const QString& file, qint64 bytes, quint32 seed) {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QRandomGenerator random(seed);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    while (bytes > 0) {
        // The chunk holds size()/4 32-bit words, so the whole 1 MiB is refilled each pass.
        random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        const qint64 take = std::min<qint64>(bytes, chunk.size());
        out.write(chunk.constData(), take);
        bytes -= take;
    }
}

// Appends CRLF log lines to a buffer and writes it out each time it grows past 1 MiB. Only those
// flushes count toward `written`, so the file ends at the first flush that reaches `bytes`. It can
// therefore run up to about 1 MiB past the target, and it is never smaller than one flush.
void writeLog(const QString& file, qint64 bytes, quint32 seed) {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QRandomGenerator random(seed);
    QByteArray buffer;
    qint64 written = 0;
    // The line counter becomes the order number, so order numbers rise through the file.
    for (qint64 line = 0; written < bytes; ++line) {
        // Day 01–28, a zero-padded time, cashier 1–3, table 1–60, and an amount of 0–399 reais
        // with two-digit centavos after the comma.
        buffer +=
            QStringLiteral("2024-03-%1 %2:%3:%4 [caixa%5] pedido %6 mesa %7 fechado "
                           "total R$ %8,%9 pagamento %10\r\n")
                .arg(1 + random.bounded(28), 2, 10, QLatin1Char('0'))
                .arg(random.bounded(24), 2, 10, QLatin1Char('0'))
                .arg(random.bounded(60), 2, 10, QLatin1Char('0'))
                .arg(random.bounded(60), 2, 10, QLatin1Char('0'))
                .arg(1 + random.bounded(3))
                .arg(line)
                .arg(1 + random.bounded(60))
                .arg(random.bounded(400))
                .arg(random.bounded(100), 2, 10, QLatin1Char('0'))
                .arg(random.bounded(2) ? QStringLiteral("dinheiro") : QStringLiteral("cartão"))
                .toUtf8();
        if (buffer.size() > (1 << 20)) {
            out.write(buffer);
            written += buffer.size();
            buffer.clear();
        }
    }
    out.write(buffer);
}

} // namespace

// Deletes everything already at `path` before writing. sizeMb is widened to qint64 before
// multiplying, so sizes of 2048 MB and more do not overflow; 100 MB gives 104,857,600 bytes.
DataFolder makeDataFolder(const QString& path, int sizeMb) {
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    const qint64 total = qint64(sizeMb) * 1024 * 1024;
    DataFolder folder;
    folder.path = path;
    // About 60% database, 15% incompressible, 25% text and logs.
    folder.orders = makeDatabase(path + QStringLiteral("/pedidos.db"), total * 60 / 100);
    // Different seeds (1 and 2) keep the two binary files from being identical.
    writeRandom(path + QStringLiteral("/fotos.bin"), total * 10 / 100, 1);
    writeRandom(path + QStringLiteral("/anexo.zip"), total * 5 / 100, 2);
    // Five logs of 5% each, with seeds 10 to 14, so every log differs.
    for (int i = 0; i < 5; ++i)
        writeLog(path + QStringLiteral("/caixa%1.log").arg(i + 1), total * 5 / 100, 10 + i);
    // Sizes are read back from disk because the database and the logs land away from their shares;
    // only files directly in the folder are counted.
    QDirIterator it(path, QDir::Files);
    while (it.hasNext())
        folder.bytes += it.nextFileInfo().size();
    return folder;
}

} // namespace velkora::bench
