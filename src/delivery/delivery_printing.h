#pragma once

#include "service/shop_details.h"

#include <QString>

class QWidget;

namespace velkora::printing {
class PrinterBackend;
}

namespace velkora::delivery {

class DeliveryDesk;

// The delivery window's two printouts of the desk's current order, each read
// once from the cursors when it is made (DeliverySnapshot):
// - the delivery receipt ("Imprime"): the order recalculated, the print
//   dialog, then the receipt as one raw job on the printer chosen, ending as
//   the stored printer model ends it; its outcome is told once the spooler
//   knows, as for a comanda's receipt;
// - the kitchen copy ("Imprime Pedido (Cozinha)") on the kitchen device.
// Without an order nothing is printed and the desk says so.
class DeliveryPrinting {
public:
    DeliveryPrinting(QWidget& window, DeliveryDesk& desk, service::ShopDetails shop,
                     printing::PrinterBackend& backend);

    void printReceipt();
    void printReceiptOn(const QString& printer);
    // True when the copy was written; a device that cannot be written is
    // told, naming it.
    bool printKitchenCopy();

private:
    QString document() const;

    QWidget& m_window;
    DeliveryDesk& m_desk;
    service::ShopDetails m_shop;
    printing::PrinterBackend& m_backend;
};

} // namespace velkora::delivery
