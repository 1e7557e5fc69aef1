#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace velkora::data {
class Database;
struct TableDef;
} // namespace velkora::data

namespace velkora::registers {

// The rows of a register in Portuguese order of one text field (its name),
// read from the store a page at a time. The store orders them by the name's
// folded key (portuguese_order::foldKey, written in SQL), then by the name
// itself, then by row id, through an index on those, created the first time
// a table's names are listed (the tables' own indexes are on the names'
// bytes). So the first page, the next page after any
// row and the rows beginning with a few letters each cost one short walk of
// that index at any size of the table, and nothing is read before it is
// shown.
class NameOrderedRows {
public:
    // Where a row stands in the order; the next page starts after it.
    struct Position {
        QString key;
        QString name;
        qint64 rowId = 0;
    };
    struct Row {
        QVariant code;
        QStringList values; // one per column
        Position position;
    };
    enum class Match {
        Folded, // "jose" finds "JOSÉ": case and accents do not matter
        Exact,  // the beginning exactly as typed, case and accents included
    };

    NameOrderedRows(data::Database& db, const data::TableDef& table, const QString& nameField,
                    const QString& codeField, QStringList columnFields, Match match);

    // At most limit rows whose name begins with prefix (all rows for an empty
    // prefix), the first ones or those after `after`. Throws DataError.
    QList<Row> page(const QString& prefix, const std::optional<Position>& after, int limit) const;
    Match match() const { return m_match; }

private:
    void ensureIndex() const;

    data::Database* m_db;
    QString m_table;
    QString m_codeColumn;
    QStringList m_columns;
    Match m_match;
    QString m_key;  // SQL: the folded name
    QString m_name; // SQL: the name, empty for none
    QString m_indexName;
    mutable bool m_indexChecked = false;
};

} // namespace velkora::registers
