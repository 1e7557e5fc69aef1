/*
 * Builds and drives the table map: two halves of thirty tiles each, stacked in one fixed area,
 * each with a button that shows it and hides the other. While a half is shown, a one-second timer
 * asks OrderChanges whether the orders moved, and only then has TableOccupancy read the shown
 * range. showTile repaints a tile only when its state flips. Clicks and double clicks reach this
 * object through its event filter, which maps the watched widget back to its table, opens the
 * comanda window and then reads the map again.
 */
#include "shell/table_map.h"

#include "data/data_error.h"
#include "data/database.h"
#include "service/comanda_window.h"
#include "shell/comanda_launcher.h"
#include "shell/sale_choice.h"
#include "shell/table_occupancy.h"
#include "ui/company_colours.h"
#include "ui/prompt.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velkora::shell {

namespace {

const QColor kOccupiedColour(0x8E, 0x04, 0x04);
const QColor kFreeColour(0x0F, 0x2F, 0x14);
const QString kShowFirst = QStringLiteral("Exibe 001 a 030");
const QString kHideFirst = QStringLiteral("Oculta 001 a 030");
const QString kShowSecond = QStringLiteral("Exibe 031 a 060");
const QString kHideSecond = QStringLiteral("Oculta 031 a 060");

// The steps are one or two pixels larger than a tile, leaving a gap between tiles; six columns by
// five rows give the thirty tiles of a half, in an area of 636 by 455 pixels.
constexpr int kTileWidth = 105;
constexpr int kTileHeight = 89;
constexpr int kStepAcross = 106;
constexpr int kStepDown = 91;
constexpr int kColumns = 6;
constexpr int kRows = 5;

QFont verdanaBold(int points) {
    QFont font(QStringLiteral("Verdana"), points);
    font.setBold(true);
    return font;
}

// The same colour whether the control is enabled or not: a free tile is
// disabled but keeps its green and its white captions.
void paint(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette pal = widget->palette();
    // setColor without a colour group sets every group, disabled included, which is what keeps a
    // disabled free tile green.
    pal.setColor(role, colour);
    widget->setPalette(pal);
}

// A table with two chairs, seen from above: our own drawing, the same on
// every tile.
QPixmap tablePicture() {
    // Drawn once, on the first call; every tile then shows the same pixmap. The chairs and the
    // table top are placed symmetrically about the middle of the 105-pixel width.
    static const QPixmap picture = [] {
        QPixmap pixmap(kTileWidth, 56);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor wood(0xC8, 0x9B, 0x62);
        const QColor seat(0x8B, 0x5A, 0x2B);
        p.setPen(QPen(seat.darker(140), 1.5));
        p.setBrush(seat);
        p.drawRoundedRect(QRectF(10, 16, 16, 24), 4, 4); // left chair
        p.drawRoundedRect(QRectF(79, 16, 16, 24), 4, 4); // right chair
        p.setBrush(wood);
        p.drawRoundedRect(QRectF(28, 6, 49, 44), 6, 6); // table top
        return pixmap;
    }();
    return picture;
}

} // namespace

// Both halves start hidden and the timer stopped, so nothing is read from the database until a
// half's button is pressed.
TableMap::TableMap(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TableMap"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
        return b;
    };
    m_firstButton = button("Button30", kShowFirst);
    m_secondButton = button("Button10", kShowSecond);
    m_refreshButton = button("Button31", QStringLiteral("Atualiza"));
    m_refreshButton->hide();
    buttons->addStretch();
    column->addLayout(buttons);

    // Both halves take the same place; at most one of them is shown.
    auto* area = new QWidget(this);
    // The area has the same fixed size as each half, so swapping halves never moves the rest of
    // the layout.
    area->setFixedSize(kColumns * kStepAcross, kRows * kStepDown);
    m_firstHalf = buildHalf("Panel5", 1, kFreeColour);
    m_firstHalf->setParent(area);
    // The colour passed here is only the tiles' look before the first reading; since no tile is
    // painted yet, the first showTile repaints each one whatever its state.
    m_secondHalf = buildHalf("pnlMesas", kTablesPerHalf + 1, ui::kPanelTitleNavy);
    m_secondHalf->setParent(area);
    column->addWidget(area);
    column->addStretch();

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    // The timer is started and stopped only by toggleHalf.
    m_timer->setInterval(kRefreshMs);

    connect(m_firstButton, &QPushButton::clicked, this, &TableMap::toggleFirstHalf);
    connect(m_secondButton, &QPushButton::clicked, this, &TableMap::toggleSecondHalf);
    connect(m_refreshButton, &QPushButton::clicked, this, &TableMap::refresh);
    connect(m_timer, &QTimer::timeout, this, &TableMap::refreshIfChanged);
}

