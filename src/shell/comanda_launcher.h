#pragma once

#include <functional>

class QWidget;

namespace velkora::service {
class ComandaWindow;
struct ShopDetails;
} // namespace velkora::service

namespace velkora::shell {

// Opens the comanda window over parent with the shop's printout details, lets prepare set it up (a
// new comanda's status and table, a table to show) and waits until it closes. A store that cannot
// be read while the window opens is told to the user in Portuguese and nothing else happens: no
// error leaves through the caller's event handler.
void runComandaWindow(QWidget* parent, const service::ShopDetails& shop,
                      const std::function<void(service::ComandaWindow&)>& prepare);

} // namespace velkora::shell
