#pragma once

#include <QString>

class QWidget;

namespace velkora::data {
class Database;
}

namespace velkora::drawer {

// "2ª via": asks the number of a saved close (the latest one offered) and
// shows it, marked as a copy, in the print preview, where it is printed or
// saved as a PDF. A number that is not a saved close is said in a box.
void reprintClose(QWidget* parent, data::Database& db, const QString& company);

} // namespace velkora::drawer
