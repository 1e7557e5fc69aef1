#pragma once

#include "registers/name_ordered_rows.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace velkora::registers {

// The rows of a look-up's list for a grid: every row whose name begins with
// the filter, in Portuguese order, read a page at a time as the grid scrolls
// down to them (canFetchMore/fetchMore), so a table of any size opens at
// once and nothing is left out.
class LookupListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kPageSize = 100;

    LookupListModel(const NameOrderedRows& rows, QStringList titles, QObject* parent = nullptr);

    // Lists the rows that begin with prefix, from the first. Throws DataError.
    void setPrefix(const QString& prefix);
    QString prefix() const { return m_prefix; }
    const NameOrderedRows::Row& row(int index) const { return m_rows.at(index); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // The store refused a page; the rows read so far stay listed.
    void readFailed(const QString& message);

private:
    const NameOrderedRows& m_source;
    QStringList m_titles;
    QString m_prefix;
    QList<NameOrderedRows::Row> m_rows;
    bool m_complete = true;
};

} // namespace velkora::registers
