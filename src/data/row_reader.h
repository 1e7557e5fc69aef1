#pragma once

#include "data/filter_expression.h"
#include "data/schema.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

class QSqlQuery;

namespace velkora::data {

class Dialect;
class TableStatements;

// One row as read from a table: its hidden row id and the read fields as the
// store gave them, each turned into its field's kind when first asked for.
class StoredRow {
public:
    StoredRow(qint64 rid, QVariantList raw);

    qint64 rid() const { return m_rid; }
    // The value of field `index` (a field the row was read with).
    const QVariant& value(int index, const FieldDef& field, const Dialect& dialect) const;

private:
    qint64 m_rid;
    mutable QVariantList m_values; // as read; each decoded in place when first asked for
    mutable std::vector<bool> m_decoded;
};

using RowHandle = std::shared_ptr<const StoredRow>;

// Reads the rows of one cursor's view. The view is the ordered list of its
// rows' ids, read in one statement; the rows' values are read by blocks of
// consecutive positions (one statement per block) and the last few blocks
// are kept, so a grid showing a screen of rows, or a walk from the first row
// to the last, costs a statement per block and not one per row.
//
// The blocks are what the database held when they were read: forget() and
// forgetValues() drop them, and the cursor calls them whenever the view may
// have changed (refresh, new filter or order, post, delete).
class RowReader {
public:
    static constexpr int blockSize = 64;
    // A view of at most this many rows is listed with its rows' values (on
    // PostgreSQL in the one statement that lists it; on SQLite in one more);
    // a longer one is listed by its ids alone.
    static constexpr int listedValuesLimit = 64 * blockSize;

    RowReader(const TableDef& table, TableStatements& statements);

    // The fields read, by index in the table (every field by default).
    void setReadFields(const std::vector<int>& fields);
    const std::vector<int>& readFields() const { return m_readFields; }
    // The select list: the row id, then every read field.
    const QString& selectList() const { return m_selectList; }

    // The row q is positioned on (q selects selectList()).
    RowHandle rowFrom(const QSqlQuery& q) const;
    // Reads one row by id now; null when it is no longer in the table.
    // forUpdate (inside a write transaction) also locks the row until the
    // transaction ends; on SQLite the write transaction already holds the
    // whole database.
    RowHandle readById(qint64 rid, bool forUpdate = false);
    const QVariant& value(const StoredRow& row, int field) const;

    // --- the list of the view's rows
    bool isListed() const { return m_listed; }
    // Reads the ids of the rows matching `where` in the order `orderBy`
    // (an " ORDER BY ..." clause); forgets every block read before. A view
    // of up to listedValuesLimit rows comes with its rows' values (what a
    // walk or a grid reads next), kept until forgetValues(); a row gone from
    // the view by then has none, as a deleted one.
    void list(const SqlFragment& where, const QString& orderBy);
    // The ids as list() would read them, without taking them.
    std::vector<qint64> readIds(const SqlFragment& where, const QString& orderBy);
    // Takes a list read by readIds(); forgets every block read before.
    void setList(std::vector<qint64> rids);
    const std::vector<qint64>& rowIds() const { return m_rids; }
    // Forgets the list and the values.
    void forget();
    int count() const { return int(m_rids.size()); }
    qint64 rowIdAt(int position) const { return m_rids.at(size_t(position)); }
    // Position of a row in the list, -1 when it is not there.
    int positionOf(qint64 rid) const;
    // Takes one row out of the list (a row deleted by its own cursor).
    void removeAt(int position);

    // --- values by position
    // The row at a position of the list, from the kept blocks or read with
    // its block; null when the row has left the table since the list was
    // read. position must be in 0..count()-1.
    RowHandle rowAt(int position);
    void forgetValues();

private:
    struct Block {
        std::vector<RowHandle> rows;
        quint64 lastUse = 0;
    };
    void readListedValues(const SqlFragment& where);
    const Block& block(int index);
    void readBlock(int index, Block& out);
    QString quotedTable() const;

    const TableDef* m_table;
    TableStatements* m_statements;
    std::vector<int> m_readFields;
    QString m_selectList;

    std::vector<qint64> m_rids;
    bool m_listed = false;
    mutable QHash<qint64, int> m_index; // built for long lists
    mutable bool m_indexBuilt = false;

    std::vector<RowHandle> m_listedRows; // the values read with the list, by position
    std::map<int, Block> m_blocks;       // by block number
    quint64 m_uses = 0;
};

} // namespace velkora::data
