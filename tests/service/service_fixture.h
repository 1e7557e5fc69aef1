/*
 * Sets up one test's database: a SQLite file in a temporary folder, or the connection an
 * AliasConfig names, opened as the main connection and closed again when the fixture goes. Tests
 * seed products through the same Dataset cursor the program writes with, run raw SQL through exec,
 * and read single values back through value.
 */
#pragma once

#include "data/database.h"
#include "data/dataset.h"
#include "support/test_database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

// A fresh SQLite database (or the database config names) opened as the
// program's main connection, with helpers to seed products and read back
// what the service wrote.
namespace velkora::testing {

class ServiceFixture {
public:
    explicit ServiceFixture(const std::optional<data::AliasConfig>& config = std::nullopt) {
        QVERIFY(m_dir.isValid());
        m_db = &data::Database::openMain(
            config ? *config : sqliteConfig(m_dir.filePath(QStringLiteral("velkora.db"))));
    }
    // The destructor body runs before m_dir is destroyed, so the main connection closes before the
    // folder and its database file are removed.
    ~ServiceFixture() { data::Database::closeMain(); }

    data::Database& db() { return *m_db; }
    QString folder() const { return m_dir.path(); }

    void exec(const QString& sql) {
        QSqlQuery q(m_db->sql());
        // A failed statement fails the test with the driver's error followed by the SQL.
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QLatin1String(": ") + sql));
    }
    QVariant value(const QString& sql) { return scalar(*m_db, sql); }

    void addProduct(int code, const QString& name, double price, int group = 1) {
        data::Dataset products(QStringLiteral("produtos.DB"), *m_db);
        products.open();
        products.append();
        products.setValue(QStringLiteral("Codigo"), code);
        products.setValue(QStringLiteral("Produto"), name);
        products.setValue(QStringLiteral("Venda"), price);
        products.setValue(QStringLiteral("Grupo"), group);
        products.post();
    }
    void addWaiter(int code, const QString& nickname) {
        exec(QStringLiteral(
                 "INSERT INTO funcionarios (codigo, apelido, nome) VALUES (%1, '%2', '%2')")
                 .arg(code)
                 .arg(nickname));
    }

private:
    QTemporaryDir m_dir;
    data::Database* m_db = nullptr;
};

} // namespace velkora::testing
