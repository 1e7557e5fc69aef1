/*
 * Implements raw printing over CUPS. connectTo opens a blocking connection that stops waiting
 * after kSilenceMs. CupsPrintJob keeps one connection for its whole life: the constructor creates
 * the job and starts a raw document, write streams bytes into that request, finish ends it, and
 * status then asks about the job and, if needed, its printer. Every failure is thrown as a
 * PrintError with a user message and the CUPS error text, and a job destroyed before finish is
 * cancelled. CupsBackend::printers lists queues over a fresh connection.
 */
#include "printing/cups_backend.h"

#include "printing/print_error.h"

#include <cups/cups.h>

namespace velkora::printing {

namespace {

// How long the scheduler may stay silent before a call gives up.
constexpr int kSilenceMs = 5000;

// The failure of the last CUPS call, in the user's words.
QString lastCupsError() {
    // Reads the status of the latest CUPS call on this thread, so it has to run before another
    // CUPS call replaces it.
    switch (cupsLastError()) {
    case IPP_STATUS_ERROR_NOT_FOUND:
        return QStringLiteral("a impressora não existe no serviço de impressão");
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return QStringLiteral("a impressora não está aceitando trabalhos");
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
        return QStringLiteral("sem permissão para imprimir nela");
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_TIMEOUT:
        return QStringLiteral("o serviço de impressão não respondeu");
    default:
        return QStringLiteral("o serviço de impressão recusou o pedido");
    }
}

int giveUpOnSilence(http_t*, void*) {
    // Returning 0 tells CUPS to stop waiting when the timeout passes instead of waiting again.
    return 0;
}

using Connection = std::unique_ptr<http_t, decltype(&httpClose)>;

// A connection to the scheduler ("host:port", or the environment's when
// empty) that gives up after kSilenceMs of silence; null when it cannot be
// made.
Connection connectTo(const QString& server) {
    QByteArray host = cupsServer();
    int port = ippPort();
    if (!server.isEmpty()) {
        // The text after the last colon is the port: "printhost:631" gives host "printhost" and
        // port 631; with no colon, left(-1) keeps the whole text as host and the default port
        // stays.
        const qsizetype colon = server.lastIndexOf(u':');
        host = server.left(colon).toUtf8();
        port = colon < 0 ? port : server.mid(colon + 1).toInt();
    }
    // A blocking connection (1), with kSilenceMs allowed for connecting.
    Connection http(httpConnect2(host.constData(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                 kSilenceMs, nullptr),
                    &httpClose);
    // The same limit, in seconds, for every later wait on the connection.
    if (http)
        httpSetTimeout(http.get(), kSilenceMs / 1000.0, giveUpOnSilence, nullptr);
    return http;
}

class CupsPrintJob final : public RawPrintJob {
public:
    CupsPrintJob(const QString& server, const QString& printer, const QString& title);
    ~CupsPrintJob() override;

    void write(QByteArrayView bytes) override;
    void finish() override;
    JobStatus status() override;

private:
    // Throws what failed with the reason (by default the last CUPS error).
    [[noreturn]] void fail(const QString& what, const QString& reason = {}) const;
    ipp_t* newRequest(ipp_op_t operation) const;
    // The printer's printer-state-message and printer-state-reasons.
    void readPrinterState(JobStatus& status) const;

    // Kept as bytes because the CUPS calls take the name as a C string for the job's whole life.
    QByteArray m_printer;
    Connection m_http{nullptr, &httpClose};
    int m_jobId = 0;
    // Set by finish before its CUPS call, so the destructor never cancels a document whose ending
    // was already attempted.
    bool m_finished = false;
};

CupsPrintJob::CupsPrintJob(const QString& server, const QString& printer, const QString& title)
    : m_printer(printer.toUtf8()), m_http(connectTo(server)) {
    if (!m_http) {
        throw PrintError(QStringLiteral("Não foi possível imprimir em \"%1\": o serviço de "
                                        "impressão (CUPS) não está disponível.")
                             .arg(printer));
    }
    const QByteArray docName = title.toUtf8();
    m_jobId = cupsCreateJob(m_http.get(), m_printer.constData(), docName.constData(), 0, nullptr);
    if (m_jobId == 0) {
        // CUPS reports both a scheduler that went silent and a queue that
        // does not exist as an internal error; the connection's state and a
        // question about the queue tell them apart.
        if (httpError(m_http.get()) != 0) {
            // fail throws, so the lines below run only while the connection itself is fine.
            fail(QStringLiteral("não foi possível criar o trabalho"),
                 QStringLiteral("o serviço de impressão não respondeu"));
        }
        // Saved before cupsGetNamedDest, which overwrites the last error.
        const QString reason = lastCupsError();
        // The lookup only serves to set the last error; a destination it finds is freed at once.
        if (cups_dest_t* dest = cupsGetNamedDest(m_http.get(), m_printer.constData(), nullptr))
            cupsFreeDests(1, dest);
        // When the lookup reports the queue missing, that message wins; otherwise the error of
        // cupsCreateJob stands.
        fail(QStringLiteral("não foi possível criar o trabalho"),
             cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND ? lastCupsError() : reason);
    }
    // The last argument marks this as the job's only document; CUPS answers HTTP_STATUS_CONTINUE
    // when it is ready for data.
    if (cupsStartDocument(m_http.get(), m_printer.constData(), m_jobId, docName.constData(),
                          CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
        // The reason is read before cupsCancelJob2 replaces it; the cancel is needed here because
        // a constructor that throws runs no destructor.
        const QString reason = lastCupsError();
        cupsCancelJob2(m_http.get(), m_printer.constData(), m_jobId, 0);
        fail(QStringLiteral("não foi possível iniciar o documento"), reason);
    }
}

CupsPrintJob::~CupsPrintJob() {
    if (!m_finished) {
        // Withdraw a half-sent document. The request in progress has to be
        // ended first; its answer does not matter any more.
        cupsFinishDocument(m_http.get(), m_printer.constData());
        cupsCancelJob2(m_http.get(), m_printer.constData(), m_jobId, 0);
    }
}

void CupsPrintJob::fail(const QString& what, const QString& reason) const {
    throw PrintError(
        QStringLiteral("Falha ao imprimir em \"%1\": %2; %3.")
            .arg(QString::fromUtf8(m_printer), what, reason.isEmpty() ? lastCupsError() : reason),
        QString::fromUtf8(cupsLastErrorString()));
}

// Empty data returns without a CUPS call.
void CupsPrintJob::write(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return;
    // Each call streams more bytes into the document request started in the constructor.
    if (cupsWriteRequestData(m_http.get(), bytes.data(), static_cast<size_t>(bytes.size())) !=
        HTTP_STATUS_CONTINUE) {
        fail(QStringLiteral("os dados não puderam ser enviados"));
    }
}

void CupsPrintJob::finish() {
    m_finished = true;
    // Statuses up to IPP_STATUS_OK_CONFLICTING are successes; anything above throws.
    if (cupsFinishDocument(m_http.get(), m_printer.constData()) > IPP_STATUS_OK_CONFLICTING)
        fail(QStringLiteral("o documento não pôde ser concluído"));
}

ipp_t* CupsPrintJob::newRequest(ipp_op_t operation) const {
    char uri[HTTP_MAX_URI];
    // The URI names localhost whatever server m_http reaches; the request itself still travels
    // over m_http.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", m_printer.constData());
    // The callers hand this request to cupsDoRequest, which frees it; only the response is deleted
    // here.
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    return request;
}

QStringList keywords(ipp_attribute_t* attr) {
    QStringList list;
    // A null attribute gives an empty list; the keyword "none" is dropped so an idle printer
    // reports no reasons.
    for (int i = 0; attr && i < ippGetCount(attr); ++i) {
        const QString keyword = QString::fromUtf8(ippGetString(attr, i, nullptr));
        if (keyword != u"none")
            list << keyword;
    }
    return list;
}

void CupsPrintJob::readPrinterState(JobStatus& status) const {
    ipp_t* request = newRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    const char* const wanted[] = {"printer-state-message", "printer-state-reasons"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                  wanted);
    ipp_t* response = cupsDoRequest(m_http.get(), request, "/");
    // Only fields still empty are filled, so what the job's own attributes said takes precedence.
    if (status.printerMessage.isEmpty()) {
        if (ipp_attribute_t* attr =
                ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
            status.printerMessage = QString::fromUtf8(ippGetString(attr, 0, nullptr)).trimmed();
    }
    if (status.printerReasons.isEmpty())
        status.printerReasons =
            keywords(ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD));
    ippDelete(response);
}

JobStatus CupsPrintJob::status() {
    ipp_t* request = newRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", m_jobId);
    const char* const wanted[] = {"job-state", "job-printer-state-message",
                                  "job-printer-state-reasons"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr,
                  wanted);
    ipp_t* response = cupsDoRequest(m_http.get(), request, "/");
    ipp_attribute_t* attr = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    // 0 stands for an answer without job-state, which is thrown below once the response is freed.
    const int state = attr ? ippGetInteger(attr, 0) : 0;
    // What the printer said while this job was on it; the printer's current
    // message otherwise (a stopped printer's reason, say).
    JobStatus status;
    // Copied into QString before ippDelete, which frees the strings ippGetString points into.
    if (ipp_attribute_t* said =
            ippFindAttribute(response, "job-printer-state-message", IPP_TAG_TEXT))
        status.printerMessage = QString::fromUtf8(ippGetString(said, 0, nullptr)).trimmed();
    status.printerReasons =
        keywords(ippFindAttribute(response, "job-printer-state-reasons", IPP_TAG_KEYWORD));
    ippDelete(response);
    // The response is already deleted, so throwing here leaves nothing behind.
    if (state == 0)
        fail(QStringLiteral("não foi possível saber a situação do trabalho"));

    switch (static_cast<ipp_jstate_t>(state)) {
    case IPP_JSTATE_COMPLETED:
        status.phase = JobStatus::Phase::Completed;
        // A completed job returns without asking the printer.
        return status;
    case IPP_JSTATE_CANCELED:
    case IPP_JSTATE_ABORTED:
        status.phase = JobStatus::Phase::Failed;
        break;
    case IPP_JSTATE_PROCESSING:
        status.phase = JobStatus::Phase::Printing;
        break;
    default: // pending, held, stopped
        status.phase = JobStatus::Phase::Waiting;
        break;
    }
    // Any other phase tops up a missing message or reason list from the printer's attributes.
    if (status.printerMessage.isEmpty() || status.printerReasons.isEmpty())
        readPrinterState(status);
    return status;
}

} // namespace

std::unique_ptr<RawPrintJob> CupsBackend::startJob(const QString& printer, const QString& title) {
    return std::make_unique<CupsPrintJob>(m_server, printer, title);
}

PrinterList CupsBackend::printers() {
    PrinterList list;
    const Connection http = connectTo(m_server);
    if (!http) {
        list.serverAnswers = false;
        return list;
    }
    cups_dest_t* dests = nullptr;
    // The list comes from the scheduler this backend names, through this connection.
    const int count = cupsGetDests2(http.get(), &dests);
    for (int i = 0; i < count; ++i) {
        // Entries with an instance are named variants of a queue and are skipped.
        if (!dests[i].instance)
            list.printers << QString::fromUtf8(dests[i].name);
    }
    cupsFreeDests(count, dests);
    // A silent scheduler gives no list and an error; one without printers
    // answers "not found".
    const ipp_status_t status = cupsLastError();
    // Zero printers with a failing status marks the server as silent; printers listed alongside an
    // error still count as an answer.
    if (count == 0 && status > IPP_STATUS_OK_CONFLICTING && status != IPP_STATUS_ERROR_NOT_FOUND)
        list.serverAnswers = false;
    return list;
}

} // namespace velkora::printing
