/*
 * Builds and uses the link from a detail Dataset to its master. The constructor turns the
 * semicolon-separated field names on each side into FieldDef pointers into the two tables' field
 * lists, and rejects cycles and counts that do not match. condition() turns the master's current
 * row into an equality filter on the detail fields, and fillNewRow() copies the same values into a
 * new detail row. Both read the master through masterValue(). A destroyed master reads as null
 * through QPointer.
 */
#include "data/master_link.h"

#include "data/data_error.h"
#include "data/dataset.h"
#include "data/field_value.h"

namespace velkora::data {

namespace {
// A condition no row meets, returned whenever the master gives no usable key.
const SqlFragment kNoRows{QStringLiteral("1 = 0"), {}};
} // namespace

MasterLink::MasterLink(Dataset* master, const Dataset& detail, const QString& masterFields,
                       const QString& detailFields)
    : m_master(master) {
    if (!master)
        return;
    const TableDef& table = detail.table();
    // Walks up the chain of masters from the new master; finding the detail there would close a
    // cycle, for example B made master of A while A is already master of B.
    for (const Dataset* up = master; up; up = up->master())
        if (up == &detail)
            throw DataError(
                QStringLiteral("A tabela %1 não pode ser mestre de si mesma.").arg(table.name));
    for (const QString& n : detailFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const FieldDef* f = table.field(n.trimmed());
        if (!f)
            throw DataError(
                QStringLiteral("O campo %1 não existe na tabela %2.").arg(n.trimmed(), table.name));
        m_detailFields.append(f);
    }
    for (const QString& n : masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const FieldDef* f = master->table().field(n.trimmed());
        if (!f || !master->hasField(n))
            throw DataError(QStringLiteral("O campo %1 não existe na tabela %2.")
                                .arg(n.trimmed(), master->table().name));
        m_masterFields.append(f);
    }
    // At least one pair is needed: empty lists, or "a;b" against "c" (2 against 1), throw.
    if (m_detailFields.isEmpty() || m_detailFields.size() != m_masterFields.size())
        throw DataError(QStringLiteral("Ligação mestre-detalhe inválida entre %1 (%2) e %3 (%4).")
                            .arg(master->table().name, masterFields, table.name, detailFields));
}

QVariant MasterLink::masterValue(qsizetype link) const {
    const Dataset& master = *m_master;
    // The pointer difference is the field's column index, which holds because m_masterFields point
    // into master->table().fields.
    return master.valueAt(int(m_masterFields.at(link) - master.table().fields.constData()));
}

SqlFragment MasterLink::condition() const {
    if (!isLinked())
        return {};
    const Dataset* master = m_master.data();
    // An empty master gives no rows unless it is editing; then its current values still serve as
    // the key.
    if (!master || !master->isActive() || (master->isEmpty() && !master->isEditing()))
        return kNoRows;
    QList<FilterExpression> range;
    for (qsizetype i = 0; i < m_detailFields.size(); ++i) {
        const FieldDef& detail = *m_detailFields.at(i);
        QVariant v;
        try {
            // A master value the detail field's type cannot take drops every row instead of
            // leaving the detail unfiltered.
            v = field_value::convert(detail, masterValue(i));
        } catch (const DataError&) {
            return kNoRows;
        }
        if (v.isNull()) // an empty master key has no details
            return kNoRows;
        range.append(FilterExpression::compare(detail, FilterExpression::Op::Equal, v));
    }
    // Every pair must hold at once, for example detail1 = v1 AND detail2 = v2, written in the
    // master database's dialect.
    return FilterExpression::allOf(range).toSql(master->database().dialect());
}

void MasterLink::fillNewRow(const TableDef& detailTable, QVariantList& values,
                            std::vector<bool>& changed) const {
    const Dataset* master = m_master.data();
    if (!isLinked() || !master || !master->isActive())
        return;
    for (qsizetype i = 0; i < m_detailFields.size(); ++i) {
        // Requires the FieldDef pointers to point into detailTable.fields; values and changed use
        // the same column index.
        const int d = int(m_detailFields.at(i) - detailTable.fields.constData());
        try {
            values[d] = field_value::coerce(*m_detailFields.at(i), masterValue(i));
            // Marked only after coerce succeeds, so a rejected value leaves the column neither
            // filled nor flagged.
            changed[size_t(d)] = true;
        } catch (const DataError&) {
            // left empty: the master's value does not fit the detail field
        }
    }
}

} // namespace velkora::data
