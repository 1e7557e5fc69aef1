#pragma once

#include "data/database.h"
#include "ui/scripted_prompt.h"

#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>

// A register database on a real SQLite file, with rows written through SQL.
namespace velkora::testing {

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

// What every register test starts from: a new database, and the scripted
// prompt installed for the test's length.
struct RegisterTest {
    std::unique_ptr<RegisterFixture> fixture;
    ui::ScriptedPrompt prompt;
    std::unique_ptr<ui::ScopedPrompt> scope;

    // A new database; the prompt cleared and installed. False when the
    // database cannot be made.
    bool start();
    // Removes the prompt and the database. False when something was asked
    // that the test did not answer (see askedTexts()).
    bool finish();
    QString askedTexts() const;
    // The text of the last message shown.
    QString lastMessage() const;
};

} // namespace velkora::testing
