#pragma once

#include "data/database.h"
#include "data/schema.h"
#include "data/statement_cache.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <memory>
#include <optional>

class QSqlQuery;

namespace velkora::data {

// SQL written by the program, with named parameters:
//
//   SqlQuery q;
//   q.setSql("SELECT * FROM USUARIOS WHERE LOGIN = :vNome AND STATUS = 'S'");
//   q.setParam("vnome", typedName);   // any case, or by position: setParam(0, ...)
//   q.open();
//   if (!q.isEmpty()) ... q.asString("Nome") ...
//
// Table names are written as the program names them (PEDIDOS, prodpedidos,
// pedidos.db) and become the tables' SQL names. Parameter values always
// reach the database as bound values. A result is read whole when the query
// is opened, so the query holds no lock on the database while it is browsed;
// columns of a known table's field read back as that field's kind (a date as
// a date).
class SqlQuery {
public:
    explicit SqlQuery(Database& db);
    SqlQuery(); // on the main connection
    ~SqlQuery();
    SqlQuery(const SqlQuery&) = delete;
    SqlQuery& operator=(const SqlQuery&) = delete;

    // Replaces the text; parameters set before are forgotten and the query
    // is closed.
    void setSql(const QString& text);
    void setSql(const QStringList& lines) { setSql(lines.join(QLatin1Char('\n'))); }
    QString sql() const { return m_text; }

    // Reads the parameters and prepares the statement; open() and exec()
    // prepare when needed. Throws DataError for SQL the database refuses.
    void prepare();
    bool isPrepared() const { return bool(m_statement); }
    // The parameters by name, as first written, in order of appearance.
    QStringList paramNames() const;
    int paramCount() const { return int(m_params.size()); }
    // By name in any case, with or without the ":"; throws DataError for a
    // name the text does not have.
    void setParam(const QString& name, const QVariant& value);
    void setParam(int index, const QVariant& value);
    QVariant param(const QString& name) const;

    // Runs a SELECT and reads its rows; the first row is current. Throws
    // DataError when a parameter has no value or the statement fails.
    void open();
    // Runs a statement without result rows; returns the rows it changed.
    int exec();
    void close();
    bool isActive() const { return m_active; }

    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    QStringList fieldNames() const { return m_columns; }
    // Any case; throws DataError for a column the result does not have.
    int fieldIndex(const QString& name) const;
    QVariant value(const QString& name) const;
    QVariant valueAt(int column) const;
    bool isNull(const QString& name) const { return value(name).isNull(); }
    QString asString(const QString& name) const;
    double asDouble(const QString& name) const;
    int asInt(const QString& name) const;
    QDate asDate(const QString& name) const;
    QTime asTime(const QString& name) const;
    bool asBool(const QString& name) const;

    // The text as sent to the database: tables by their SQL names, each
    // ":name" a "?" placeholder. params lists the placeholders' names in
    // order (lower case); tables the tables named.
    struct Translation {
        QString sql;
        QStringList params;
        QList<const TableDef*> tables;
    };
    static Translation translate(const QString& text);

private:
    struct Param {
        QString name; // as first written
        std::optional<QVariant> value;
    };
    int paramIndex(const QString& name) const;
    void bindAll();

    Database* m_db;
    QString m_text;
    Translation m_translation;
    QList<Param> m_params;
    Statement m_statement; // from the connection's cache while the query lives

    bool m_active = false;
    QStringList m_columns;
    QList<const FieldDef*> m_columnFields; // the field a column reads, if known
    QList<QVariantList> m_rows;
    int m_pos = -1;
    bool m_bof = true;
    bool m_eof = true;
};

} // namespace velkora::data
