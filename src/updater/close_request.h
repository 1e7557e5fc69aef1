#pragma once

class QObject;

namespace velkora::updater {

// Asks a running Velkora of this user to close, over its local channel, and
// returns at once: the request goes out from the event loop, gives up after
// a few seconds, and goes nowhere when the program is not running.
void sendCloseRequest(QObject* parent);

} // namespace velkora::updater
