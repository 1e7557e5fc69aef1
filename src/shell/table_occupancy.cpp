/*
 * Finds which tables in a range have an open counter order, with one statement prepared on the
 * connection, turning each row's Mesa value into a table number and keeping the first customer
 * name for each table.
 */
#include "shell/table_occupancy.h"

#include "data/data_error.h"
#include "data/database.h"
#include "data/dialect.h"
#include "data/field_value.h"
#include "data/schema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace velkora::shell {

namespace {

// The look-up of a range of tables, one statement kept prepared on the
// connection: the text is the same on every refresh.
const QString& lookUpSql() {
    // The range is bound as zero-padded text keys, so text comparison orders them like numbers,
    // e.g. "007" <= "030". Ordering by codigo within a table makes the first row for each table
    // the lowest order number.
    static const QString sql = QStringLiteral("SELECT mesa, nome FROM pedidos"
                                              " WHERE fechado = ? AND tipo = ?"
                                              " AND mesa >= ? AND mesa <= ?"
                                              " ORDER BY mesa, codigo");
    return sql;
}

} // namespace

QString TableOccupancy::tableKey(int table) {
    // Zero-padded to three digits: 7 gives "007", 60 gives "060".
    return QStringLiteral("%1").arg(table, 3, 10, QLatin1Char('0'));
}

TableOccupancy::TableOccupancy(data::Database& db)
    : m_db(db),
      m_mesa(data::Schema::table(QStringLiteral("pedidos")).field(QStringLiteral("Mesa"))),
      m_nome(data::Schema::table(QStringLiteral("pedidos")).field(QStringLiteral("Nome"))) {}

std::map<int, QString> TableOccupancy::occupied(int first, int last) const {
    QSqlError error;
    const data::Statement lease = m_db.statements().prepared(lookUpSql(), &error);
    // A statement that cannot be prepared throws with the driver's error text.
    if (!lease)
        throw data::DataError(QStringLiteral("Erro ao ler a tabela pedidos."), error.text());
    QSqlQuery& q = *lease;
    q.bindValue(0, QStringLiteral("NAO"));
    q.bindValue(1, QStringLiteral("BALCAO"));
    q.bindValue(2, tableKey(first));
    q.bindValue(3, tableKey(last));
    if (!q.exec())
        throw data::DataError(QStringLiteral("Erro ao ler a tabela pedidos."),
                              q.lastError().text());
    const data::Dialect& dialect = m_db.dialect();
    std::map<int, QString> tables;
    while (q.next()) {
        const QString key = data::field_value::toText(*m_mesa, dialect.fromDb(*m_mesa, q.value(0)));
        // Only exact three-digit numbers name a table ("7" or "07" do not).
        bool isNumber = false;
        const int table = key.toInt(&isNumber);
        // The text range can let through keys that are not tables: "01" lies between "001" and
        // "030" in text order, but tableKey(1) is "001", so the row is skipped.
        if (!isNumber || key != tableKey(table) || table < first || table > last)
            continue;
        // Later rows for the same table are ignored, so the name comes from the lowest order
        // number.
        if (!tables.count(table))
            tables.emplace(table,
                           data::field_value::toText(*m_nome, dialect.fromDb(*m_nome, q.value(1))));
    }
    // Releases the result set, so the kept statement can be executed again on the next refresh.
    q.finish();
    return tables;
}

} // namespace velkora::shell
