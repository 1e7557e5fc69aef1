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
        text.append(b >= 0x80 && b <= 0x9F ? QChar(high[b - 0x80]) : QChar(char16_t(b)));
    }
    return text;
}

std::optional<QString> decodeUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QList<Line> splitLines(const QString& text) {
    QList<Line> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype nl = text.indexOf(QLatin1Char('\n'), start);
        if (nl < 0) {
            lines.append({text.mid(start), QString()});
            break;
        }
        const bool crlf = nl > start && text.at(nl - 1) == QLatin1Char('\r');
        const qsizetype end = crlf ? nl - 1 : nl;
        lines.append(
            {text.mid(start, end - start), crlf ? QStringLiteral("\r\n") : QStringLiteral("\n")});
        start = nl + 1;
    }
    return lines;
}

Document parse(const QByteArray& bytes) {
    Document doc;
    doc.original = bytes;
    QByteArray body = bytes;
    if (body.startsWith(kUtf8Bom)) {
        doc.bom = true;
        body.remove(0, kUtf8Bom.size());
    }
    const std::optional<QString> utf8 = decodeUtf8(body);
    doc.lines = splitLines(utf8 ? *utf8 : decodeWindows1252(body));
    return doc;
}

// The file's content, or nullopt when it does not exist; throws when it
// exists but cannot be read.
std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("Não foi possível ler o arquivo de configurações %1.\n%2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    return file.readAll();
}

std::optional<QString> sectionOf(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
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
        if (const auto name = sectionOf(lines.at(i).text)) {
            if (inside)
                break; // only the first section of that name counts
            if (sameName(*name, wanted)) {
                inside = true;
                at.section = i;
                at.lastEntry = i;
            }
            continue;
        }
        if (!inside)
            continue;
        if (const auto kv = keyValueOf(lines.at(i).text)) {
            at.lastEntry = i;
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
    if (section.trimmed().isEmpty() || hasLineBreak(section) || section.contains(QLatin1Char(']')))
        refuse(QStringLiteral("nome de seção inválido."));
    const QString k = key.trimmed();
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw DataError(QStringLiteral("Não foi possível gravar o arquivo de configurações %1.\n%2")
                            .arg(shown, file.errorString()));
}

// The trimmed value of section/key, nullopt when the file, the section or
// the key is missing. An unreadable file reads like a missing one.
std::optional<QString> lookup(const QString& path, const QString& section, const QString& key) {
    std::optional<QByteArray> bytes;
    try {
        bytes = readFile(path);
    } catch (const DataError&) {
        return std::nullopt;
    }
    if (!bytes)
        return std::nullopt;
    const Document doc = parse(*bytes);
    const Location at = locate(doc.lines, section, key.trimmed());
    if (!at.key)
        return std::nullopt;
    return keyValueOf(doc.lines.at(*at.key).text)->value;
}

} // namespace

ProfileFile::ProfileFile(QString path) : m_path(std::move(path)) {}

ProfileFile ProfileFile::config() {
    return ProfileFile(AppPaths::configIniPath());
}

QString ProfileFile::readString(const QString& section, const QString& key,
                                const QString& fallback) const {
    return lookup(m_path, section, key).value_or(fallback);
}

bool ProfileFile::hasKey(const QString& section, const QString& key) const {
    return lookup(m_path, section, key).has_value();
}

void ProfileFile::writeString(const QString& section, const QString& key, const QString& value) {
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
        if (!lines.isEmpty() && lines.constLast().eol.isEmpty())
            lines.last().eol = eol;
        const Line entry{name + QLatin1Char('=') + value, eol};
        if (at.section) {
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
    if (bytes && out == doc.original)
        return;
    save(m_path, out);
}

} // namespace velkora::data
