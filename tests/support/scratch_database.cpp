/*
 * Opens a Database on a file inside the object's own temporary folder.
 */
#include "support/scratch_database.h"

#include "support/test_database.h"

namespace velkora::testing {

ScratchDatabase::ScratchDatabase(const QString& connectionName)
    : m_db(std::make_unique<data::Database>(sqliteConfig(path()), connectionName)) {}

ScratchDatabase::~ScratchDatabase() = default;

QString ScratchDatabase::path() const {
    return m_dir.filePath(QStringLiteral("velkora.db"));
}

} // namespace velkora::testing
