/*
 * Colours a table view column by column: a delegate for each coloured column paints its cells'
 * background, and a replacement horizontal header paints the titles that have a background colour.
 * colourColumns swaps in the header and sets back the widths the old header had, so it needs the
 * view's model and widths already in place.
 */
#include "service/grid_colours.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

namespace velkora::service {

namespace {

class CellColourDelegate : public QStyledItemDelegate {
public:
    CellColourDelegate(QColor colour, QObject* parent)
        : QStyledItemDelegate(parent), m_colour(colour) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Set after the base initialisation, so the fixed colour overrides any BackgroundRole the
        // model gives.
        option->backgroundBrush = m_colour;
    }

private:
    QColor m_colour;
};

class ColouredHeader : public QHeaderView {
public:
    ColouredHeader(QList<ColumnColours> columns, QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent), m_columns(std::move(columns)) {
        setSectionsClickable(true);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override {
        // Titles beyond the list or without a background colour are drawn by the standard header.
        if (section < 0 || section >= m_columns.size() ||
            !m_columns.at(section).titleBackground.isValid()) {
            QHeaderView::paintSection(painter, rect, section);
            return;
        }
        const ColumnColours& c = m_columns.at(section);
        painter->save();
        painter->fillRect(rect, c.titleBackground);
        // Without a text colour the palette's window text is used.
        painter->setPen(c.titleText.isValid() ? c.titleText
                                              : palette().color(QPalette::WindowText));
        QFont font(QStringLiteral("Arial"));
        font.setBold(c.boldTitle);
        painter->setFont(font);
        const QString title =
            model() ? model()->headerData(section, orientation()).toString() : QString();
        // The title text is inset 3 pixels on each side within the section.
        painter->drawText(rect.adjusted(3, 0, -3, 0), int(c.titleAlignment), title);
        painter->restore();
    }

private:
    QList<ColumnColours> m_columns;
};

} // namespace

void colourColumns(QTableView& view, const QList<ColumnColours>& columns) {
    // The new header starts with its own section sizes, so the widths are saved first and set
    // again once it is installed.
    QList<int> widths;
    for (int c = 0; c < view.model()->columnCount(); ++c)
        widths.append(view.columnWidth(c));
    view.setHorizontalHeader(new ColouredHeader(columns, &view));
    for (int c = 0; c < widths.size(); ++c)
        view.setColumnWidth(c, widths.at(c));
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).cells.isValid())
            view.setItemDelegateForColumn(c, new CellColourDelegate(columns.at(c).cells, &view));
}

} // namespace velkora::service
