/*
 * Builds one fixed CloseRecord, with its session, totals, payment means, commissions, deliverers
 * and a cancellation, that the receipt's golden-file tests and the PDF's test both read. Its
 * values must match make_expected.py, because any change alters the expected bytes.
 */
#pragma once

#include "drawer/drawer_close.h"

// The sample close the receipt's golden files (golden/make_expected.py)
// and the PDF's test are made from.
namespace velkora::testing {

using drawer::CloseRecord;
using numbers::Money;

// Turns a decimal amount such as 355.5 into Money through fromDouble.
inline Money reais(double amount) {
    return Money::fromDouble(amount);
}

// The sample close of make_expected.py.
inline CloseRecord sampleClose() {
    CloseRecord c;
    c.number = 7;
    c.closedAt = QDateTime(QDate(2024, 3, 15), QTime(23, 30));
    c.user = QStringLiteral("MARIA");
    c.reason = QStringLiteral("TROCO ERRADO");
    drawer::ShiftFigures& f = c.figures;
    f.session.terminal = QStringLiteral("CAIXA1");
    f.session.operatorName = QStringLiteral("MARIA");
    f.session.openedAt = QDateTime(QDate(2024, 3, 15), QTime(18, 0));
    f.session.fund = reais(100);
    f.orders = 4;
    f.sales = reais(355.5);
    f.additions = reais(1234);
    f.cashReceived = reais(250);
    f.changeGiven = reais(20);
    f.withdrawals = reais(150);
    f.deposits = reais(50);
    // The third column adds up to the sales figure, 230 + 80 + 45.5 = 355.5, and the counts 2 + 1
    // + 1 give the 4 orders.
    f.means = {{QStringLiteral("DINHEIRO"), 2, reais(230), reais(228)},
               {QStringLiteral("CARTAO CREDITO"), 1, reais(80), reais(80)},
               {QStringLiteral("PIX"), 1, reais(45.5), reais(45.5)}};
    f.commissions = {{QStringLiteral("JOAO"), QStringLiteral("ENTREGADOR"), 2, reais(7.2)},
                     {QStringLiteral("ANA"), QStringLiteral("GARCOM"), 1, reais(3.3)}};
    f.deliverers = {
        {QStringLiteral("JOAO"), 2, reais(80), reais(8), reais(7.2), reais(80), reais(78)}};
    f.cancellations = {{4, QStringLiteral("REFRIGERANTE"), reais(6.5), QStringLiteral("MARIA"),
                        QDateTime(QDate(2024, 3, 15), QTime(19, 15)),
                        QStringLiteral("CLIENTE DESISTIU")}};
    return c;
}

} // namespace velkora::testing
