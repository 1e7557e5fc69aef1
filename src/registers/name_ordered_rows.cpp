#include "registers/name_ordered_rows.h"

#include "data/data_error.h"
#include "data/database.h"
#include "data/dialect.h"
#include "data/schema.h"
#include "registers/portuguese_order.h"

#include <QSqlError>
#include <QSqlQuery>

namespace velkora::registers {

namespace {

QString quoted(const QString& text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// The folded key in SQL, the same on both engines as foldKey() in C++.
// SQLite has no translate(): one replace() a letter (the parser takes some
// thirty nested calls, so the list of letters stays short), then upper(),
// which changes only a to z there.
QString foldedSql(const QString& name, const data::Dialect& dialect) {
    const QString& letters = portuguese_order::foldedLetters();
    const QString& into = portuguese_order::foldedInto();
    if (!dialect.isSqlite()) {
        QString from = letters, to = into;
        for (char c = 'a'; c <= 'z'; ++c) {
            from += QLatin1Char(c);
            to += QLatin1Char(char(c - 'a' + 'A'));
        }
        return QStringLiteral("translate(%1, %2, %3)").arg(name, quoted(from), quoted(to));
    }
    QString sql = name;
    for (qsizetype i = 0; i < letters.size(); ++i)
        sql = QStringLiteral("replace(%1, '%2', '%3')").arg(sql, letters.at(i), into.at(i));
    return QStringLiteral("upper(%1)").arg(sql);
}

// Byte order on PostgreSQL too, whatever the database's own collation.
QString inByteOrder(const QString& sql, const data::Dialect& dialect) {
    return dialect.isSqlite() ? sql : QStringLiteral("(%1) COLLATE \"C\"").arg(sql);
}

} // namespace

NameOrderedRows::NameOrderedRows(data::Database& db, const data::TableDef& table,
                                 const QString& nameField, const QString& codeField,
                                 QStringList columnFields, Match match)
    : m_db(&db), m_table(table.sqlName), m_match(match) {
    auto column = [&](const QString& field) {
        const data::FieldDef* f = table.field(field);
        if (!f)
            throw data::DataError(
                QStringLiteral("Campo %1 inexistente em %2.").arg(field, table.sqlName));
        return f->column();
    };
    m_codeColumn = column(codeField);
    for (const QString& f : columnFields)
        m_columns.append(column(f));
    const data::Dialect& dialect = db.dialect();
    const QString name = QStringLiteral("coalesce(%1, '')").arg(column(nameField));
    m_key = inByteOrder(foldedSql(name, dialect), dialect);
    m_name = inByteOrder(name, dialect);
    m_indexName = QStringLiteral("%1_ordem_%2").arg(table.sqlName, column(nameField)).toLower();
}

void NameOrderedRows::ensureIndex() const {
    if (m_indexChecked)
        return;
    const bool sqlite = m_db->dialect().isSqlite();
    QSqlQuery q(m_db->sql());
    q.prepare(sqlite ? QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND "
                                      "name = ?")
                     : QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname = "
                                      "current_schema() AND indexname = ?"));
    q.addBindValue(m_indexName);
    if (q.exec() && q.next()) {
        m_indexChecked = true;
        return;
    }
    // Without the index the pages still come in order, only each one costs a
    // walk of the whole table: a store that cannot take the index now (read
    // only, busy) is asked again at the next listing.
    try {
        m_db->writeTransaction([&] {
            QSqlQuery create(m_db->sql());
            if (!create.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3, %4, rid)")
                                 .arg(m_indexName, m_table, m_key, m_name)))
                throw data::DataError(create.lastError().text());
        });
        m_indexChecked = true;
    } catch (const data::DataError&) {
    }
}

QList<NameOrderedRows::Row> NameOrderedRows::page(const QString& prefix,
                                                  const std::optional<Position>& after,
                                                  int limit) const {
    ensureIndex();
    // Bound as plain text, whatever it looks like (a name may read like a
    // date), in the order of the marks.
    QStringList where;
    QVariantList values;
    if (!prefix.isEmpty()) {
        // The range of keys that begin with the folded prefix walks the index.
        const QString from = portuguese_order::foldKey(prefix);
        QString to = from;
        to.back() = QChar(char16_t(to.back().unicode() + 1));
        where.append(QStringLiteral("%1 >= ? AND %1 < ?").arg(m_key));
        values << from << to;
        if (m_match == Match::Exact) {
            where.append(QStringLiteral("substr(%1, 1, %2) = ?").arg(m_name).arg(prefix.size()));
            values << prefix;
        }
    }
    if (after) {
        where.append(QStringLiteral("%1 >= ?").arg(m_key));
        where.append(QStringLiteral("(%1, %2, rid) > (?, ?, ?)").arg(m_key, m_name));
        values << after->key << after->key << after->name << after->rowId;
    }
    QString sql =
        QStringLiteral("SELECT %1, %2, rid, %3, %4 FROM %5")
            .arg(m_key, m_name, m_codeColumn, m_columns.join(QStringLiteral(", ")), m_table);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY %1, %2, rid LIMIT %3").arg(m_key, m_name).arg(limit);

    QSqlQuery q(m_db->sql());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw data::DataError(QStringLiteral("Erro ao ler a lista: %1").arg(q.lastError().text()));
    for (const QVariant& v : std::as_const(values))
        q.addBindValue(v);
    if (!q.exec())
        throw data::DataError(QStringLiteral("Erro ao ler a lista: %1").arg(q.lastError().text()));
    QList<Row> rows;
    while (q.next()) {
        Row row{q.value(3),
                {},
                {q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong()}};
        for (int c = 0; c < m_columns.size(); ++c)
            row.values.append(q.value(4 + c).toString());
        rows.append(row);
    }
    return rows;
}

} // namespace velkora::registers
