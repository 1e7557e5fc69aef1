#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace velkora::data {

enum class FieldKind { Text, Float, SmallInt, Integer, AutoInc, Date, Time, Boolean, Memo };

struct FieldDef {
    QString name; // as the program names it ("Codigo", "APELIDO")
    FieldKind kind;
    int width = 0;        // characters, for Text
    QString sqlName = {}; // set only where the name is a reserved word in SQL

    // Column name in SQL: the name in lower case, the same on every engine.
    QString column() const { return sqlName.isEmpty() ? name.toLower() : sqlName; }
};

struct IndexDef {
    QString name;       // "MesaKey"; the primary key has the empty name
    QStringList fields; // field names
    bool unique = false;
};

struct TableDef {
    QString name;    // canonical name, lower case, without extension: "pedidos"
    QString sqlName; // name of the table in SQL
    QList<FieldDef> fields;
    QStringList primaryKey;       // empty: the table has only the row id
    QList<IndexDef> indexes;      // the named secondary indexes
    QList<IndexDef> extraIndexes; // indexes the program's queries need, not selectable
    bool perConnection = false;   // scratch table kept per connection (Temp.db)

    // Numbered by the code rule (a one-field code): its row count is kept.
    bool isNumbered() const { return primaryKey.size() == 1 && !perConnection; }

    const FieldDef* field(const QString& name) const; // any case
    const IndexDef* index(const QString& name) const; // any case; "" = primary
    IndexDef primaryIndex() const;
};

// The eleven tables of the database.
class Schema {
public:
    static constexpr int version = 6; // 2: kept row counts, 3: kept free codes,
                                      // 4: kept telephone keys, 5: order notices,
                                      // 6: the cash drawer
    static constexpr const char* rowIdColumn = "rid";

    static const QList<TableDef>& tables();
    // Resolves a table as the program names it, without regard to case and
    // with or without its ".db" extension: "pedidos.db", "PEDIDOS", "Produtos.DB".
    static const TableDef* find(const QString& tableName);
    // As find(), but throws DataError naming the table when unknown.
    static const TableDef& table(const QString& tableName);
};

} // namespace velkora::data
