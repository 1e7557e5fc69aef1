/*
 * Reads and writes an INI-style settings file. Reading decodes the bytes once (UTF-8, or
 * Windows-1252 when that fails, with a UTF-8 BOM skipped). Values records only where each
 * section's lines start and end, then finds a key case-insensitively by scanning that section
 * alone. Writing splits the file into lines that keep their own endings and finds the first
 * section of the name and its first matching key. It replaces that value, or inserts a line after
 * the section's last entry, or appends a new section. It saves UTF-8 through QSaveFile, keeping a
 * BOM, and skips saving when the bytes are unchanged.
 */
#include "data/profile_file.h"

#include "base/app_paths.h"
#include "data/data_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStringDecoder>
#include <array>
#include <optional>
#include <utility>

namespace velkora::data {

namespace {

// One line of the file with its own line ending ("\r\n", "\n", or empty for a
// last line without one), so a rewrite reproduces every untouched line.
struct Line {
    QString text;
    QString eol;
};

// A file parsed for rewriting: its lines, whether it began with a UTF-8 BOM, and its exact bytes
// so an unchanged result need not be saved.
struct Document {
    QList<Line> lines;
    bool bom = false;
    QByteArray original;
};

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// Windows-1252: Latin-1 except 0x80-0x9F. The five bytes Windows leaves
// undefined map to the C1 controls of the same value, as Windows does.
QString decodeWindows1252(const QByteArray& bytes) {
    static constexpr std::array<char16_t, 32> high = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Only bytes 0x80-0x9F go through the table, at index b - 0x80; every other byte is the
        // code point of the same value.
        text.append(b >= 0x80 && b <= 0x9F ? QChar(high[b - 0x80]) : QChar(char16_t(b)));
    }
    return text;
}

std::optional<QString> decodeUtf8(const QByteArray& bytes) {
    // An invalid sequence anywhere sets hasError, and then the whole file is read as Windows-1252,
    // not only the bad part.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QList<Line> splitLines(const QString& text) {
    QList<Line> lines;
    qsizetype start = 0;
    // Text ending in a newline gives no empty last line, and empty text gives no lines.
    while (start < text.size()) {
        const qsizetype nl = text.indexOf(QLatin1Char('\n'), start);
        if (nl < 0) {
            lines.append({text.mid(start), QString()});
            break;
        }
        // A '\r' is part of the line end only right before '\n': "a\r\nb" gives ("a", "\r\n") and
        // ("b", ""), and a lone '\r' stays in the text.
        const bool crlf = nl > start && text.at(nl - 1) == QLatin1Char('\r');
        const qsizetype end = crlf ? nl - 1 : nl;
        lines.append(
            {text.mid(start, end - start), crlf ? QStringLiteral("\r\n") : QStringLiteral("\n")});
        start = nl + 1;
    }
    return lines;
}

// The text of the file without its byte order mark: UTF-8, or Windows-1252
// when it is not valid UTF-8.
QString decode(const QByteArray& bytes) {
    // The BOM is stripped before decoding so it never appears in the first line's text; parse
    // records it separately.
    const QByteArray body = bytes.startsWith(kUtf8Bom) ? bytes.mid(kUtf8Bom.size()) : bytes;
    const std::optional<QString> utf8 = decodeUtf8(body);
    return utf8 ? *utf8 : decodeWindows1252(body);
}

Document parse(const QByteArray& bytes) {
    Document doc;
    doc.original = bytes;
    doc.bom = bytes.startsWith(kUtf8Bom);
    doc.lines = splitLines(decode(bytes));
    return doc;
}

// Why a file that exists could not be read, in the user's words.
QString unreadableReason(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("é uma pasta, não um arquivo");
    if (!info.isReadable())
        return QStringLiteral("este usuário não tem permissão para lê-lo");
    return QStringLiteral("erro de leitura");
}

// The file's content, or nullopt when it does not exist; throws when it
// exists but cannot be read.
std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    // A dangling symbolic link is not treated as absent: opening it fails and throws, rather than
    // being reported as no file.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return std::nullopt;
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
        // A read error after a successful open also throws, with Qt's error text as the second
        // argument.
        if (file.error() == QFileDevice::NoError)
            return bytes;
    }
    throw DataError(QStringLiteral("Não foi possível ler o arquivo de configurações %1: %2.")
                        .arg(QDir::toNativeSeparators(path), unreadableReason(path)),
                    file.errorString());
}

