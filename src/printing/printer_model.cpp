/*
 * Maps the stored model code to a PrinterModel, then derives from it the receipt's closing bytes
 * and the success message; only Other is treated as a model without a cut.
 */
#include "printing/printer_model.h"

namespace velkora::printing {

namespace {
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
const QByteArray kEscM = QByteArrayLiteral("\x1B\x6D");
// GS V 66 0: feed the paper up to the cutter, then cut.
const QByteArray kGsVFeedAndCut = QByteArray("\x1D\x56\x42\x00", 4);
} // namespace

PrinterModel printerModelFromCode(const QString& code) {
    const QString value = code.trimmed().toUpper();
    if (value == u"D")
        return PrinterModel::Daruma;
    if (value == u"E")
        return PrinterModel::Epson;
    if (value == u"B")
        return PrinterModel::Bematech;
    // Anything unrecognised, including an empty string, becomes Other.
    return PrinterModel::Other;
}

bool cutsPaper(PrinterModel model) {
    return model != PrinterModel::Other;
}

QByteArray receiptEnding(PrinterModel model) {
    switch (model) {
    case PrinterModel::Daruma:
    case PrinterModel::Bematech:
        return kLineEnd.repeated(5) + kEscM;
    case PrinterModel::Epson:
        return kLineEnd.repeated(5) + kGsVFeedAndCut;
    case PrinterModel::Other:
        // Other leaves the switch and gets eight CR LF with no cut command.
        break;
    }
    return kLineEnd.repeated(8);
}

QString successMessage(PrinterModel model) {
    return cutsPaper(model) ? QStringLiteral("Impressão Enviada com Sucesso!")
                            : QStringLiteral("Impressão Padrão Enviada com Sucesso!");
}

} // namespace velkora::printing
