#pragma once

#include "service/shop_details.h"

#include "data/order_changes.h"
#include "shell/table_occupancy.h"

#include <QWidget>
#include <array>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace velkora::shell {

// The map of the restaurant's 60 tables in the main window's central area,
// thirty at a time: tables 001 to 030 (`Panel5`) or 031 to 060 (`pnlMesas`),
// at most one half shown, each chosen with its button ("Exibe 001 a 030" /
// "Oculta 001 a 030", "Exibe 031 a 060" / "Oculta 031 a 060").
//
// A tile reads "Ocupada" in dark red with the customer's name while the
// table has an open counter comanda, "Livre" in dark green otherwise. The
// shown half is read again within a second of a change of the orders (also
// while a comanda window is open over the main window): every second the map
// asks whether the orders changed (data::OrderChanges) and reads nothing
// when they did not. Clicking an occupied table's picture opens
// the comanda window on its comanda; a free tile is disabled, and a double
// click on it offers a new comanda for that table in the comanda window.
class TableMap : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTablesPerHalf = 30;
    static constexpr int kRefreshMs = 1000;

    explicit TableMap(QWidget* parent = nullptr);

    // The company data and printer devices the comanda windows opened from
    // the map print with.
    void setShopDetails(const service::ShopDetails& shop) { m_shop = shop; }

    // Button30Click: shows tables 001 to 030, or hides them when shown.
    void toggleFirstHalf();
    // Button10Click: shows tables 031 to 060, or hides them when shown.
    void toggleSecondHalf();
    // Button31Click: reads the shown half again. A database that cannot be
    // read leaves the tiles as they were until the next refresh.
    void refresh();
    // The timer's step: refresh() when the orders may have changed since the
    // last reading, nothing otherwise.
    void refreshIfChanged();

    // Image4Click ... Image63Click: the comanda window on the table's first
    // open comanda.
    void openTable(int table);
    // The comanda window with the new-comanda question, the new comanda set
    // to the table.
    void startTable(int table);

    bool isRefreshing() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    service::ShopDetails m_shop;

    struct Tile {
        QFrame* panel = nullptr;
        QLabel* status = nullptr;
        QLabel* customer = nullptr;
        QLabel* picture = nullptr;
        bool occupied = false;
        bool painted = false;
    };

    QWidget* buildHalf(const char* name, int firstTable, const QColor& colour);
    void buildTile(QWidget* half, int table, const QColor& colour);
    void showTile(Tile& tile, bool occupied, const QString& customer);
    void refreshHalf(int firstTable);
    // The look-up and the change watch for the open database, made anew
    // when it changed; false without a database.
    bool follow();
    void toggleHalf(QWidget* half, QPushButton* own, const QString& showCaption,
                    const QString& hideCaption);
    int tableAt(QObject* watched) const;

    QPushButton* m_firstButton = nullptr;   // Button30
    QPushButton* m_secondButton = nullptr;  // Button10
    QPushButton* m_refreshButton = nullptr; // Button31, hidden
    QWidget* m_firstHalf = nullptr;         // Panel5
    QWidget* m_secondHalf = nullptr;        // pnlMesas
    QTimer* m_timer = nullptr;              // Timer1
    std::array<Tile, 2 * kTablesPerHalf> m_tiles;
    // The look-up, kept from one refresh to the next for the open database.
    std::optional<TableOccupancy> m_occupancy;
    std::optional<data::OrderChanges> m_changes;
};

} // namespace velkora::shell
