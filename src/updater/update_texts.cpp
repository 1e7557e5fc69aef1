/*
 * Builds the updater window's two composed messages. One is download progress with the numbers
 * grouped by brazilianLocale(). The other wraps a failure reason with the note that the installed
 * program was not changed.
 */
#include "updater/update_texts.h"

#include "base/program_identity.h"

#include <QLocale>

namespace velkora::updater {

QString progressText(qint64 received, qint64 total) {
    const QLocale brazil = brazilianLocale();
    // A negative total means the server gave no size, so only the received count is shown.
    if (total < 0)
        return QStringLiteral("Baixando: ") + brazil.toString(received) + QStringLiteral(" bytes");
    return QStringLiteral("Baixando: ") + brazil.toString(received) + QStringLiteral(" de ") +
           brazil.toString(total) + QStringLiteral(" total de bytes");
}

QString failureText(const QString& reason) {
    return QStringLiteral("Falha na atualização: ") + reason +
           QStringLiteral(" O programa instalado não foi alterado.");
}

} // namespace velkora::updater
