#include "printing/printer_choice.h"

#include "ui/prompt.h"

#include <QPrintDialog>
#include <QPrinter>

namespace velkora::printing {

std::optional<QString> choosePrinter(QWidget* parent) {
    QPrinter printer;
    QPrintDialog dialog(&printer, parent);
    // A raw receipt goes to a printer; a PDF file would hold control bytes.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (ui::Prompt::current().showModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty())
        return std::nullopt;
    return printer.printerName();
}

} // namespace velkora::printing
