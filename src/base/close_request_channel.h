#pragma once

#include <QByteArray>
#include <QString>

namespace velkora {

// The local channel on which a running Velkora takes a request to close from
// the other programs of this installation (Atualizar, before it replaces the
// program file). The channel belongs to the user: its socket lives in the
// user's runtime folder and only that user may connect to it.
class CloseRequestChannel {
public:
    // Full name of the local socket (a path on Linux and macOS, a pipe name
    // on Windows) for the program named "Velkora".
    static QString serverName();
    // The one request the channel understands, a single line.
    static QByteArray closeRequest() { return QByteArrayLiteral("CLOSE\n"); }
};

} // namespace velkora
