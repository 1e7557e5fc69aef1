#pragma once

#include "drawer/drawer_close.h"

#include <QByteArray>
#include <QStringList>

namespace velkora::printing {
class TextEncoder;
enum class PrinterModel;
} // namespace velkora::printing

namespace velkora::drawer::close_receipt {

// The close on the receipt printer, 40 columns: the number (marked
// "2ª VIA" on a reprint), terminal, operator and times, expected, counted
// and difference per means, the cash figures, orders and average ticket,
// commissions, the deliverers' settlement, the cancellations and the
// reason. Only the text lines.
QStringList lines(const CloseRecord& close, const QString& company, bool copy);
// The lines encoded in the installation's code page, each ended with
// CR LF, then the model's feed and cut.
QByteArray bytes(const CloseRecord& close, const QString& company, bool copy,
                 printing::PrinterModel model, const printing::TextEncoder& encoder);

// The slip of a withdrawal or addition, for its envelope.
QStringList movementLines(const DrawerMovement& movement, const QString& terminal,
                          const QString& company);
QByteArray movementBytes(const DrawerMovement& movement, const QString& terminal,
                         const QString& company, printing::PrinterModel model,
                         const printing::TextEncoder& encoder);

} // namespace velkora::drawer::close_receipt
