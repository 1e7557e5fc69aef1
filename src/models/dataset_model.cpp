/*
 * Presents a dataset's rows as a Qt table model, with one column per GridColumn resolved once to a
 * field index and its check values. Reads come straight from the dataset's rows by index. The
 * constructor relays the dataset's insert, remove and reset signals as the matching begin/end
 * model calls, and m_changing marks the span between them. Edits from a view go through
 * writeField(), which moves the dataset's cursor, edits, sets and posts, and reports any DataError
 * through the prompt.
 */
#include "models/dataset_model.h"

#include "data/data_error.h"
#include "models/check_box_binding.h"
#include "ui/prompt.h"

#include <QCoreApplication>

namespace velkora::models {

using data::Dataset;

DatasetModel::DatasetModel(Dataset& dataset, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(&dataset) {
    for (const GridColumn& c : std::as_const(columns)) {
        const int index = dataset.fieldIndex(c.field);
        // Check values are resolved here once, so setData() writes the same pair that data() later
        // compares against.
        const auto [on, off] =
            checkValues(dataset.table().fields.at(index), c.checked, c.unchecked);
        m_bound.append({c, index, on, off});
    }

    // A view reacting to a change in flight (its current row removed) must
    // not move the cursor inside the dataset's own change: see isChanging().
    connect(&dataset, &Dataset::rowsAboutToBeInserted, this, [this](int first, int last) {
        m_changing = true;
        beginInsertRows({}, first, last);
    });
    connect(&dataset, &Dataset::rowsInserted, this, [this] {
        endInsertRows();
        m_changing = false;
    });
    connect(&dataset, &Dataset::rowsAboutToBeRemoved, this, [this](int first, int last) {
        m_changing = true;
        beginRemoveRows({}, first, last);
    });
    connect(&dataset, &Dataset::rowsRemoved, this, [this] {
        endRemoveRows();
        m_changing = false;
    });
    connect(&dataset, &Dataset::viewAboutToBeReset, this, [this] {
        m_changing = true;
        beginResetModel();
    });
    connect(&dataset, &Dataset::viewReset, this, [this] {
        endResetModel();
        m_changing = false;
    });
    // rowCount() gives 0 once m_dataset is null, and this empty reset makes views drop the rows
    // they held.
    connect(&dataset, &QObject::destroyed, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&dataset, &Dataset::rowChanged, this, [this](int row) {
        // The whole row is refreshed, since any column may show the changed field; out-of-range
        // rows and a model without columns emit nothing.
        if (row >= 0 && row < rowCount() && !m_bound.isEmpty())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void DatasetModel::setRowRule(RowRule rule) {
    m_rowRule = std::move(rule);
    // A new rule can change every row's look, so every cell is announced; an empty model emits
    // nothing, which avoids an invalid range.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

const data::FieldDef& DatasetModel::fieldOf(int column) const {
    return m_dataset->table().fields.at(m_bound.at(column).fieldIndex);
}

QVariant DatasetModel::value(int row, const QString& fieldName) const {
    // A bad row or a destroyed dataset gives an invalid QVariant rather than an error.
    if (!m_dataset || row < 0 || row >= rowCount())
        return {};
    return m_dataset->rowValue(row, m_dataset->fieldIndex(fieldName));
}

bool DatasetModel::holds(const QModelIndex& index) const {
    // Rejects indexes from other models and ones left over from before the rows shrank.
    return index.isValid() && index.model() == this && index.row() < rowCount() &&
           index.column() < columnCount();
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    // An inactive dataset shows as empty; a valid parent gives 0, which keeps the model a flat
    // table.
    if (parent.isValid() || !m_dataset || !m_dataset->isActive())
        return 0;
    return m_dataset->rowCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_bound.size());
}

QString DatasetModel::shown(int column, const QVariant& value) const {
    const data::FieldDef& f = fieldOf(column);
    // A column's own number form wins; without one, display_format::text() chooses by field kind.
    if (const auto& form = m_bound.at(column).column.numberForm)
        return display_format::number(value, *form);
    return display_format::text(f, value);
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!holds(index))
        return {};
    const Bound& b = m_bound.at(index.column());
    const bool check = b.column.edit == GridColumn::Edit::Check;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A check column carries no text, only a check state, so the view draws just the mark.
        if (check)
            return {};
        return shown(index.column(), m_dataset->rowValue(index.row(), b.fieldIndex));
    case Qt::CheckStateRole:
        if (!check)
            return {};
        // Only the checked value is compared, so a stored value matching neither value shows
        // unchecked.
        return isChecked(fieldOf(index.column()), m_dataset->rowValue(index.row(), b.fieldIndex),
                         b.checked)
                   ? Qt::Checked
                   : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        if (b.column.alignment)
            return QVariant::fromValue(b.column.alignment);
        const data::FieldKind kind = fieldOf(index.column()).kind;
        const bool number = kind == data::FieldKind::Float || kind == data::FieldKind::SmallInt ||
                            kind == data::FieldKind::Integer || kind == data::FieldKind::AutoInc;
        // Example: a Float column with no alignment set gives right and vertically centred; a Date
        // or Text column gives left and vertically centred.
        return QVariant::fromValue((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
    case Qt::FontRole: {
        if (!m_rowRule)
            return {};
        // The rule is called anew for each of the three roles of each cell, so its cost is paid up
        // to three times per cell.
        const RowLook look = m_rowRule(*this, index.row());
        if (role == Qt::ForegroundRole && look.foreground)
            return *look.foreground;
        if (role == Qt::BackgroundRole && look.background)
            return *look.background;
        if (role == Qt::FontRole && look.font)
            return *look.font;
        return {};
    }
    default:
        return {};
    }
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!holds(index))
        return false;
    const Bound& b = m_bound.at(index.column());
    if (b.column.edit == GridColumn::Edit::Check && role == Qt::CheckStateRole) {
        // The view sends the check state as an int; anything but Qt::Checked writes the unchecked
        // value.
        const bool on = value.toInt() == Qt::Checked;
        return writeField(index.row(), b.fieldIndex, on ? b.checked : b.unchecked);
    }
    if (b.column.edit == GridColumn::Edit::Text && role == Qt::EditRole) {
        // fromText() throws for a typed date it cannot read; that error is reported here, while
        // writeField() reports its own errors.
        try {
            return writeField(index.row(), b.fieldIndex,
                              display_format::fromText(fieldOf(index.column()), value.toString()));
        } catch (const data::DataError& e) {
            ui::Prompt::error(nullptr, QCoreApplication::applicationName(), e.message());
            return false;
        }
    }
    // Any other role, and any write to a read-only column, is refused.
    return false;
}

bool DatasetModel::writeField(int row, int fieldIndex, const QVariant& value) {
    Dataset& ds = *m_dataset;
    // A row already in edit (by a form) stays in edit; any other row is
    // edited and posted here. Moving away posts another row's pending edit.
    const bool keepEditing = ds.isEditing() && ds.recNo() == row;
    // Records whether this call began the edit, so a failure cancels only an edit it started and
    // never the form's own.
    bool started = false;
    try {
        if (ds.recNo() != row)
            ds.moveTo(row);
        if (!ds.isEditing()) {
            ds.edit();
            started = true;
        }
        ds.setValueAt(fieldIndex, value);
        if (!keepEditing)
            ds.post();
        return true;
    } catch (const data::DataError& e) {
        // A row this cell put into edit goes back as stored.
        if (started && ds.isEditing())
            ds.cancel();
        ui::Prompt::error(nullptr, QCoreApplication::applicationName(), e.message());
        return false;
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and sections out of range fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& c = m_bound.at(section).column;
    // An empty title shows the field name instead.
    if (role == Qt::DisplayRole)
        return c.title.isEmpty() ? c.field : c.title;
    if (role == Qt::TextAlignmentRole && c.alignment)
        return QVariant::fromValue(c.alignment);
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    if (!holds(index))
        return Qt::NoItemFlags;
    // Every cell is enabled and selectable; a Text column adds editing and a Check column adds a
    // user check mark.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    switch (m_bound.at(index.column()).column.edit) {
    case GridColumn::Edit::Text:
        f |= Qt::ItemIsEditable;
        break;
    case GridColumn::Edit::Check:
        f |= Qt::ItemIsUserCheckable;
        break;
    case GridColumn::Edit::None:
        break;
    }
    return f;
}

} // namespace velkora::models
