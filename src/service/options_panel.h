#pragma once

#include "printing/printer_settings.h"
#include "service/shop_details.h"

#include <QFrame>
#include <functional>

class QPushButton;

namespace velkora::data {
class Dataset;
}

namespace velkora::service {

// The comanda window's options panel (pnlOpcoes), shown and hidden by its
// "Opções" button: "Balcão" recalculates the comanda and prints its bill on
// the counter printer device; "Cozinha" prints its kitchen ticket on the
// kitchen printer device. A printout that goes through hides the panel and
// says nothing; one that fails says why, naming the device, and leaves the
// panel open to try again.
class OptionsPanel : public QFrame {
    Q_OBJECT

public:
    struct Host {
        data::Dataset* orders = nullptr; // the current comanda
        data::Dataset* items = nullptr;  // its item lines
        // Makes the comanda ready to print (pending header values written)
        // and tells the user when there is none; false stops the printout.
        std::function<bool()> prepare;
        // The host's recalculation; false when it failed (the user was told).
        std::function<bool()> recalculate;
        std::function<ShopDetails()> shop;
        // The waiter shown in the window.
        std::function<QString()> waiter;
        printing::PrinterSettings printer;
    };

    OptionsPanel(Host host, QWidget* parent = nullptr);

    void toggle();
    void printCounterBill();   // RzButton1Click
    void printKitchenTicket(); // RzButton2Click

private:
    // Reads the printout (compose), writes it to the device and hides the
    // panel; a failure is told to the user, naming the device.
    template <typename Compose>
    void send(const QString& device, const QString& failure, Compose compose);

    Host m_host;
    QPushButton* m_counterButton = nullptr; // RzButton1
    QPushButton* m_kitchenButton = nullptr; // RzButton2
};

} // namespace velkora::service
