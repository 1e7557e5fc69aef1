#include "printing/test_page.h"

#include "printing/receipt_text.h"

namespace velkora::printing {

namespace {

// Ten hyphens, the supplier's address, ten hyphens: 40 columns.
QString supplierLine() {
    const QString dashes(10, QLatin1Char('-'));
    return dashes + u' ' + kSupplierAddress + u' ' + dashes;
}

} // namespace

QByteArray testPageBytes(PrinterModel model, const TextEncoder& encoder) {
    const QString equals(40, QLatin1Char('='));
    const QString rule(40, QLatin1Char('-'));
    ReceiptText page(encoder);
    page.line(equals)
        .line(u"QTDE. PRODUTO      VALOR UN  VALOR TOTAL")
        .line(rule)
        .line(u"-----------TESTE BEM SUCEDIDO ----------")
        .line(supplierLine())
        .line(rule)
        .line(u"    PARABENS IMPRESSORA CONFIGURADA!    ")
        .line(u"    PARABENS IMPRESSORA CONFIGURADA!    ")
        .line(supplierLine())
        .line(rule);
    if (!cutsPaper(model)) {
        page.line(u"  SUA IMPRESSORA NAO CORTOU PAPEL")
            .line(u"  Solicite ao fornecedor o corte")
            .line(u"  automatico para esta impressora")
            .line(u"  por R$ 150,00. Fone: (00)0000-0000")
            .line(QString(u"  ou (00)0000-0001. " + kSupplierAddress));
    }
    return page.end(model).bytes();
}

} // namespace velkora::printing
