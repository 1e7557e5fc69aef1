#include "drawer/drawer_sql.h"

#include "data/data_error.h"
#include "data/database.h"
#include "data/dialect.h"
#include "data/drawer_tables.h"

#include <QSqlError>

namespace velkora::drawer::drawer_sql {

namespace {

// Dates as the store keeps them; a text always as a text, never read as a
// date and never NULL (a reason may be typed like a date, or left blank).
QVariant bound(data::Database& db, const QVariant& value) {
    if (value.typeId() == QMetaType::QDate)
        return db.dialect().toDbParameter(value);
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        return text.isNull() ? QStringLiteral("") : text;
    }
    return value;
}

} // namespace

QSqlQuery run(data::Database& db, const QString& sql, const QVariantList& values) {
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw data::DataError(QStringLiteral("Erro no banco de dados do caixa."),
                              q.lastError().text() + QLatin1Char('\n') + sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, bound(db, values.at(i)));
    if (!q.exec()) {
        const QString detail = q.lastError().text();
        if (db.dialect().isUniqueViolation(q.lastError()))
            throw data::DuplicateKeyError(QStringLiteral("Registro de caixa repetido."), detail);
        if (detail.contains(QString::fromUtf8(data::DrawerTables::kRefusal)))
            throw data::DataError(QString::fromUtf8(data::DrawerTables::kRefusal), detail);
        throw data::DataError(QStringLiteral("Erro no banco de dados do caixa."),
                              detail + QLatin1Char('\n') + sql);
    }
    return q;
}

QVariant value(data::Database& db, const QString& sql, const QVariantList& values) {
    QSqlQuery q = run(db, sql, values);
    return q.next() ? q.value(0) : QVariant();
}

} // namespace velkora::drawer::drawer_sql
