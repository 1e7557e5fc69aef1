#include "shell/table_occupancy.h"

#include "data/sql_query.h"

namespace velkora::shell {

QString TableOccupancy::tableKey(int table) {
    return QStringLiteral("%1").arg(table, 3, 10, QLatin1Char('0'));
}

std::map<int, QString> TableOccupancy::occupied(int first, int last) const {
    data::SqlQuery q(m_db);
    q.setSql(QStringLiteral("SELECT Mesa, Nome FROM pedidos"
                            " WHERE Fechado = :fechado AND Tipo = :tipo"
                            " AND Mesa >= :primeira AND Mesa <= :ultima"
                            " ORDER BY Mesa, Codigo"));
    q.setParam(QStringLiteral("fechado"), QStringLiteral("NAO"));
    q.setParam(QStringLiteral("tipo"), QStringLiteral("BALCAO"));
    q.setParam(QStringLiteral("primeira"), tableKey(first));
    q.setParam(QStringLiteral("ultima"), tableKey(last));
    q.open();
    std::map<int, QString> tables;
    for (q.first(); !q.eof(); q.next()) {
        const QString key = q.asString(QStringLiteral("Mesa"));
        // Only exact three-digit numbers name a table ("7" or "07" do not).
        bool isNumber = false;
        const int table = key.toInt(&isNumber);
        if (!isNumber || key != tableKey(table) || table < first || table > last)
            continue;
        tables.try_emplace(table, q.asString(QStringLiteral("Nome")));
    }
    return tables;
}

} // namespace velkora::shell