std::optional<QString> sectionOf(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    // A header without ']' takes the rest of the line as its name: "[ Main" gives "Main".
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

struct KeyValue {
    QString key;
    QString value;
};

std::optional<KeyValue> keyValueOf(const QString& line) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    // eq <= 0 rejects both lines without '=' and lines whose key would be empty ("=x").
    if (eq <= 0)
        return std::nullopt;
    return KeyValue{t.left(eq).trimmed(), t.mid(eq + 1).trimmed()};
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a section and a key sit in the document.
struct Location {
    std::optional<qsizetype> section; // index of the "[SECTION]" line
    std::optional<qsizetype> key;     // index of the "KEY=" line
    qsizetype lastEntry = -1;         // last key line of the section (or its header)
};

Location locate(const QList<Line>& lines, const QString& section, const QString& key) {
    const QString wanted = section.trimmed();
    Location at;
    bool inside = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Any header after the wanted section ends it, even one with a different name.
        if (const auto name = sectionOf(lines.at(i).text)) {
            if (inside)
                break; // only the first section of that name counts
            if (sameName(*name, wanted)) {
                inside = true;
                at.section = i;
                // lastEntry starts at the header so that the first key of an empty section goes
                // right after it.
                at.lastEntry = i;
            }
            continue;
        }
        if (!inside)
            continue;
        if (const auto kv = keyValueOf(lines.at(i).text)) {
            at.lastEntry = i;
            // Only the first matching key is changed; later duplicates keep their lines but still
            // advance lastEntry.
            if (!at.key && sameName(kv->key, key))
                at.key = i;
        }
    }
    return at;
}

QString defaultEol() {
#ifdef Q_OS_WIN
    return QStringLiteral("\r\n");
#else
    return QStringLiteral("\n");
#endif
}

// New lines take the file's first line ending, so a CRLF file stays CRLF; a file with no line
// ending uses the platform's.
QString eolOf(const QList<Line>& lines) {
    for (const Line& line : lines)
        if (!line.eol.isEmpty())
            return line.eol;
    return defaultEol();
}

bool hasLineBreak(const QString& s) {
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

void checkNames(const QString& section, const QString& key, const QString& value) {
    const auto refuse = [&](const QString& why) {
        throw DataError(
            QStringLiteral("Não é possível gravar [%1] %2 no arquivo de configurações: %3")
                .arg(section, key, why));
    };
    // A ']' would end the header early and a line break would split it, so the section would read
    // back under another name.
    if (section.trimmed().isEmpty() || hasLineBreak(section) || section.contains(QLatin1Char(']')))
        refuse(QStringLiteral("nome de seção inválido."));
    const QString k = key.trimmed();
    // An '=' in the key would move the split point, and a leading '[' or ';' would read back as a
    // header or a comment.
    if (k.isEmpty() || hasLineBreak(key) || key.contains(QLatin1Char('=')) ||
        k.startsWith(QLatin1Char('[')) || k.startsWith(QLatin1Char(';')))
        refuse(QStringLiteral("nome de chave inválido."));
    if (hasLineBreak(value))
        refuse(QStringLiteral("o valor não pode conter quebra de linha."));
}

void save(const QString& path, const QByteArray& bytes) {
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw DataError(QStringLiteral("Não foi possível criar a pasta %1 para o arquivo de "
                                       "configurações.")
                            .arg(QDir::toNativeSeparators(info.absolutePath())));
    // QSaveFile replaces the target only on commit, so a failed write leaves the old file as it
    // was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw DataError(QStringLiteral("Não foi possível gravar o arquivo de configurações %1.\n%2")
                            .arg(shown, file.errorString()));
}

// Calls line(view) for each line of text[begin, end), without its line end,
// until it returns true.
template <typename Visit>
void forEachLine(const QString& text, qsizetype begin, qsizetype end, Visit line) {
    while (begin < end) {
        qsizetype nl = text.indexOf(QLatin1Char('\n'), begin);
        if (nl < 0 || nl > end)
            nl = end;
        // The view keeps a CRLF line's '\r', which callers remove by trimming; next is the index
        // just past the line's newline.
        if (line(QStringView(text).mid(begin, nl - begin), nl + 1))
            return;
        begin = nl + 1;
    }
}

// The name of a section header line ("[ NAME ]"); nullopt for other lines.
std::optional<QStringView> sectionName(QStringView line) {
    const QStringView t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

QString folded(QStringView name) {
    return name.trimmed().toString().toCaseFolded();
}

} // namespace

