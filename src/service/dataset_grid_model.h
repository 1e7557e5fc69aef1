#pragma once

#include "data/dataset.h"
#include "models/display_format.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>

class QTableView;

namespace velkora::service {

// A read-only grid over a dataset's view: the columns the window declares,
// rows read by position (a screen at a time) and kept in step with the
// cursor's row signals. It moves the cursor when the user picks a row.
class DatasetGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Column {
        Column(QString fieldName, QString caption,
               models::NumberForm numberForm = models::NumberForm::General, int chars = 10)
            : field(std::move(fieldName)), title(std::move(caption)), form(numberForm),
              width(chars) {}
        // Colours of the column's cells and of its title.
        Column& coloured(QColor cells, QColor titleBack = QColor(), QColor titleFore = QColor()) {
            background = cells;
            titleBackground = titleBack;
            titleForeground = titleFore;
            return *this;
        }
        Column& titled(Qt::Alignment alignment, bool bold) {
            titleAlignment = alignment;
            boldTitle = bold;
            return *this;
        }

        QString field;
        QString title;
        models::NumberForm form = models::NumberForm::General;
        int width = 10; // in characters
        QColor background;
        QColor titleBackground;
        QColor titleForeground;
        Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        bool boldTitle = false;
    };

    DatasetGridModel(data::Dataset& dataset, QList<Column> columns, QObject* parent = nullptr);

    data::Dataset* dataset() const { return m_dataset; }
    const QList<Column>& columns() const { return m_columns; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QPointer<data::Dataset> m_dataset;
    QList<Column> m_columns;
    QList<int> m_fieldIndexes;
};

// Sets a view's column widths from the model's widths in characters and
// keeps the view's current row on the cursor's row and the other way round.
void linkGridToCursor(QTableView* view, DatasetGridModel* model);

} // namespace velkora::service
