#pragma once

#include "printing/device_file.h"
#include "printing/text_encoder.h"

#include <QString>
#include <QStringView>

namespace velkora::printing {

// A printout written straight to a printer device: the counter or kitchen
// printer named in CONFIG.INI. The device is opened for rewriting (an
// ordinary file is emptied), text goes out encoded in the installation's
// code page, and every write reaches the device at once, so a failure is
// known when it happens. A device that takes no bytes for the stall time
// (default 10 s: printer off, out of paper) fails the printout instead of
// holding the program.
//
// Every failure throws PrintError naming the device, and releases it; the
// destructor releases a device still open without ending the printout.
class DeviceOutput {
public:
    // Opens deviceName: "LPT1"/"LPT2" (any case) are the parallel ports
    // (/dev/lp0, /dev/lp1 on Linux; on Windows port names such as LPT1, COM1
    // or PRN are the devices themselves); any other name is used as a path.
    DeviceOutput(const QString& deviceName, TextEncoder encoder = TextEncoder());
    ~DeviceOutput();
    DeviceOutput(const DeviceOutput&) = delete;
    DeviceOutput& operator=(const DeviceOutput&) = delete;

    // The path a device name is opened at on this system.
    static QString devicePath(const QString& deviceName);

    const QString& deviceName() const { return m_deviceName; }
    bool isOpen() const { return m_file.isOpen(); }
    void setStallTime(std::chrono::milliseconds stall) { m_stall = stall; }

    // The text, with no line end.
    void write(QStringView text);
    // The text followed by CR LF; an empty line without text.
    void writeLine(QStringView text = {});
    // One control byte, such as 0F (condensed print on) or 12 (off).
    void writeControl(char byte);
    // Printer commands, as they are (a raster image, a QR code).
    void writeCommand(const QByteArray& bytes);
    // Ends the printout with ESPACAMENTO + 1 empty lines (see spacingLines)
    // and closes the device. A value that is not a whole number stops the
    // printout before the empty lines and releases the device.
    void finish(const QString& spacing);

private:
    void put(const QByteArray& bytes);
    [[noreturn]] void fail(const QString& what, int systemError);

    QString m_deviceName;
    TextEncoder m_encoder;
    DeviceFile m_file;
    std::chrono::milliseconds m_stall{10000};
};

} // namespace velkora::printing
