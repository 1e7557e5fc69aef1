#pragma once

#include "data/dataset.h"
#include "models/display_format.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

namespace velkora::models {

// One column of a grid over a dataset.
struct GridColumn {
    QString field;
    QString title;
    int width = 0; // in characters; 0: the field's width, or 10
    // 0: numbers to the right, the rest to the left.
    Qt::Alignment alignment = {};
    // How a number field shows; by default money for a float field.
    std::optional<NumberForm> numberForm = std::nullopt;
    enum class Edit {
        None,  // read only
        Text,  // typed in place ("Quantidade")
        Check, // a check mark (the kitchen flag "Imprime": "SIM"/"NAO")
    };
    Edit edit = Edit::None;
    // For a check column: the values written; by default true/false for a
    // truth field and "SIM"/"NAO" for a text field.
    QVariant checked = {};
    QVariant unchecked = {};
};

// How one row looks, by the window's rule (the comanda and cash grids
// colour rows by their content). Unset parts keep the view's look.
struct RowLook {
    std::optional<QColor> foreground;
    std::optional<QColor> background;
    std::optional<QFont> font;
};

// A table model over a dataset's view: one row per row of the view, in its
// order, read through the dataset's row cache without moving its cursor. It
// follows the dataset's row signals, so a view attached to it keeps its
// place when rows come and go. Editable columns write through the cursor:
// move, edit, set, post; a refusal goes to the user through the prompt seam
// and leaves the row as stored.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using RowRule = std::function<RowLook(const DatasetModel& model, int row)>;

    DatasetModel(data::Dataset& dataset, QList<GridColumn> columns, QObject* parent = nullptr);

    // The dataset shown; a model whose dataset was destroyed shows no rows.
    bool hasDataset() const { return !m_dataset.isNull(); }
    data::Dataset& dataset() const { return *m_dataset; }
    const GridColumn& column(int column) const { return m_bound.at(column).column; }
    void setRowRule(RowRule rule);
    // True between the dataset's announcement of a change of rows and its
    // end: views must not move the cursor then.
    bool isChanging() const { return m_changing; }

    // Row r's value of a field, as stored (for row rules and tests).
    QVariant value(int row, const QString& fieldName) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Bound {
        GridColumn column;
        int fieldIndex;
        QVariant checked;
        QVariant unchecked;
    };
    // A valid index of this model, inside the view.
    bool holds(const QModelIndex& index) const;
    const data::FieldDef& fieldOf(int column) const;
    QString shown(int column, const QVariant& value) const;
    // Writes one field of one row through the cursor; false when refused.
    bool writeField(int row, int fieldIndex, const QVariant& value);

    QPointer<data::Dataset> m_dataset;
    QList<Bound> m_bound;
    RowRule m_rowRule;
    bool m_changing = false;
};

} // namespace velkora::models