QWidget* TableMap::buildHalf(const char* name, int firstTable, const QColor& colour) {
    // Created without a parent; the caller places it in the shared area.
    auto* half = new QWidget;
    half->setObjectName(QLatin1String(name));
    half->setFixedSize(kColumns * kStepAcross, kRows * kStepDown);
    half->hide();
    // Double clicks on a free (disabled) tile reach the half.
    half->installEventFilter(this);
    // Table numbers run from firstTable to firstTable + 29, so 1 to 30 for the first half and 31
    // to 60 for the second.
    for (int table = firstTable; table < firstTable + kTablesPerHalf; ++table)
        buildTile(half, table, colour);
    return half;
}

void TableMap::buildTile(QWidget* half, int table, const QColor& colour) {
    // A two-digit number for the object names, e.g. table 7 gives "07" and "pnlmesa07", table 45
    // gives "45".
    const QString number = QStringLiteral("%1").arg(table, 2, 10, QLatin1Char('0'));
    // The position within the half: table 37 gives k 6, so column 0 and row 1, placed at x 0, y
    // 91.
    const int k = (table - 1) % kTablesPerHalf;
    Tile& tile = m_tiles[table - 1];

    tile.panel = new QFrame(half);
    tile.panel->setObjectName(QStringLiteral("pnlmesa") + number);
    tile.panel->setGeometry((k % kColumns) * kStepAcross, (k / kColumns) * kStepDown, kTileWidth,
                            kTileHeight);
    tile.panel->setAutoFillBackground(true);
    auto* rows = new QVBoxLayout(tile.panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    auto caption = [&](const QString& name) {
        auto* label = new QLabel(tile.panel);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(verdanaBold(7));
        label->setAutoFillBackground(true);
        paint(label, QPalette::WindowText, Qt::white);
        rows->addWidget(label);
        return label;
    };
    tile.status = caption(QStringLiteral("lbl") + number);
    tile.status->setText(QStringLiteral("Livre"));
    tile.customer = caption(QStringLiteral("LCliente") + number);
    // The name label does not fill its background, so the panel's colour shows behind it; the
    // status label fills its own and is painted separately.
    tile.customer->setAutoFillBackground(false);

    tile.picture = new QLabel(tile.panel);
    // Names run from Image4 for table 1 to Image63 for table 60.
    tile.picture->setObjectName(QStringLiteral("Image%1").arg(table + 3));
    tile.picture->setPixmap(tablePicture());
    tile.picture->setAlignment(Qt::AlignCenter);
    tile.picture->setCursor(Qt::PointingHandCursor);
    // The picture is watched for the left-button release that opens an occupied table.
    tile.picture->installEventFilter(this);
    rows->addWidget(tile.picture, 1);
    auto* over = new QVBoxLayout(tile.picture);
    over->setContentsMargins(0, 0, 0, 0);
    // The three-digit key, e.g. "007", lies over the picture and lets mouse events through, so
    // clicks on the number still reach the picture.
    auto* tableNumber = new QLabel(TableOccupancy::tableKey(table), tile.picture);
    tableNumber->setAlignment(Qt::AlignCenter);
    tableNumber->setFont(verdanaBold(9));
    tableNumber->setAttribute(Qt::WA_TransparentForMouseEvents);
    paint(tableNumber, QPalette::WindowText, Qt::black);
    over->addWidget(tableNumber);

    paint(tile.panel, QPalette::Window, colour);
    paint(tile.status, QPalette::Window, colour);
}

void TableMap::toggleFirstHalf() {
    toggleHalf(m_firstHalf, m_firstButton, kShowFirst, kHideFirst);
}

void TableMap::toggleSecondHalf() {
    toggleHalf(m_secondHalf, m_secondButton, kShowSecond, kHideSecond);
}

// A button showing its "Exibe" caption means its half is hidden: that half is shown and the other
// hidden, both captions reset, and the own button set to "Oculta". For example, with 001 to 030
// shown, pressing the second button hides them and its caption turns to "Oculta 031 a 060".
// Otherwise the half is hidden and the timer stops, since no other half can be showing.
void TableMap::toggleHalf(QWidget* half, QPushButton* own, const QString& showCaption,
                          const QString& hideCaption) {
    if (own->text() == showCaption) {
        m_firstHalf->setVisible(half == m_firstHalf);
        m_secondHalf->setVisible(half == m_secondHalf);
        m_firstButton->setText(kShowFirst);
        m_secondButton->setText(kShowSecond);
        own->setText(hideCaption);
        m_timer->start();
        // Reads the newly shown half at once rather than waiting a second for the timer.
        refresh();
    } else {
        half->hide();
        own->setText(showCaption);
        m_timer->stop();
    }
}

// True exactly while one half is shown.
bool TableMap::isRefreshing() const {
    return m_timer->isActive();
}

bool TableMap::follow() {
    if (!data::Database::hasMain())
        return false;
    data::Database& db = data::Database::main();
    // A different main database (another object) needs a new look-up, and the old change watch is
    // dropped as well, so no change is reported against the previous database.
    if (!m_occupancy || &m_occupancy->database() != &db) {
        m_changes.reset();
        m_occupancy.emplace(db);
    }
    if (!m_changes)
        m_changes.emplace(db);
    return true;
}

void TableMap::refreshIfChanged() {
    try {
        // changedSinceLastLook is asked only here and in refresh, so a change consumed by a direct
        // refresh is not read a second time on the next tick.
        if (follow() && m_changes->changedSinceLastLook())
            refresh();
    } catch (const data::DataError& e) {
        qWarning("table map not refreshed: %s", qPrintable(e.message()));
    }
}

void TableMap::refresh() {
    try {
        if (!follow())
            return;
        // What changes from here on is seen by the next look.
        m_changes->changedSinceLastLook();
        // isHidden looks only at the half's own flag, so the shown half is still read even when
        // the map itself is not on screen.
        if (!m_firstHalf->isHidden())
            refreshHalf(1);
        if (!m_secondHalf->isHidden())
            refreshHalf(kTablesPerHalf + 1);
    } catch (const data::DataError& e) {
        // The map is read again in a second; one warning, no box each time.
        qWarning("table map not refreshed: %s", qPrintable(e.message()));
    }
}

void TableMap::refreshHalf(int firstTable) {
    const int lastTable = firstTable + kTablesPerHalf - 1;
    // One query covers the whole half; tables missing from the result are free.
    const auto occupied = m_occupancy->occupied(firstTable, lastTable);
    for (int table = firstTable; table <= lastTable; ++table) {
        const auto found = occupied.find(table);
        showTile(m_tiles[table - 1], found != occupied.end(),
                 found != occupied.end() ? found->second : QString());
    }
}

void TableMap::showTile(Tile& tile, bool occupied, const QString& customer) {
    // The name is compared before the early return, so a new customer name on a table that stays
    // occupied is still shown.
    if (tile.customer->text() != customer)
        tile.customer->setText(customer);
    // painted is false until the first call, which forces one paint even when a free table matches
    // the default occupied value.
    if (tile.painted && tile.occupied == occupied)
        return;
    tile.painted = true;
    tile.occupied = occupied;
    const QColor& colour = occupied ? kOccupiedColour : kFreeColour;
    tile.status->setText(occupied ? QStringLiteral("Ocupada") : QStringLiteral("Livre"));
    paint(tile.panel, QPalette::Window, colour);
    paint(tile.status, QPalette::Window, colour);
    // A free tile is disabled, which is why its double click is caught on the half rather than on
    // the tile.
    tile.panel->setEnabled(occupied);
}

// A linear search over the 60 tiles; 0 when nothing matches, for example the half itself or a null
// pointer.
int TableMap::tableAt(QObject* watched) const {
    for (int i = 0; i < int(m_tiles.size()); ++i)
        if (m_tiles[i].picture == watched || m_tiles[i].panel == watched)
            return i + 1;
    return 0;
}

bool TableMap::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int table = tableAt(watched);
        // Only a left-button release on an occupied tile's picture, still inside the picture,
        // opens the table; a press dragged off the picture opens nothing. The event is consumed
        // once the table is opened.
        if (table > 0 && mouse->button() == Qt::LeftButton && m_tiles[table - 1].occupied &&
            m_tiles[table - 1].picture->rect().contains(mouse->position().toPoint())) {
            openTable(table);
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick &&
               (watched == m_firstHalf || watched == m_secondHalf)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // childAt gives the deepest widget under the pointer, e.g. the number label; walking up to
        // the half's direct child reaches the tile panel, which tableAt recognises.
        QWidget* hit = static_cast<QWidget*>(watched)->childAt(mouse->position().toPoint());
        while (hit && hit->parentWidget() != watched)
            hit = hit->parentWidget();
        const int table = tableAt(hit);
        // A double click on an occupied tile starts nothing here and goes on to the default
        // handling.
        if (table > 0 && !m_tiles[table - 1].occupied) {
            startTable(table);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TableMap::openTable(int table) {
    // The comanda window gets the main window as parent and the shop details; the lambda points it
    // at the table's three-digit key. The map is then read again at once rather than waiting for
    // the timer.
    runComandaWindow(window(), m_shop, [table](service::ComandaWindow& comandas) {
        comandas.showTable(TableOccupancy::tableKey(table));
    });
    refresh();
}

void TableMap::startTable(int table) {
    runComandaWindow(window(), m_shop, [table](service::ComandaWindow& comandas) {
        // The new comanda gets kCounterComandaStatus and the table's three-digit key.
        comandas.setNewComandaStatus(kCounterComandaStatus);
        comandas.setNewComandaTable(TableOccupancy::tableKey(table));
    });
    refresh();
}

} // namespace velkora::shell
