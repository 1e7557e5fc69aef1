#include "service/product_stock.h"

#include "data/database.h"
#include "data/sql_query.h"

namespace velkora::service {

void lowerStock(data::Database& db, double orderCode) {
    // An empty stock counts as 0 and an empty quantity as nothing, as the
    // product form shows them. The truth value is bound, so each engine
    // compares it as it stores it (0/1 on SQLite, a boolean on PostgreSQL);
    // an empty one does not control the stock.
    data::SqlQuery q(db);
    q.setSql(QStringLiteral(
        "UPDATE produtos SET Estoque = COALESCE(Estoque, 0) - "
        "(SELECT COALESCE(SUM(Quantidade), 0) FROM prodpedidos "
        "WHERE prodpedidos.Codigo = :pedido AND prodpedidos.CodProduto = produtos.Codigo) "
        "WHERE ControlaEstoque <> :semControle "
        "AND Codigo IN (SELECT CodProduto FROM prodpedidos WHERE Codigo = :pedido)"));
    q.setParam(QStringLiteral("pedido"), orderCode);
    q.setParam(QStringLiteral("semControle"), false);
    q.exec();
}

} // namespace velkora::service
