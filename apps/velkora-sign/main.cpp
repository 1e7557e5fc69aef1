// velkora-sign: generates the maker's signing key and signs builds for
// Atualizar, which installs only a build whose signature verifies.
#include "base/version.h"
#include "passphrase.h"
#include "updater/release_manifest.h"
#include "updater/signing.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <optional>

using velkora::updater::ReleaseManifest;
using velkora::updater::Signing;

namespace {

// A function-local static shared by every command; Qt::endl flushes it after each result line.
QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

// Every failure ends with exit code 1 and one line on the error output, prefixed with the
// program's name.
int failure(const QString& text) {
    QTextStream(stderr) << "velkora-sign: " << text << '\n';
    return 1;
}

int usage() {
    QTextStream(stderr)
        << "uso:\n"
           "  velkora-sign keygen CHAVE_SECRETA       cria o par de chaves; mostra a chave "
           "pública\n"
           "  velkora-sign public CHAVE_SECRETA       mostra de novo a chave pública\n"
           "  velkora-sign sign CHAVE_SECRETA PROGRAMA [ASSINATURA]\n"
           "                                          grava PROGRAMA.sig (ou ASSINATURA)\n"
           "  velkora-sign verify CHAVE_PUBLICA PROGRAMA [ASSINATURA]\n"
           "  velkora-sign release CHAVE_SECRETA PASTA VERSAO\n"
           "                                          grava PASTA/VERSAO e PASTA/VERSAO.sig,\n"
           "                                          a descrição assinada dos programas da "
           "pasta\n"
           "A frase secreta é lida do terminal (ou da entrada, uma linha por pergunta).\n";
    return 2;
}

// Gives nullopt only when the file cannot be opened; an empty file gives an empty array.
std::optional<QByteArray> readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The secret key sealed in path, opened with a passphrase asked for now.
std::optional<QByteArray> openSecretKey(const QString& path, QString* error) {
    const auto sealed = readAll(path);
    if (!sealed) {
        *error = QStringLiteral("não foi possível ler ") + path;
        return std::nullopt;
    }
    auto key = Signing::openSecretKey(*sealed, readPassphrase(QStringLiteral("Frase secreta: ")));
    if (!key)
        *error = QStringLiteral("frase secreta errada ou arquivo de chave danificado: ") + path;
    return key;
}

void printPublicKey(const QByteArray& secretKey) {
    // An Ed25519 secret key ends with its public key.
    out() << "CHAVE=" << Signing::publicKeyText(secretKey.right(Signing::kPublicKeyBytes))
          << Qt::endl;
}

// The length rule counts bytes of the line read, so a multibyte character counts more than once.
// The two entries must match byte for byte.
int keygen(const QString& path) {
    const QByteArray passphrase = readPassphrase(QStringLiteral("Nova frase secreta: "));
    if (passphrase.size() < 8)
        return failure(QStringLiteral("a frase secreta precisa de pelo menos 8 caracteres"));
    if (readPassphrase(QStringLiteral("Repita a frase secreta: ")) != passphrase)
        return failure(QStringLiteral("as frases secretas não conferem"));
    // The key pair is generated before the file is opened; if the open fails, nothing has been
    // written.
    const Signing::KeyPair pair = Signing::generateKeyPair();
    QFile file(path);
    // Never over an existing key; readable by its owner only.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        return failure(QStringLiteral("não foi possível criar ") + path +
                       QStringLiteral(" (já existe?)"));
    const QByteArray sealed = Signing::sealSecretKey(pair.secretKey, passphrase);
    // A short write or a failed flush removes the file, so no damaged key is left behind, and a
    // later keygen can create the file anew.
    if (file.write(sealed) != sealed.size() || !file.flush()) {
        file.remove();
        return failure(QStringLiteral("não foi possível gravar ") + path);
    }
    printPublicKey(pair.secretKey);
    return 0;
}

