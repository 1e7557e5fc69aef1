/*
 * Turns what a spooler reports about a printer into a Portuguese sentence and into a raw detail
 * text. Each state-reason keyword is stripped of its severity ending and looked up in a fixed
 * table. The message is matched against known CUPS sentences and against a retry pattern. Unknown
 * keywords are dropped from the sentence but kept in the detail, while an unknown message is
 * quoted verbatim.
 */
#include "printing/printer_state_text.h"

#include <QRegularExpression>
#include <utility>

namespace velkora::printing {

namespace {

// printer-state-reasons keywords, without their "-report", "-warning" or
// "-error" ending. "none", "other" and the spooler's bookkeeping say
// nothing to the user.
QString reasonText(QString keyword) {
    static const QRegularExpression severity(QStringLiteral("-(report|warning|error)$"));
    // Example: "media-empty-error" becomes "media-empty", which the table gives as "acabou o
    // papel"; a keyword without a severity ending is left unchanged.
    keyword.remove(severity);
    static const std::pair<const char*, const char*> known[] = {
        {"offline", "a impressora está desligada ou desconectada"},
        {"connecting-to-device", "a impressora não responde e a conexão com ela está sendo tentada "
                                 "de novo"},
        {"timed-out", "a impressora não respondeu a tempo"},
        {"shutdown", "a impressora foi desligada"},
        {"paused", "a impressora está parada no serviço de impressão"},
        {"stopped", "a impressora está parada"},
        {"stopping", "a impressora está parando"},
        {"moving-to-paused", "a impressora está parando"},
        {"media-empty", "acabou o papel"},
        {"media-needed", "falta papel"},
        {"media-low", "o papel está acabando"},
        {"media-jam", "o papel enroscou"},
        {"cover-open", "a tampa da impressora está aberta"},
        {"door-open", "a tampa da impressora está aberta"},
        {"input-tray-missing", "falta a bandeja de papel"},
        {"output-area-full", "a saída de papel está cheia"},
        {"marker-supply-empty", "acabou a tinta"},
        {"marker-supply-low", "a tinta está acabando"},
        {"toner-empty", "acabou o toner"},
        {"toner-low", "o toner está acabando"},
        {"spool-area-full", "o serviço de impressão está sem espaço para trabalhos"},
        {"cups-missing-filter", "falta um filtro para este tipo de impressora"},
        {"cups-insecure-filter", "um filtro da impressora foi recusado por segurança"},
        {"cups-waiting-for-job-completed", "o trabalho anterior ainda está sendo concluído"},
        {"fuser-over-temp", "a impressora está quente demais"},
        {"fuser-under-temp", "a impressora está aquecendo"},
    };
    // Keywords are matched exactly, case included; anything not listed, such as "none", yields an
    // empty string that the caller skips.
    for (const auto& [name, text] : known) {
        if (keyword == QLatin1String(name))
            return QString::fromUtf8(text);
    }
    return {};
}

// The messages CUPS and its backends write, in English.
QString messageText(const QString& message) {
    QString m = message.trimmed();
    // Trailing periods are stripped, so "Ready to print." and "Ready to print" match the same
    // entry; the comparison below also ignores case.
    while (m.endsWith(u'.'))
        m.chop(1);
    static const std::pair<const char*, const char*> known[] = {
        {"The printer is not responding", "a impressora não responde"},
        {"The printer is not connected", "a impressora não está conectada"},
        {"The printer is busy", "a impressora está ocupada"},
        {"The printer is in use", "a impressora está em uso"},
        {"The printer may not exist or is unavailable at this time",
         "a impressora pode não existir ou não estar disponível agora"},
        {"The printer configuration is incorrect or the printer no longer exists",
         "a configuração da impressora está incorreta ou ela não existe mais"},
        {"Waiting for printer to become available", "aguardando a impressora ficar disponível"},
        {"Connecting to printer", "conectando-se à impressora"},
        {"Connected to printer", "conectado à impressora"},
        {"Unable to locate printer", "a impressora não foi encontrada"},
        {"Unable to connect to printer", "não foi possível conectar-se à impressora"},
        {"Sending data to printer", "enviando os dados à impressora"},
        {"Ready to print", "pronta para imprimir"},
        {"Printer is now online", "a impressora voltou a funcionar"},
        {"Printer stopped due to backend errors; please consult the error_log file for details",
         "a impressora foi parada por erros na comunicação com ela"},
        {"Paused", "a impressora está parada no serviço de impressão"},
    };
    for (const auto& [english, portuguese] : known) {
        if (m.compare(QLatin1String(english), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(portuguese);
    }
    static const QRegularExpression retry(
        QStringLiteral("^(Network host \"[^\"]*\" is busy|The printer is busy|Printer not "
                       "connected|Unable to connect to printer); will retry in (\\d+) seconds$"),
        QRegularExpression::CaseInsensitiveOption);
    // Group 2 holds the seconds, group 1 being the alternative that matched: "Printer not
    // connected; will retry in 30 seconds." gives "a impressora não atende; nova tentativa em 30
    // segundos".
    if (const QRegularExpressionMatch match = retry.match(m); match.hasMatch())
        return QStringLiteral("a impressora não atende; nova tentativa em %1 segundos")
            .arg(match.captured(2));
    return {};
}

} // namespace

QString printerStateText(const QStringList& reasons, const QString& message) {
    QStringList parts;
    for (const QString& reason : reasons) {
        const QString text = reasonText(reason);
        // Different keywords can share one text, such as cover-open and door-open, which then
        // appear only once.
        if (!text.isEmpty() && !parts.contains(text))
            parts << text;
    }
    const QString said = message.trimmed();
    if (!said.isEmpty()) {
        const QString text = messageText(said);
        // An unknown message is added in double quotes without the duplicate check; a known one is
        // skipped if a keyword already gave the same text, as "Paused" does with paused.
        if (text.isEmpty())
            parts << u'"' + said + u'"';
        else if (!parts.contains(text))
            parts << text;
    }
    // Parts keep their order, keywords first, and are joined with "; "; with nothing known and no
    // message the result is empty.
    return parts.join(QStringLiteral("; "));
}

QString printerStateDetail(const QStringList& reasons, const QString& message) {
    QStringList lines;
    if (!message.trimmed().isEmpty())
        lines << message.trimmed();
    QStringList keywords = reasons;
    // Only the exact keyword "none" is dropped; every other keyword, known or not, is listed as
    // the spooler gave it.
    keywords.removeAll(QStringLiteral("none"));
    if (!keywords.isEmpty())
        lines << QStringLiteral("printer-state-reasons: ") + keywords.join(QStringLiteral(", "));
    return lines.join(u'\n');
}

} // namespace velkora::printing
