/*
 * Presents a Dataset's rows as a read-only Qt table and ties a QTableView's current row to the
 * dataset's cursor. The model looks up each column's field index once and reads cells by row
 * position through rowValue. It turns the dataset's row, reset, open and close signals into the
 * matching begin and end calls of QAbstractTableModel, so the view learns of every change between
 * its two halves. linkGridToCursor sets up the view and wires both directions: cursor moves select
 * the row, and the view's current row or a press moves the cursor.
 */
#include "service/dataset_grid_model.h"

#include "data/dataset.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

namespace velkora::service {

using data::Dataset;

DatasetGridModel::DatasetGridModel(Dataset& dataset, QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(&dataset), m_columns(std::move(columns)) {
    // Looked up once, in column order, so m_fieldIndexes.at(c) pairs with m_columns.at(c) for
    // every column and data() never searches by name.
    for (const Column& c : m_columns)
        m_fieldIndexes.append(dataset.fieldIndex(c.field));
    // Each about-to signal opens the model change and its done signal closes it; they must arrive
    // in that order, or the view's begin and end bookkeeping is unbalanced.
    connect(&dataset, &Dataset::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(&dataset, &Dataset::rowsInserted, this, [this] { endInsertRows(); });
    connect(&dataset, &Dataset::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(&dataset, &Dataset::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(&dataset, &Dataset::viewAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&dataset, &Dataset::viewReset, this, [this] { endResetModel(); });
    // Opening and closing send no about-to signal, so the whole reset is done at once: rowCount
    // answers 0 while the dataset is not active and its row count once it is.
    connect(&dataset, &Dataset::afterOpen, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&dataset, &Dataset::afterClose, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // A changed row repaints all its cells, from column 0 to the last.
    connect(&dataset, &Dataset::rowChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
}

int DatasetGridModel::rowCount(const QModelIndex& parent) const {
    // The table is flat, so a valid parent has no children; a closed dataset, or one destroyed
    // (the QPointer is then null), shows no rows.
    if (parent.isValid() || !m_dataset || !m_dataset->isActive())
        return 0;
    return m_dataset->rowCount();
}

int DatasetGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetGridModel::data(const QModelIndex& index, int role) const {
    // Columns beyond the declared list and a destroyed dataset give an empty value, which the view
    // draws as nothing.
    if (!index.isValid() || !m_dataset || index.column() >= m_columns.size())
        return {};
    const Column& column = m_columns.at(index.column());
    switch (role) {
    // Numeric fields are formatted with the column's number form; text fields ignore the form and
    // are formatted from their field definition.
    case Qt::DisplayRole: {
        const int field = m_fieldIndexes.at(index.column());
        const QVariant value = m_dataset->rowValue(index.row(), field);
        const data::FieldDef& def = m_dataset->table().fields.at(field);
        if (models::display_format::isNumber(def))
            return models::display_format::number(value, column.form);
        return models::display_format::text(def, value);
    }
    // Numbers are right-aligned and everything else left-aligned, both vertically centred, using
    // the same field test as the display branch.
    case Qt::TextAlignmentRole:
        if (models::display_format::isNumber(
                m_dataset->table().fields.at(m_fieldIndexes.at(index.column()))))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // An invalid colour gives an empty QVariant, so the view's own background stays.
        return column.background.isValid() ? QVariant(column.background) : QVariant();
    default:
        return {};
    }
}

QVariant DatasetGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and sections beyond the declared columns fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const Column& column = m_columns.at(section);
    switch (role) {
    case Qt::DisplayRole:
        return column.title;
    case Qt::BackgroundRole:
        return column.titleBackground.isValid() ? QVariant(column.titleBackground) : QVariant();
    case Qt::ForegroundRole:
        return column.titleForeground.isValid() ? QVariant(column.titleForeground) : QVariant();
    case Qt::TextAlignmentRole:
        return int(column.titleAlignment);
    case Qt::FontRole:
        // A bold title is drawn in Arial; a non-bold one returns nothing and keeps the view's
        // font.
        if (column.boldTitle) {
            QFont font(QStringLiteral("Arial"));
            font.setBold(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

void linkGridToCursor(QTableView* view, DatasetGridModel* model) {
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Widths are kept in characters: a width of 10 with an average character width of 7 pixels
    // gives 10 * 7 + 8 = 78 pixels.
    const int charWidth = view->fontMetrics().averageCharWidth();
    for (int c = 0; c < model->columns().size(); ++c)
        view->setColumnWidth(c, model->columns().at(c).width * charWidth + 8);
    Dataset* dataset = model->dataset();
    // Puts the view's current index on the cursor's row and keeps the user's column, or column 0
    // when there is no current index (its column is then -1). It does nothing when that row is
    // already current, so the view's own currentRowChanged does not call moveTo back.
    auto showCursor = [view, model] {
        Dataset* ds = model->dataset();
        if (!ds || !ds->isActive())
            return;
        // A recNo outside 0 to rowCount - 1, as in an empty dataset, leaves the view alone.
        const int row = ds->recNo();
        if (row < 0 || row >= model->rowCount())
            return;
        if (view->currentIndex().row() != row)
            view->setCurrentIndex(model->index(row, qMax(0, view->currentIndex().column())));
    };
    QObject::connect(dataset, &Dataset::currentRowChanged, view, showCursor);
    // A reset clears the view's current index, so the cursor's row is shown again.
    QObject::connect(dataset, &Dataset::viewReset, view, showCursor);
    // The other direction: a new current row in the view moves the cursor, except while the
    // dataset is editing, when the cursor stays on the edited record.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                     [model](const QModelIndex& current) {
                         Dataset* ds = model->dataset();
                         if (!ds || !current.isValid() || ds->isEditing())
                             return;
                         // This check ends the round trip: after showCursor sets the view from the
                         // cursor, this handler finds the two rows equal.
                         if (ds->recNo() != current.row())
                             ds->moveTo(current.row());
                     });
    // A click on the row already current in the view moves the cursor too.
    QObject::connect(view, &QAbstractItemView::pressed, view, [model](const QModelIndex& index) {
        Dataset* ds = model->dataset();
        if (ds && index.isValid() && !ds->isEditing() && ds->recNo() != index.row())
            ds->moveTo(index.row());
    });
    // The first sync, so a view linked to an open dataset starts on the cursor's row.
    showCursor();
}

} // namespace velkora::service