int showPublic(const QString& keyPath) {
    QString error;
    const auto key = openSecretKey(keyPath, &error);
    if (!key)
        return failure(error);
    printPublicKey(*key);
    return 0;
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves any earlier signature in place. The write must return exactly kSignatureBytes.
int sign(const QString& keyPath, const QString& program, const QString& signaturePath) {
    QString error;
    const auto key = openSecretKey(keyPath, &error);
    if (!key)
        return failure(error);
    const auto bytes = readAll(program);
    if (!bytes)
        return failure(QStringLiteral("não foi possível ler ") + program);
    QSaveFile file(signaturePath);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(Signing::sign(*bytes, *key)) != Signing::kSignatureBytes || !file.commit())
        return failure(QStringLiteral("não foi possível gravar ") + signaturePath);
    out() << signaturePath << Qt::endl;
    return 0;
}

// Needs no passphrase: keyText is the public key in the text form parsed by publicKeyFromText.
int verify(const QString& keyText, const QString& program, const QString& signaturePath) {
    const auto key = Signing::publicKeyFromText(keyText);
    if (!key)
        return failure(QStringLiteral("chave pública inválida"));
    const auto bytes = readAll(program);
    const auto signature = readAll(signaturePath);
    if (!bytes || !signature)
        return failure(QStringLiteral("não foi possível ler o programa ou a assinatura"));
    if (!Signing::verify(*bytes, *signature, *key))
        return failure(QStringLiteral("assinatura inválida"));
    out() << "assinatura válida" << Qt::endl;
    return 0;
}

// The signed description of a release: the four programs of folder, their
// sizes and digests, the version; what Atualizar downloads first.
int release(const QString& keyPath, const QString& folder, const QString& versionText) {
    const auto version = velkora::Version::parse(versionText);
    if (!version)
        return failure(QStringLiteral("versão inválida (quatro números: 1.0.0.2): ") + versionText);
    // The files list starts empty and gets one entry for each name in programNames().
    ReleaseManifest manifest{QStringLiteral("Velkora"), *version, {}};
    for (const QString& name : ReleaseManifest::programNames()) {
        const QString path = folder + QLatin1Char('/') + name;
        const auto bytes = readAll(path);
        if (!bytes || bytes->isEmpty())
            return failure(QStringLiteral("não foi possível ler ") + path);
        manifest.files.append({name, bytes->size(), ReleaseManifest::sha256(*bytes)});
    }
    QString error;
    const auto key = openSecretKey(keyPath, &error);
    if (!key)
        return failure(error);
    const QByteArray text = manifest.text();
    const QString textPath = folder + QLatin1Char('/') + ReleaseManifest::fileName();
    const QString signaturePath = textPath + QStringLiteral(".sig");
    // The description is committed before its signature, each file through its own QSaveFile.
    for (const auto& [path, bytes] :
         {std::pair{textPath, text}, std::pair{signaturePath, Signing::sign(text, *key)}}) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            return failure(QStringLiteral("não foi possível gravar ") + path);
    }
    out() << textPath << Qt::endl << signaturePath << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // value(0) gives an empty string when there are no arguments, which matches no command and
    // leads to usage.
    const QString command = args.value(0);
    if (command == QLatin1String("keygen") && args.size() == 2)
        return keygen(args[1]);
    if (command == QLatin1String("public") && args.size() == 2)
        return showPublic(args[1]);
    if ((command == QLatin1String("sign") || command == QLatin1String("verify")) &&
        (args.size() == 3 || args.size() == 4)) {
        // Example: "velkora-sign sign k.key Velkora" writes Velkora.sig.
        const QString signature = args.size() == 4 ? args[3] : args[2] + QStringLiteral(".sig");
        return command == QLatin1String("sign") ? sign(args[1], args[2], signature)
                                                : verify(args[1], args[2], signature);
    }
    if (command == QLatin1String("release") && args.size() == 4)
        return release(args[1], args[2], args[3]);
    return usage();
}
