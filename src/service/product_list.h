#pragma once

#include <QList>
#include <QStringList>

class QComboBox;
class QStandardItemModel;

namespace velkora::data {
class Database;
}

namespace velkora::service {

// Fills a two-column list (code, name) with every product in name order,
// for the product drop-downs; the code column carries the code as a number
// in Qt::UserRole.
void fillProductList(QStandardItemModel& list, data::Database& db);

// Gives a drop-down a list of several titled columns (widths in
// characters) that drops down as a grid; the combo box shows `shownColumn`.
// Returns the list, owned by the combo box.
QStandardItemModel* setColumnList(QComboBox& combo, const QStringList& titles,
                                  const QList<int>& widths, int shownColumn);

} // namespace velkora::service
