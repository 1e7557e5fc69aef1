/*
 * Serves the look-up rows to a view in pages of kPageSize read from NameOrderedRows. setPrefix
 * replaces the list with the first page; while the last page read was full, the view's fetchMore
 * asks for the page after the last row's position, so each page goes on where the previous one
 * stopped.
 */
#include "registers/lookup_list_model.h"

#include "data/data_error.h"

namespace velkora::registers {

LookupListModel::LookupListModel(const NameOrderedRows& rows, QStringList titles, QObject* parent)
    : QAbstractTableModel(parent), m_source(rows), m_titles(std::move(titles)) {}

void LookupListModel::setPrefix(const QString& prefix) {
    // Read before the reset, so a thrown DataError leaves the old rows and prefix. Fewer than 100
    // rows mark the list complete; exactly 100 leave one more fetch, which returns empty.
    QList<NameOrderedRows::Row> first = m_source.page(prefix, std::nullopt, kPageSize);
    beginResetModel();
    m_prefix = prefix;
    m_complete = first.size() < kPageSize;
    m_rows = std::move(first);
    endResetModel();
}

int LookupListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LookupListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant LookupListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    // A column past the row's values gives an empty QVariant through value().
    return m_rows.at(index.row()).values.value(index.column());
}

QVariant LookupListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_titles.value(section);
}

bool LookupListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !m_complete;
}

void LookupListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    QList<NameOrderedRows::Row> more;
    try {
        // m_rows is not empty here, because m_complete is false only after a full page.
        more = m_source.page(m_prefix, m_rows.last().position, kPageSize);
    } catch (const data::DataError& e) {
        m_complete = true; // asked again only by a new filter
        emit readFailed(e.message());
        return;
    }
    m_complete = more.size() < kPageSize;
    if (more.isEmpty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(more.size()) - 1);
    m_rows.append(std::move(more));
    endInsertRows();
}

} // namespace velkora::registers
