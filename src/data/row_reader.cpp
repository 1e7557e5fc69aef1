#include "data/row_reader.h"

#include "data/dialect.h"
#include "data/field_value.h"
#include "data/table_statements.h"

#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

namespace velkora::data {

namespace {

// Lists longer than this get a hash from row id to position.
constexpr int kLinearSearchLimit = 256;
// Blocks kept: a screen of rows across a block boundary, and a walk's
// current and previous block, with room to spare.
constexpr size_t kBlocksKept = 4;

const QString kRowId = QString::fromLatin1(Schema::rowIdColumn);

} // namespace

// ------------------------------------------------------------------ StoredRow

StoredRow::StoredRow(qint64 rid, QVariantList raw)
    : m_rid(rid), m_values(std::move(raw)), m_decoded(size_t(m_values.size()), false) {}

const QVariant& StoredRow::value(int index, const FieldDef& field, const Dialect& dialect) const {
    if (!m_decoded[size_t(index)]) {
        m_values[index] = dialect.fromDb(field, m_values.at(index));
        m_decoded[size_t(index)] = true;
    }
    return m_values.at(index);
}

// ------------------------------------------------------------------ RowReader

RowReader::RowReader(const TableDef& table, TableStatements& statements)
    : m_table(&table), m_statements(&statements) {
    std::vector<int> all;
    for (int i = 0; i < int(table.fields.size()); ++i)
        all.push_back(i);
    setReadFields(all);
}

QString RowReader::quotedTable() const {
    return field_value::quoteIdentifier(m_table->sqlName);
}

void RowReader::setReadFields(const std::vector<int>& fields) {
    m_readFields = fields;
    QStringList columns{kRowId};
    for (int i : m_readFields)
        columns.append(field_value::quoteIdentifier(m_table->fields.at(i).column()));
    m_selectList = columns.join(QStringLiteral(", "));
    forget();
}

RowHandle RowReader::rowFrom(const QSqlQuery& q) const {
    QVariantList raw(m_table->fields.size());
    int column = 1;
    for (int i : m_readFields)
        raw[i] = q.value(column++);
    return std::make_shared<const StoredRow>(q.value(0).toLongLong(), std::move(raw));
}

RowHandle RowReader::readById(qint64 rid, bool forUpdate) {
    const Statement lease = m_statements->prepared(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?%4")
            .arg(m_selectList, quotedTable(), kRowId,
                 forUpdate ? m_statements->dialect().rowLockSuffix() : QString()));
    QSqlQuery& q = *lease;
    q.bindValue(0, rid);
    m_statements->run(q, QStringLiteral("ler"));
    RowHandle row = q.next() ? rowFrom(q) : nullptr;
    q.finish();
    return row;
}

const QVariant& RowReader::value(const StoredRow& row, int field) const {
    return row.value(field, m_table->fields.at(field), m_statements->dialect());
}

void RowReader::list(const SqlFragment& where, const QString& orderBy) {
    if (m_statements->dialect().isSqlite()) {
        // SQLite sorts wide rows under a LIMIT slowly (a temporary tree of
        // whole rows): the ids are sorted alone, from the index, and the
        // rows' values read after them in the index's order, unsorted.
        setList(readIds(where, orderBy));
        if (!m_rids.empty() && m_rids.size() <= size_t(listedValuesLimit))
            readListedValues(where);
        return;
    }
    // On PostgreSQL one round trip: the view with its values, or, for a
    // longer view, its ids alone after all.
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(m_selectList, quotedTable());
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.sql;
    sql += orderBy + QStringLiteral(" LIMIT %1").arg(listedValuesLimit + 1);
    std::vector<RowHandle> rows;
    {
        const Statement lease = m_statements->prepared(sql);
        QSqlQuery& q = *lease;
        m_statements->bind(q, where.values);
        m_statements->run(q, QStringLiteral("ler"));
        while (q.next())
            rows.push_back(rowFrom(q));
        q.finish();
    }
    if (rows.size() > size_t(listedValuesLimit)) {
        setList(readIds(where, orderBy));
        return;
    }
    std::vector<qint64> rids;
    rids.reserve(rows.size());
    for (const RowHandle& row : rows)
        rids.push_back(row->rid());
    setList(std::move(rids));
    m_listedRows = std::move(rows);
}

// The values of the listed rows, read by the view's condition in one
// statement. A row that no longer matches it stays without values, as a
// row deleted since the list was read: the cursor reads the view again.
void RowReader::readListedValues(const SqlFragment& where) {
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(m_selectList, quotedTable());
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.sql;
    const Statement lease = m_statements->prepared(sql);
    QSqlQuery& q = *lease;
    m_statements->bind(q, where.values);
    m_statements->run(q, QStringLiteral("ler"));
    std::vector<RowHandle> rows(m_rids.size());
    while (q.next()) {
        RowHandle row = rowFrom(q);
        if (const int position = positionOf(row->rid()); position >= 0)
            rows[size_t(position)] = std::move(row);
    }
    q.finish();
    m_listedRows = std::move(rows);
}

std::vector<qint64> RowReader::readIds(const SqlFragment& where, const QString& orderBy) {
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(kRowId, quotedTable());
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.sql;
    sql += orderBy;
    const Statement lease = m_statements->prepared(sql);
    QSqlQuery& q = *lease;
    m_statements->bind(q, where.values);
    m_statements->run(q, QStringLiteral("ler"));
    std::vector<qint64> rids;
    while (q.next())
        rids.push_back(q.value(0).toLongLong());
    q.finish();
    return rids;
}

void RowReader::setList(std::vector<qint64> rids) {
    forget();
    m_rids = std::move(rids);
    m_listed = true;
}

void RowReader::forget() {
    m_rids.clear();
    m_listed = false;
    m_index.clear();
    m_indexBuilt = false;
    forgetValues();
}

int RowReader::positionOf(qint64 rid) const {
    if (m_rids.size() <= size_t(kLinearSearchLimit)) {
        for (size_t i = 0; i < m_rids.size(); ++i)
            if (m_rids[i] == rid)
                return int(i);
        return -1;
    }
    if (!m_indexBuilt) {
        m_index.clear();
        m_index.reserve(qsizetype(m_rids.size()));
        for (size_t i = 0; i < m_rids.size(); ++i)
            m_index.insert(m_rids[i], int(i));
        m_indexBuilt = true;
    }
    return m_index.value(rid, -1);
}

void RowReader::removeAt(int position) {
    m_rids.erase(m_rids.begin() + position);
    m_index.clear();
    m_indexBuilt = false;
    forgetValues();
}

void RowReader::forgetValues() {
    m_listedRows.clear();
    m_blocks.clear();
}

RowHandle RowReader::rowAt(int position) {
    if (size_t(position) < m_listedRows.size())
        return m_listedRows[size_t(position)];
    const Block& b = block(position / blockSize);
    return b.rows.at(size_t(position % blockSize));
}

const RowReader::Block& RowReader::block(int index) {
    auto it = m_blocks.find(index);
    if (it == m_blocks.end()) {
        if (m_blocks.size() >= kBlocksKept) {
            auto oldest = std::min_element(
                m_blocks.begin(), m_blocks.end(),
                [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
            m_blocks.erase(oldest);
        }
        Block fresh;
        readBlock(index, fresh);
        it = m_blocks.emplace(index, std::move(fresh)).first;
    }
    it->second.lastUse = ++m_uses;
    return it->second;
}

// One statement with blockSize row ids, the same text for every block (a
// short last block repeats its last id), so it is prepared once.
void RowReader::readBlock(int index, Block& out) {
    const size_t first = size_t(index) * blockSize;
    const size_t end = std::min(m_rids.size(), first + blockSize);
    QStringList marks;
    for (int i = 0; i < blockSize; ++i)
        marks.append(QStringLiteral("?"));
    const Statement lease = m_statements->prepared(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
            .arg(m_selectList, quotedTable(), kRowId, marks.join(QLatin1Char(','))));
    QSqlQuery& q = *lease;
    for (int i = 0; i < blockSize; ++i)
        q.bindValue(i, m_rids[std::min(first + size_t(i), end - 1)]);
    m_statements->run(q, QStringLiteral("ler"));
    QHash<qint64, RowHandle> found;
    found.reserve(blockSize);
    while (q.next()) {
        RowHandle row = rowFrom(q);
        found.insert(row->rid(), std::move(row));
    }
    q.finish();
    out.rows.clear();
    for (size_t i = first; i < end; ++i)
        out.rows.push_back(found.value(m_rids[i]));
}

} // namespace velkora::data
