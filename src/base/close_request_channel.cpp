#include "base/close_request_channel.h"

#include "base/program_identity.h"

#include <QStandardPaths>

namespace velkora {

QString CloseRequestChannel::serverName() {
#ifdef Q_OS_WIN
    // Pipe names are per machine; the server allows only its own user in.
    return kProgramName + QLatin1Char('-') + qEnvironmentVariable("USERNAME");
#else
    // $XDG_RUNTIME_DIR (0700, the user's own); Qt makes a private one when unset.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QLatin1Char('/') +
           kProgramName;
#endif
}

} // namespace velkora
