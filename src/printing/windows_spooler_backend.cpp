/*
 * Raw printing through the Windows spooler. A SpoolerPrintJob starts a RAW document and its page
 * in its constructor, streams bytes in write, ends both in finish and reads the job's state in
 * status. Its destructor deletes an unfinished job and closes the handle. Every failure throws
 * PrintError from a phrase plus the Win32 error. printers enumerates local and connected printers.
 */
#include "printing/windows_spooler_backend.h"

#include "printing/print_error.h"

#include <algorithm>
#include <vector>
#include <windows.h>
#include <winspool.h>

namespace velkora::printing {

namespace {

// Known codes get a phrase; any other keeps its number in the message.
QString reasonOf(DWORD error) {
    switch (error) {
    case ERROR_INVALID_PRINTER_NAME:
        return QStringLiteral("a impressora não existe");
    case ERROR_ACCESS_DENIED:
        return QStringLiteral("sem permissão para imprimir nela");
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return QStringLiteral("falta de memória");
    default:
        return QStringLiteral("erro do spooler %1").arg(error);
    }
}

class SpoolerPrintJob final : public RawPrintJob {
public:
    // A throwing constructor gets no destructor call, so each failing step releases what earlier
    // steps took and nulls m_handle before throwing.
    SpoolerPrintJob(const QString& printer, const QString& title) : m_printer(printer) {
        std::wstring name = printer.toStdWString();
        if (!OpenPrinterW(name.data(), &m_handle, nullptr)) {
            m_handle = nullptr;
            fail(QStringLiteral("não foi possível abrir a impressora"));
        }
        std::wstring docName = title.toStdWString();
        wchar_t dataType[] = L"RAW";
        DOC_INFO_1W info{docName.data(), nullptr, dataType};
        m_jobId = StartDocPrinterW(m_handle, 1, reinterpret_cast<LPBYTE>(&info));
        if (m_jobId == 0) {
            // Read before ClosePrinter, which could overwrite the last error that fail would
            // otherwise read by default.
            const DWORD error = GetLastError();
            ClosePrinter(m_handle);
            m_handle = nullptr;
            fail(QStringLiteral("não foi possível iniciar o documento"), error);
        }
        if (!StartPagePrinter(m_handle)) {
            const DWORD error = GetLastError();
            EndDocPrinter(m_handle);
            ClosePrinter(m_handle);
            m_handle = nullptr;
            fail(QStringLiteral("não foi possível iniciar a página"), error);
        }
    }

    // A job that was never finished is deleted from the spooler, so a partial receipt does not
    // print.
    ~SpoolerPrintJob() override {
        if (!m_handle)
            return;
        if (!m_finished)
            SetJobW(m_handle, m_jobId, 0, nullptr, JOB_CONTROL_DELETE);
        ClosePrinter(m_handle);
    }

    void write(QByteArrayView bytes) override {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            DWORD written = 0;
            // At most 1 << 20 bytes per call: 2.5 MiB goes out as 1 MiB, 1 MiB and 0.5 MiB, and a
            // short write resumes at sent.
            const DWORD chunk =
                static_cast<DWORD>(std::min<qsizetype>(bytes.size() - sent, 1 << 20));
            // A call that succeeds but writes nothing counts as a failure, which keeps the loop
            // from spinning.
            if (!WritePrinter(m_handle, const_cast<char*>(bytes.data() + sent), chunk, &written) ||
                written == 0) {
                fail(QStringLiteral("os dados não puderam ser enviados"));
            }
            sent += written;
        }
    }

    void finish() override {
        // Set first, so the destructor never deletes a job once finish has run, even if ending it
        // fails.
        m_finished = true;
        const bool ended = EndPagePrinter(m_handle) && EndDocPrinter(m_handle);
        if (!ended)
            fail(QStringLiteral("o documento não pôde ser concluído"));
    }

    JobStatus status() override {
        DWORD needed = 0;
        // This call only asks for the buffer size. A job the spooler no longer knows leaves needed
        // at zero.
        GetJobW(m_handle, m_jobId, 1, nullptr, 0, &needed);
        if (needed == 0) {
            // A job the spooler no longer lists has been printed and removed.
            JobStatus done;
            done.phase = JobStatus::Phase::Completed;
            return done;
        }
        std::vector<BYTE> buffer(needed);
        if (!GetJobW(m_handle, m_jobId, 1, buffer.data(), needed, &needed))
            fail(QStringLiteral("não foi possível saber a situação do trabalho"));
        const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
        JobStatus status;
        if (info->pStatus)
            status.printerMessage = QString::fromWCharArray(info->pStatus);
        const DWORD flags = info->Status;
        // Tested in order: printed or complete wins over error or deletion, which wins over
        // printing; no flag means waiting.
        if (flags & (JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE))
            status.phase = JobStatus::Phase::Completed;
        else if (flags & (JOB_STATUS_ERROR | JOB_STATUS_DELETED | JOB_STATUS_DELETING))
            status.phase = JobStatus::Phase::Failed;
        else if (flags & JOB_STATUS_PRINTING)
            status.phase = JobStatus::Phase::Printing;
        else
            status.phase = JobStatus::Phase::Waiting;
        return status;
    }

private:
    // The default argument calls GetLastError at each call, so fail must be reached before any
    // other API call can reset it.
    [[noreturn]] void fail(const QString& what, DWORD error = GetLastError()) const {
        throw PrintError(QStringLiteral("Falha ao imprimir em \"%1\": %2; %3.")
                             .arg(m_printer, what, reasonOf(error)));
    }

    QString m_printer;
    HANDLE m_handle = nullptr;
    DWORD m_jobId = 0;
    bool m_finished = false;
};

} // namespace

std::unique_ptr<RawPrintJob> WindowsSpoolerBackend::startJob(const QString& printer,
                                                             const QString& title) {
    return std::make_unique<SpoolerPrintJob>(printer, title);
}

PrinterList WindowsSpoolerBackend::printers() {
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    DWORD count = 0;
    // A size-only call; level 4 entries carry the printer name used below.
    EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count);
    PrinterList list;
    if (needed == 0) {
        // No printer, or the spooler service is not running.
        list.serverAnswers = GetLastError() != RPC_S_SERVER_UNAVAILABLE;
        return list;
    }
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &count)) {
        list.serverAnswers = false;
        return list;
    }
    const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        list.printers << QString::fromWCharArray(info[i].pPrinterName);
    return list;
}

} // namespace velkora::printing