ProfileFile::Values::Values(const QByteArray& bytes) : m_text(decode(bytes)) {
    // Only the sections are indexed: a file that has grown large is read in
    // one pass, and a key is looked up in its section alone. The first
    // section of a name counts, as when the file is written.
    Range* open = nullptr;
    forEachLine(m_text, 0, m_text.size(), [&](QStringView line, qsizetype next) {
        const auto name = sectionName(line);
        if (!name)
            return false;
        // The previous section ends where this header begins: next - line.size() - 1 is the
        // header's first index.
        if (open)
            open->end = next - line.size() - 1;
        const QString id = folded(*name);
        open = nullptr;
        // A repeated name ends the earlier section but opens nothing, so its lines are never
        // searched; a new range runs to the text's end until the next header.
        if (!m_sections.contains(id))
            open = &m_sections.insert(id, {next, m_text.size()}).value();
        return false;
    });
}

std::optional<QString> ProfileFile::Values::value(const QString& section,
                                                  const QString& key) const {
    const auto s = m_sections.constFind(folded(section));
    if (s == m_sections.cend())
        return std::nullopt;
    const QStringView wanted = QStringView(key).trimmed();
    std::optional<QString> found;
    // The min keeps the end inside the text; a header on the last line gives an empty range, which
    // finds nothing.
    forEachLine(m_text, s->begin, std::min(s->end, m_text.size()),
                [&](QStringView line, qsizetype) {
                    const QStringView t = line.trimmed();
                    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
                        return false;
                    const qsizetype eq = t.indexOf(QLatin1Char('='));
                    if (eq <= 0 || t.left(eq).trimmed().compare(wanted, Qt::CaseInsensitive) != 0)
                        return false;
                    found = t.mid(eq + 1).trimmed().toString();
                    // Returning true stops at the first matching key, the same key writeString
                    // would change.
                    return true;
                });
    return found;
}

QString ProfileFile::Values::readString(const QString& section, const QString& key,
                                        const QString& fallback) const {
    return value(section, key).value_or(fallback);
}

bool ProfileFile::Values::hasKey(const QString& section, const QString& key) const {
    return value(section, key).has_value();
}

ProfileFile::ProfileFile(QString path) : m_path(std::move(path)) {}

ProfileFile ProfileFile::config() {
    return ProfileFile(AppPaths::configIniPath());
}

ProfileFile::Values ProfileFile::read() const {
    const std::optional<QByteArray> bytes = readFile(m_path);
    // A missing file gives empty Values, so every lookup falls back; an unreadable file throws.
    return bytes ? Values(*bytes) : Values();
}

QString ProfileFile::readString(const QString& section, const QString& key,
                                const QString& fallback) const {
    // Reads and decodes the whole file again on each call; read() once serves many lookups.
    return read().readString(section, key, fallback);
}

bool ProfileFile::hasKey(const QString& section, const QString& key) const {
    return read().hasKey(section, key);
}

void ProfileFile::writeString(const QString& section, const QString& key, const QString& value) {
    // Checked before the file is read, so bad names or values throw without touching the file.
    checkNames(section, key, value);
    const QString name = key.trimmed();
    const std::optional<QByteArray> bytes = readFile(m_path);
    Document doc = bytes ? parse(*bytes) : Document{};
    QList<Line>& lines = doc.lines;
    const QString eol = eolOf(lines);
    const Location at = locate(lines, section, name);

    if (at.key) {
        // Keep the key as spelled in the file; only its value changes.
        const QString spelled = keyValueOf(lines.at(*at.key).text)->key;
        lines[*at.key].text = spelled + QLatin1Char('=') + value;
    } else {
        // A last line without an ending gets one, or the new line would join it.
        if (!lines.isEmpty() && lines.constLast().eol.isEmpty())
            lines.last().eol = eol;
        const Line entry{name + QLatin1Char('=') + value, eol};
        if (at.section) {
            // Goes right after the section's last entry, before any comments or blank lines after
            // it: "[A]", "x=1", "; note" becomes "[A]", "x=1", "y=2", "; note".
            lines.insert(at.lastEntry + 1, entry);
        } else {
            lines.append({QLatin1Char('[') + section.trimmed() + QLatin1Char(']'), eol});
            lines.append(entry);
        }
    }

    QString text;
    for (const Line& line : std::as_const(lines))
        text += line.text + line.eol;
    QByteArray out = text.toUtf8();
    if (doc.bom)
        out.prepend(kUtf8Bom);
    // A file read as Windows-1252 with non-ASCII bytes never matches and is always saved as UTF-8.
    if (bytes && out == doc.original)
        return;
    save(m_path, out);
}

} // namespace velkora::data
