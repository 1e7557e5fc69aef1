/*
 * Opens the comanda window modally with the shop's details and the caller's setup, and turns a
 * failure to read the store into a Portuguese error box.
 */
#include "shell/comanda_launcher.h"

#include "data/data_error.h"
#include "service/comanda_window.h"
#include "ui/prompt.h"

namespace velkora::shell {

void runComandaWindow(QWidget* parent, const service::ShopDetails& shop,
                      const std::function<void(service::ComandaWindow&)>& prepare) {
    // The catch covers the window's construction, prepare and the modal run alike.
    try {
        service::ComandaWindow window(parent);
        window.setShopDetails(shop);
        prepare(window);
        // Blocks until the window closes; the window then ends with this stack frame.
        ui::Prompt::current().showModal(window);
    } catch (const data::DataError& e) {
        ui::Prompt::error(parent, QStringLiteral("Venda Balcão / Mesas"),
                          QStringLiteral("Não foi possível abrir as comandas.\n\n") + e.message());
    }
}

} // namespace velkora::shell
