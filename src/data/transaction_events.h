#pragma once

#include <QObject>

namespace velkora::data {

// What happens to a connection's write transactions, for the cursors on it:
// after a rollback they read again what the database holds. Owned by the
// Database; a connection to it ends with either side.
class TransactionEvents : public QObject {
    Q_OBJECT

signals:
    void rolledBack();
};

} // namespace velkora::data
