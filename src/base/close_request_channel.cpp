#include "base/close_request_channel.h"

#include <QStandardPaths>

namespace velkora {

QString CloseRequestChannel::serverName() {
#ifdef Q_OS_WIN
    // Pipe names are per machine; the server allows only its own user in.
    return QStringLiteral("Velkora-") + qEnvironmentVariable("USERNAME");
#else
    // $XDG_RUNTIME_DIR (0700, the user's own); Qt makes a private one when unset.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/Velkora");
#endif
}

} // namespace velkora
