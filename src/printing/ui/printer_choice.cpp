/*
 * Asks the user for a printer. The backend's list is checked first, so a silent print server or an
 * empty list ends in advice on what to do. Only after that is the standard print dialog shown
 * through the prompt seam. A name is returned only when the dialog leaves a native printer with a
 * name.
 */
#include "printing/ui/printer_choice.h"

#include "base/program_identity.h"
#include "ui/prompt.h"

#include <QPrintDialog>
#include <QPrinter>

namespace velkora::printing {

namespace {

#ifdef Q_OS_WIN
// The advice differs per platform: the Windows spooler with a text-only driver, or CUPS with a raw
// queue.
const QString kHowToAdd = QStringLiteral(
    "Para adicionar a impressora de cupons, abra Configurações ▸ Bluetooth e dispositivos ▸ "
    "Impressoras e scanners, adicione a impressora com o driver \"Generic / Text Only\" e tente "
    "de novo.");
const QString kServerSilent = QStringLiteral(
    "O serviço de impressão do Windows (Spooler de Impressão) não responde, por isso nenhuma "
    "impressora pode ser usada agora. Inicie o serviço \"Spooler de Impressão\" (ou reinicie o "
    "computador) e tente de novo.");
#else
const QString kHowToAdd = QStringLiteral(
    "Para adicionar a impressora de cupons, abra as configurações de impressoras do sistema (ou "
    "o endereço http://localhost:631 no navegador), adicione a impressora com o modelo \"Raw\" "
    "(sem driver) e tente de novo.");
const QString kServerSilent = QStringLiteral(
    "O serviço de impressão (CUPS) não responde, por isso nenhuma impressora pode ser usada "
    "agora. Verifique se ele está ativo neste computador ou, se as impressoras ficam em outro "
    "computador, se ele está ligado e acessível pela rede, e tente de novo.");
#endif

// Ends in a space because kHowToAdd is appended to it.
const QString kNoPrinter = QStringLiteral("Nenhuma impressora está instalada neste computador. ");

} // namespace

std::optional<QString> choosePrinter(QWidget* parent, PrinterBackend& backend) {
    const PrinterList available = backend.printers();
    // Checked before the list: a server that does not answer also yields no printers, and the two
    // cases need different advice.
    if (!available.serverAnswers) {
        ui::Prompt::error(parent, kProgramName, kServerSilent);
        return std::nullopt;
    }
    if (available.printers.isEmpty()) {
        ui::Prompt::current().message(
            parent, {kProgramName, kNoPrinter + kHowToAdd, ui::Icon::Warning, ui::Buttons::Ok});
        return std::nullopt;
    }
    QPrinter printer;
    QPrintDialog dialog(&printer, parent);
    // A raw receipt goes to a printer; a PDF file would hold control bytes.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (ui::Prompt::current().showModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    // Accepting the dialog can still leave a file format or an empty name, and neither can take
    // raw bytes.
    if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty())
        return std::nullopt;
    return printer.printerName();
}

} // namespace velkora::printing
