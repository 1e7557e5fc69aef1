#pragma once

#include "printing/printer_model.h"
#include "printing/text_encoder.h"

#include <QByteArray>
#include <QString>

namespace velkora::printing {

// Web address of the program's supplier, printed on the test page.
inline const QString kSupplierAddress = QStringLiteral("WWW.VELKORA.COM.BR");

// The bytes of the settings window's printer test page, ending included: the
// receipt's rules and column heads, the success lines and, for a printer that
// does not cut, a notice telling how to choose the right model (or to cut
// by hand) before the eight line feeds. Sent as one raw document titled "CUPOM DE VENDA".
QByteArray testPageBytes(PrinterModel model, const TextEncoder& encoder = TextEncoder());

} // namespace velkora::printing
