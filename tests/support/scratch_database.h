#pragma once

#include "data/database.h"

#include <QTemporaryDir>
#include <memory>

namespace velkora::testing {

// An SQLite database in a folder of its own, both gone with it.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const QString& connectionName = QStringLiteral("velkora-test"));
    ~ScratchDatabase();

    data::Database& db() { return *m_db; }
    // The database file, for another connection to the same database.
    QString path() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<data::Database> m_db;
};

} // namespace velkora::testing
