/*
 * Produces the CSV bytes and the file. The cell helpers format money, numbers, dates and text,
 * bytes quotes and joins the cells into lines, and write saves the result through QSaveFile.
 */
#include "cash/csv_writer.h"

#include "base/program_identity.h"

#include <QSaveFile>

namespace velkora::cash::csv {

namespace {

QString quoted(const QString& cell) {
    const bool needsQuotes = cell.contains(QLatin1Char(';')) || cell.contains(QLatin1Char('"')) ||
                             cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('\r'));
    // Only cells holding a separator, a quote or a line break are quoted, so ab"c becomes "ab""c".
    if (!needsQuotes)
        return cell;
    QString inner = cell;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

void appendLine(QByteArray& out, const QStringList& cells) {
    QStringList line;
    line.reserve(cells.size());
    for (const QString& c : cells)
        line.append(quoted(c));
    out += line.join(QLatin1Char(';')).toUtf8();
    out += "\r\n";
}

} // namespace

QByteArray bytes(const Table& table) {
    // The byte order mark is written once, before the header line.
    QByteArray out("\xEF\xBB\xBF");
    appendLine(out, table.header);
    for (const QStringList& row : table.rows)
        appendLine(out, row);
    return out;
}

std::optional<QString> write(const Table& table, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Não foi possível criar o arquivo \"%1\": %2.")
            .arg(path, file.errorString());
    const QByteArray data = bytes(table);
    if (file.write(data) != data.size()) {
        // Cancelling keeps a short write from replacing the existing file.
        file.cancelWriting();
        return QStringLiteral("Não foi possível gravar o arquivo \"%1\" (disco cheio ou sem "
                              "permissão).")
            .arg(path);
    }
    if (!file.commit())
        return QStringLiteral("Não foi possível gravar o arquivo \"%1\" (disco cheio ou sem "
                              "permissão).")
            .arg(path);
    return std::nullopt;
}

QString money(qint64 cents) {
    // The sign is kept apart from the digits, so amounts under one real keep it: -5 cents gives
    // -0,05, and -300 gives -3,00.
    const qint64 whole = (cents < 0 ? -cents : cents);
    return QStringLiteral("%1%2,%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

QString number(double value) {
    QLocale locale = brazilianLocale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Gives up to 15 significant digits with no thousands separator: 1234.25 gives 1234,25 and 2
    // gives 2.
    return locale.toString(value, 'g', 15);
}

QString date(const QDate& value) {
    return value.isValid() ? value.toString(kDateFormat) : QString();
}

QString text(const QString& value) {
    // An empty text stays empty, and -5 itens becomes '-5 itens.
    if (!value.isEmpty() && QStringLiteral("=+-@").contains(value.front()))
        return QLatin1Char('\'') + value;
    return value;
}

} // namespace velkora::cash::csv
