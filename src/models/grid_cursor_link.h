#pragma once

#include "models/dataset_model.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QModelIndex;
class QTableView;

namespace velkora::models {

// Ties a QTableView to its model's dataset both ways: the view's current row
// follows the cursor, and a click or an arrow key moves the cursor. A move
// the dataset refuses (a pending edit that cannot be posted) is reported
// through the prompt seam and the view goes back to the cursor's row.
class GridCursorLink : public QObject {
    Q_OBJECT

public:
    // Sets the model on the view: whole rows selected, one at a time, column
    // widths from the model's columns.
    GridCursorLink(QTableView& view, DatasetModel& model, QObject* parent = nullptr);

    // Asked before the cursor follows the view (a form flushing its bound
    // editors); false keeps the cursor where it is.
    void setMoveGuard(std::function<bool()> guard) { m_guard = std::move(guard); }

    // Puts the view's current row on the cursor's row.
    void showCursorRow();

private:
    void onViewRowChanged(const QModelIndex& current);
    void applyColumnWidths();

    QPointer<QTableView> m_view;
    QPointer<DatasetModel> m_model;
    std::function<bool()> m_guard;
    bool m_syncing = false;
};

} // namespace velkora::models
