/*
 * Keeps a table view's current row and a dataset's cursor in step. Every dataset and model signal
 * leads to showCursorRow, which moves the view's selection to recNo inside a SyncScope. The
 * selection model's currentRowChanged leads to onViewRowChanged, which moves the cursor unless
 * m_syncing shows the change came from showCursorRow itself. When the guard or the dataset refuses
 * a move, showCursorRow is called again to undo it. Column widths are set once, from the model's
 * columns, during construction.
 */
#include "models/grid_cursor_link.h"

#include "data/data_error.h"
#include "ui/prompt.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

namespace velkora::models {

using data::Dataset;

namespace {

// RAII: marks the link as moving the view itself.
class SyncScope {
public:
    // The previous value is restored rather than cleared, so nested scopes keep the flag set until
    // the outermost one ends.
    explicit SyncScope(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~SyncScope() { m_flag = m_was; }
    SyncScope(const SyncScope&) = delete;
    SyncScope& operator=(const SyncScope&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

} // namespace

GridCursorLink::GridCursorLink(QTableView& view, DatasetModel& model, QObject* parent)
    : QObject(parent), m_view(&view), m_model(&model) {
    // Must come before selectionModel() is used below, because setModel gives the view a new
    // selection model.
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    // Grid rows are one line high: no word wrap, no row numbers.
    view.setWordWrap(false);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->hide();
    applyColumnWidths();

    Dataset& ds = model.dataset();
    connect(&ds, &Dataset::currentRowChanged, this, &GridCursorLink::showCursorRow);
    // A deleted row's successor takes its position: no new position, a new row.
    connect(&ds, &Dataset::afterScroll, this, &GridCursorLink::showCursorRow);
    // Reset, insertion and removal change the view's rows, so after each one the selection is put
    // back on the cursor's row.
    connect(&model, &QAbstractItemModel::modelReset, this, &GridCursorLink::showCursorRow);
    connect(&model, &QAbstractItemModel::rowsInserted, this, &GridCursorLink::showCursorRow);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &GridCursorLink::showCursorRow);
    connect(view.selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &GridCursorLink::onViewRowChanged);
    // Selects the cursor's row at once for a dataset that is already open.
    showCursorRow();
}

void GridCursorLink::applyColumnWidths() {
    const QFontMetrics metrics = m_view->fontMetrics();
    const Dataset& ds = m_model->dataset();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const GridColumn& column = m_model->column(c);
        // A positive column width is a count of characters; zero or less is derived from the
        // field.
        int chars = column.width;
        if (chars <= 0) {
            const data::FieldDef& f = ds.table().fields.at(ds.fieldIndex(column.field));
            // Example: a Text field of width 60 gets 40 characters and one of width 8 gets 8; any
            // other kind, or width 0, gets 10.
            chars = f.kind == data::FieldKind::Text && f.width > 0 ? qMin(f.width, 40) : 10;
        }
        // The title is never cut: a column titled "Quantidade" is at least 10 characters wide.
        chars = qMax(chars, int(column.title.size()));
        // Characters times the advance of '0', plus 12 pixels; with an 8-pixel '0', 10 characters
        // give 92 pixels.
        m_view->setColumnWidth(c, metrics.horizontalAdvance(QLatin1Char('0')) * chars + 12);
    }
}

void GridCursorLink::showCursorRow() {
    if (!m_view || !m_model || !m_model->hasDataset())
        return;
    const SyncScope scope(m_syncing);
    QItemSelectionModel* selection = m_view->selectionModel();
    // An inactive dataset, or a row the model does not hold, clears the selection instead.
    const int row = m_model->dataset().isActive() ? m_model->dataset().recNo() : -1;
    if (row < 0 || row >= m_model->rowCount()) {
        selection->clear();
        return;
    }
    // Keeps the user's column; with no current index column() is -1, so column 0 is used.
    const int column = qMax(0, selection->currentIndex().column());
    const QModelIndex target = m_model->index(row, column);
    // The index is set only when it differs, which avoids emitting one more currentRowChanged.
    if (selection->currentIndex() != target)
        selection->setCurrentIndex(target,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(target);
}

void GridCursorLink::onViewRowChanged(const QModelIndex& current) {
    // Ignores moves made by showCursorRow itself and rows reported while the model is changing.
    if (m_syncing || !current.isValid() || !m_model || !m_model->hasDataset() ||
        m_model->isChanging())
        return;
    Dataset& ds = m_model->dataset();
    if (!ds.isActive() || ds.recNo() == current.row())
        return;
    bool moved = false;
    // With no guard the move always goes ahead; a guard returning false leaves moved false.
    if (!m_guard || m_guard()) {
        try {
            ds.moveTo(current.row());
            moved = true;
        } catch (const data::DataError& e) {
            ui::Prompt::error(m_view->window(), QCoreApplication::applicationName(), e.message());
        }
    }
    // Puts the selection back on the cursor's row, which has not changed.
    if (!moved)
        showCursorRow();
}

} // namespace velkora::models
