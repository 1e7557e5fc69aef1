/*
 * Builds the printer test page as a ReceiptText: 40-column rules, the column heads and success
 * lines, a notice for models that do not cut, then the model's ending.
 */
#include "printing/test_page.h"

#include "printing/receipt_text.h"

namespace velkora::printing {

namespace {

// Ten hyphens, the supplier's address, ten hyphens: 40 columns.
QString supplierLine() {
    // 10 + 1 + address + 1 + 10 fills the 40 columns exactly for an 18-character address, which
    // kSupplierAddress is.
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
    // The notice goes in only for models that cutsPaper reports as not cutting. It comes before
    // the ending, so it prints ahead of the feed.
    if (!cutsPaper(model)) {
        // No price or telephone: what the owner can do about it.
        page.line(u"  SUA IMPRESSORA NAO CORTOU PAPEL")
            .line(u"  Se ela tem guilhotina, escolha o")
            .line(u"  modelo dela em Configuracoes,")
            .line(u"  pagina Impressora, e salve. Sem")
            .line(u"  guilhotina, corte o papel a mao.");
    }
    return page.end(model).bytes();
}

} // namespace velkora::printing
