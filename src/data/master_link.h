#pragma once

#include "data/filter_expression.h"
#include "data/schema.h"

#include <QList>
#include <QPointer>
#include <QVariant>
#include <vector>

namespace velkora::data {

class Dataset;

// The link of a detail cursor to its master: the detail shows only the rows
// whose detail fields equal the master's current row's master fields.
class MasterLink {
public:
    MasterLink() = default;
    // Checks the link: fields that exist on both sides, as many on each,
    // and no cursor its own master. Throws DataError naming the tables.
    MasterLink(Dataset* master, const Dataset& detail, const QString& masterFields,
               const QString& detailFields);

    Dataset* master() const { return m_master.data(); }
    bool isLinked() const { return !m_detailFields.isEmpty(); }
    // The detail's fields the link holds to the master's values.
    const QList<const FieldDef*>& detailFields() const { return m_detailFields; }

    // The detail's rows for the master's current row. A closed or empty
    // master, an empty key or a key the detail field cannot hold has no
    // rows at all.
    SqlFragment condition() const;
    // A new detail row belongs to the master's current row: its link fields
    // take the master's values (a value the field cannot hold stays empty).
    void fillNewRow(const TableDef& detailTable, QVariantList& values,
                    std::vector<bool>& changed) const;

private:
    QVariant masterValue(qsizetype link) const;

    QPointer<Dataset> m_master;
    QList<const FieldDef*> m_masterFields;
    QList<const FieldDef*> m_detailFields;
};

} // namespace velkora::data
