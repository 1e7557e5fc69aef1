/*
 * Creates a new SQLite database file in a temporary directory for each fixture, writes rows
 * through generated INSERT statements, and reads single values back. RegisterTest pairs a fixture
 * with a scripted prompt that is installed for one test. start must run before finish. finish
 * removes the prompt scope before the database, then reports whether the prompt was asked anything
 * it had no answer for.
 */
#include "register_fixture.h"

#include "support/test_database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace velkora::testing {

// m_dir is declared before m_db, so the directory exists when the file path is taken from it, and
// it is destroyed only after the database.
RegisterFixture::RegisterFixture()
    : m_db(std::make_unique<data::Database>(
          sqliteConfig(m_dir.filePath(QStringLiteral("velkora.db"))))) {}

RegisterFixture::~RegisterFixture() = default;

void RegisterFixture::add(const QString& table, const QVariantMap& values) {
    // One placeholder per value. A QVariantMap gives its keys and its values in the same key
    // order, so the columns and the bound values line up: {codigo:1, nome:"ANA"} gives "INSERT
    // INTO t (codigo,nome) VALUES (?,?)", bound 1 then "ANA".
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks.append(QStringLiteral("?"));
    QSqlQuery q(m_db->sql());
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, values.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (const QVariant& v : values)
        q.addBindValue(v);
    // QFAIL returns from add only, so the calling test keeps running after a failed insert.
    if (!q.exec())
        QFAIL(qPrintable(q.lastError().text()));
}

void RegisterFixture::addCodes(const QString& table, const QList<int>& codes,
                               const QString& codeColumn) {
    for (int code : codes)
        add(table, {{codeColumn, code}});
}

QVariant RegisterFixture::scalar(const QString& sql) const {
    return testing::scalar(*m_db, sql);
}

bool RegisterTest::start() {
    fixture = std::make_unique<RegisterFixture>();
    prompt.clear();
    scope = std::make_unique<ui::ScopedPrompt>(prompt);
    return fixture->isValid();
}

bool RegisterTest::finish() {
    scope.reset();
    fixture.reset();
    return !prompt.hasUnexpected();
}

QString RegisterTest::askedTexts() const {
    return prompt.texts().join(QLatin1Char('|'));
}

QString RegisterTest::lastMessage() const {
    const QStringList texts = prompt.texts();
    return texts.isEmpty() ? QString() : texts.last();
}

} // namespace velkora::testing
