#pragma once

#include "data/database.h"

#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>

// A register database on a real SQLite file, with rows written through SQL.
namespace velkora::test {

class RegisterFixture {
public:
    RegisterFixture();
    ~RegisterFixture();
    bool isValid() const { return m_dir.isValid(); }
    data::Database& db() { return *m_db; }

    // Adds one row; the values by column name (the field names in lower case).
    void add(const QString& table, const QVariantMap& values);
    // Rows with the given codes in the code column ("codigo").
    void addCodes(const QString& table, const QList<int>& codes,
                  const QString& codeColumn = QStringLiteral("codigo"));
    QVariant scalar(const QString& sql) const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<data::Database> m_db;
};

} // namespace velkora::test
