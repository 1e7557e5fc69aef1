#pragma once

#include <QColor>
#include <QList>

class QTableView;

namespace velkora::service {

// The colours of one grid column: its cells, and its title's background,
// text, alignment and weight. An invalid colour keeps the view's own.
struct ColumnColours {
    QColor cells;
    QColor titleBackground;
    QColor titleText;
    Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool boldTitle = false;
};

// Paints the view's columns and column titles in the given colours, in
// column order. Call after the view has its model.
void colourColumns(QTableView& view, const QList<ColumnColours>& columns);

} // namespace velkora::service
