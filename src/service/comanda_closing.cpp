#include "service/comanda_closing.h"

#include "data/database.h"
#include "data/dataset.h"
#include "service/service_error.h"

#include <cmath>

namespace velkora::service {

using data::Dataset;

const QStringList& ComandaClosing::paymentMeans() {
    static const QStringList means{
        QStringLiteral("DINHEIRO"),      QStringLiteral("CHEQUE A VISTA"),
        QStringLiteral("CHEQUE PRE"),    QStringLiteral("CARTAO CREDITO"),
        QStringLiteral("CARTAO DEBITO"), QStringLiteral("TICKET"),
        QStringLiteral("A PRAZO"),       QStringLiteral("OUTROS")};
    return means;
}

namespace {
const QString kClosedElsewhere =
    QStringLiteral("Esta comanda já foi fechada em outro terminal. Nada foi gravado.");
}

double ComandaClosing::change(double total, double paid) {
    return std::round((paid - total) * 100.0) / 100.0;
}

ComandaClosing::ComandaClosing(Dataset& orders, Dataset& items)
    : m_orders(orders), m_items(items) {}

void ComandaClosing::close(double paid, const QString& means, const QDate& businessDate,
                           const QTime& now) {
    if (!m_orders.isActive() || (m_orders.isEmpty() && m_orders.state() != Dataset::State::Insert))
        throw InputError(QStringLiteral("Nenhuma comanda aberta para fechar."));
    if (!paymentMeans().contains(means))
        throw InputError(QStringLiteral("Tipo de recebimento desconhecido: \"%1\".").arg(means));
    if (m_orders.isEditing())
        m_orders.post();
    const double troco = change(m_orders.asDouble(QStringLiteral("Total")), paid);
    if (troco < 0)
        throw InputError(
            QStringLiteral("O valor não pode ser inferior ao valor total da comanda !"));

    try {
        m_orders.database().writeTransaction([&] {
            // The header is read again, and held, before anything is
            // written: a comanda another terminal closed meanwhile is not
            // closed, nor its stock lowered, a second time.
            m_orders.edit();
            if (m_orders.asString(QStringLiteral("Fechado")) == QLatin1String("SIM"))
                throw InputError(kClosedElsewhere);
            lowerStock();
            m_orders.setValue(QStringLiteral("Data"), businessDate);
            m_orders.setValue(QStringLiteral("Hora"), now);
            m_orders.setValue(QStringLiteral("Tipo"), QStringLiteral("BALCAO"));
            m_orders.setValue(QStringLiteral("Fechado"), QStringLiteral("SIM"));
            m_orders.setValue(QStringLiteral("Pago"), paid);
            m_orders.setValue(QStringLiteral("Troco"), troco);
            m_orders.setValue(QStringLiteral("ForPagamento"), means);
            m_orders.post();
        });
    } catch (...) {
        if (m_orders.isEditing())
            m_orders.cancel();
        throw;
    }
}

void ComandaClosing::lowerStock() {
    Dataset products(QStringLiteral("produtos"), m_orders.database());
    products.open();
    const int codeColumn = m_items.fieldIndex(QStringLiteral("CodProduto"));
    const int quantityColumn = m_items.fieldIndex(QStringLiteral("Quantidade"));
    const int rows = m_items.recordCount();
    for (int row = 0; row < rows; ++row) {
        if (!products.findKey(m_items.rowValue(row, codeColumn)))
            continue;
        if (!products.asBool(QStringLiteral("ControlaEstoque")))
            continue;
        products.edit();
        products.setValue(QStringLiteral("Estoque"),
                          products.asDouble(QStringLiteral("Estoque")) -
                              m_items.rowValue(row, quantityColumn).toDouble());
        products.post();
    }
}

} // namespace velkora::service
