/*
 * Reads and writes the signed release description. parse checks the header line and then reads
 * key=value lines. It requires a program, a valid version and exactly one well-formed file entry
 * for each program name. text writes the same format back, and sha256 gives the 32-byte digest the
 * file entries carry.
 */
#include "updater/release_manifest.h"

#include <QSet>
#include <sodium.h>

namespace velkora::updater {

namespace {
const QByteArray kHeader = QByteArrayLiteral("VELKORA-ATUALIZACAO 1");
} // namespace

const QStringList& ReleaseManifest::programNames() {
    static const QStringList names{QStringLiteral("Velkora"), QStringLiteral("Back-Up"),
                                   QStringLiteral("Atualizar"), QStringLiteral("velkora-bck")};
    return names;
}

QByteArray ReleaseManifest::sha256(QByteArrayView data) {
    QByteArray digest(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256(reinterpret_cast<unsigned char*>(digest.data()),
                       reinterpret_cast<const unsigned char*>(data.data()),
                       static_cast<unsigned long long>(data.size()));
    return digest;
}

std::optional<ReleaseManifest> ReleaseManifest::parse(const QByteArray& text, QString* error) {
    // Every refusal writes *error, so error must point to a string.
    const auto refuse = [error](const QString& why) -> std::optional<ReleaseManifest> {
        *error =
            QStringLiteral("a descrição da nova versão é inválida (") + why + QStringLiteral(").");
        return std::nullopt;
    };
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != kHeader)
        return refuse(QStringLiteral("cabeçalho desconhecido"));
    ReleaseManifest m;
    bool hasVersion = false;
    QSet<QString> seen;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // trimmed also drops a carriage return, so text with CRLF line ends reads the same.
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf('=');
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        if (eq < 0)
            return refuse(QStringLiteral("linha %1").arg(i + 1));
        // A key given twice keeps its last value.
        if (key == "programa") {
            m.program = value;
        } else if (key == "versao") {
            const auto version = Version::parse(value);
            if (!version)
                return refuse(QStringLiteral("versão ") + value);
            m.version = *version;
            hasVersion = true;
        } else if (key == "arquivo") {
            // Example: "Velkora 2500000 <64 hex digits>" splits into name, size and digest; a run
            // of blanks counts as one.
            const QStringList words = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            bool sized = false;
            const qint64 size = words.value(1).toLongLong(&sized);
            const QByteArray digest = QByteArray::fromHex(words.value(2).toLatin1());
            // The hex text must be exactly 64 characters and decode to 32 bytes. fromHex skips
            // characters that are not hex digits, so a bad digit shows up as a short digest. A
            // name seen before is refused.
            if (words.size() != 3 || !programNames().contains(words[0]) || !sized || size <= 0 ||
                digest.size() != crypto_hash_sha256_BYTES ||
                words[2].size() != 2 * crypto_hash_sha256_BYTES || seen.contains(words[0]))
                return refuse(QStringLiteral("arquivo ") + value);
            seen.insert(words[0]);
            m.files.append({words[0], size, digest});
        }
        // Unknown keys are for later versions of the updater.
    }
    if (m.program.isEmpty() || !hasVersion)
        return refuse(QStringLiteral("sem programa ou versão"));
    // Together with the duplicate check, this makes every program name appear exactly once in
    // files.
    for (const QString& name : programNames())
        if (!seen.contains(name))
            return refuse(QStringLiteral("falta o arquivo ") + name);
    return m;
}

QByteArray ReleaseManifest::text() const {
    // The version is written as Latin-1; the program and file names are written as UTF-8, the
    // encoding parse reads them in.
    QByteArray out =
        kHeader + "\nprograma=" + program.toUtf8() + "\nversao=" + version.text().toLatin1() + '\n';
    for (const File& f : files)
        out += "arquivo=" + f.name.toUtf8() + ' ' + QByteArray::number(f.size) + ' ' +
               f.sha256.toHex() + '\n';
    return out;
}

} // namespace velkora::updater
