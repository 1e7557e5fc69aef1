/*
 * Chooses the spooler at compile time and keeps one static instance, built on the first call and
 * shared by all later ones.
 */
#include "printing/printer_backend.h"

#ifdef Q_OS_WIN
#include "printing/windows_spooler_backend.h"
#else
#include "printing/cups_backend.h"
#endif

namespace velkora::printing {

PrinterBackend& PrinterBackend::platform() {
#ifdef Q_OS_WIN
    static WindowsSpoolerBackend backend;
#else
    static CupsBackend backend;
#endif
    return backend;
}

} // namespace velkora::printing
