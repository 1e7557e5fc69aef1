/*
 * Turns printout text into encoded bytes and pushes them to one device opened in the constructor.
 * Every write goes through put, which writes through DeviceFile with the stall time. Any failure
 * goes to fail, which closes the device and throws a PrintError naming the given name and, when it
 * differs, the path that name maps to. finish must come last: it adds the ESPACAMENTO feed lines
 * and closes the device, after which put refuses further writes.
 */
#include "printing/device_output.h"

#include "printing/print_error.h"
#include "printing/printer_settings.h"

#include <QRegularExpression>
#include <cerrno>

namespace velkora::printing {

namespace {

// The reason of a failed open or write, in the user's words.
QString reasonOf(int systemError) {
    // Error numbers not listed fall to the default case and appear by number.
    switch (systemError) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
        return QStringLiteral("o dispositivo ou a pasta não existe");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("sem permissão de gravação");
    case EISDIR:
        return QStringLiteral("o nome é de uma pasta");
    case ENOSPC:
        return QStringLiteral("não há espaço livre");
    case EBUSY:
        return QStringLiteral("o dispositivo está ocupado");
    case EIO:
        return QStringLiteral("erro de entrada/saída; verifique se a impressora está ligada");
    case ETIMEDOUT:
        return QStringLiteral("a impressora parou de receber os dados; verifique se ela está "
                              "ligada, com papel e conectada");
    default:
        return QStringLiteral("erro do sistema %1").arg(systemError);
    }
}

} // namespace

DeviceOutput::DeviceOutput(const QString& deviceName, TextEncoder encoder)
    : m_deviceName(deviceName), m_encoder(std::move(encoder)) {
    if (deviceName.trimmed().isEmpty()) {
        throw PrintError(
            QStringLiteral("Não foi possível abrir a impressora: nenhum dispositivo informado."));
    }
    const QString path = devicePath(deviceName);
    // A port that is not there must not become an ordinary file in /dev.
    const bool isPort = path != deviceName;
    if (const int error = m_file.open(path, isPort))
        fail(QStringLiteral("Não foi possível abrir"), error);
}

DeviceOutput::~DeviceOutput() = default;

QString DeviceOutput::devicePath(const QString& deviceName) {
#ifdef Q_OS_WIN
    // Port names are opened in the device namespace, never as files of the
    // current folder.
    static const QRegularExpression port(QStringLiteral("^(LPT[1-9]|COM[1-9]|PRN)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString name = deviceName.trimmed();
    return port.match(name).hasMatch() ? QStringLiteral("\\\\.\\") + name : deviceName;
#else
    // Trimming and upper-casing serve only the comparison; a name that is not a port is returned
    // exactly as given.
    const QString name = deviceName.trimmed().toUpper();
    if (name == u"LPT1")
        return QStringLiteral("/dev/lp0");
    if (name == u"LPT2")
        return QStringLiteral("/dev/lp1");
    return deviceName;
#endif
}

void DeviceOutput::write(QStringView text) {
    put(m_encoder.encode(text));
}

void DeviceOutput::writeLine(QStringView text) {
    QByteArray bytes = m_encoder.encode(text);
    // The line end is appended after encoding, so it stays raw CR LF whatever the code page.
    bytes.append("\r\n", 2);
    put(bytes);
}

void DeviceOutput::writeControl(char byte) {
    put(QByteArray(1, byte));
}

void DeviceOutput::writeCommand(const QByteArray& bytes) {
    put(bytes);
}

void DeviceOutput::finish(const QString& spacing) {
    int lines = 0;
    try {
        lines = spacingLines(spacing);
    } catch (const PrintError&) {
        m_file.close();
        throw;
    }
    // Example: spacing "5" gives 6 lines, so 12 bytes. A count of 0 writes nothing, yet put still
    // throws if the device was already closed.
    put(QByteArrayLiteral("\r\n").repeated(lines));
    if (const int error = m_file.close())
        fail(QStringLiteral("Falha ao gravar em"), error);
}

void DeviceOutput::put(const QByteArray& bytes) {
    if (!m_file.isOpen()) {
        throw PrintError(QStringLiteral("A impressora \"%1\" não está aberta para impressão.")
                             .arg(m_deviceName));
    }
    if (const int error = m_file.write(bytes, m_stall))
        fail(QStringLiteral("Falha ao gravar em"), error);
}

void DeviceOutput::fail(const QString& what, int systemError) {
    m_file.close();
    const QString path = devicePath(m_deviceName);
    const QString where = path == m_deviceName
                              ? QStringLiteral("\"%1\"").arg(m_deviceName)
                              : QStringLiteral("\"%1\" (%2)").arg(m_deviceName, path);
    throw PrintError(
        QStringLiteral("%1 a impressora %2: %3.").arg(what, where, reasonOf(systemError)));
}

} // namespace velkora::printing
