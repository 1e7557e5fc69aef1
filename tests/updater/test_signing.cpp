/*
 * Tests the updater's signing pieces without a window. It covers signature checks against
 * single-byte tampering, a secret key sealed under a passphrase, public key text, loading the
 * update settings file, progress texts and release description parsing. The velkora-sign tool is
 * also run as a child process. Each data function feeds rows to the slot of the same name. The
 * tool tests first make a key with keygen, then pass passphrases on stdin to sign, public and
 * release, each in its own temporary folder.
 */
#include "test_files.h"
#include "updater/release_manifest.h"
#include "updater/signing.h"
#include "updater/update_settings.h"
#include "updater/update_texts.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace velkora::updater;

namespace {

// Runs velkora-sign with args, answering its passphrase questions from input.
struct ToolRun {
    // Stays -1 when the tool did not exit normally, so a test expecting 0, 1 or 2 fails instead of
    // reading a meaningless code.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the tool from the test binary's own folder and writes all input up front. It then closes
// stdin, so a prompt asking for more lines than given sees end of input, and waits up to 60 s.
ToolRun runTool(const QStringList& args, const QByteArray& input) {
    QProcess tool;
    tool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/velkora-sign"), args);
    tool.write(input);
    tool.closeWriteChannel();
    tool.waitForFinished(60'000);
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            tool.readAllStandardOutput(), tool.readAllStandardError()};
}

} // namespace

class TestSigning : public QObject {
    Q_OBJECT

private slots:
    void signatureChecks_data();
    void signatureChecks();
    void sealedSecretKey();
    void publicKeyText_data();
    void publicKeyText();
    void settings_data();
    void settings();
    void progressTexts_data();
    void progressTexts();
    void signingTool();
    void releaseDescription_data();
    void releaseDescription();
    void releaseTool();
};

// Each row changes one thing after signing, and only the unchanged row may verify. "short" drops
// the last signature byte, "key" checks against a fresh key pair and "no key" passes an empty key.
void TestSigning::signatureChecks_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("valid");
    QTest::newRow("as signed") << "none" << true;
    QTest::newRow("one bit of the data") << "data" << false;
    QTest::newRow("one byte more") << "longer" << false;
    QTest::newRow("one bit of the signature") << "signature" << false;
    QTest::newRow("short signature") << "short" << false;
    QTest::newRow("another maker's key") << "key" << false;
    QTest::newRow("no key") << "no key" << false;
}

void TestSigning::signatureChecks() {
    QFETCH(QString, change);
    QFETCH(bool, valid);
    const Signing::KeyPair keys = Signing::generateKeyPair();
    // 100000 bytes; the "data" row flips bit 4 of byte 50000, in the middle, and "longer" appends
    // one zero byte.
    QByteArray data(100'000, 'v');
    QByteArray signature = Signing::sign(data, keys.secretKey);
    QByteArray key = keys.publicKey;
    if (change == QLatin1String("data"))
        data[50'000] = char(data[50'000] ^ 0x10);
    else if (change == QLatin1String("longer"))
        data.append('\0');
    else if (change == QLatin1String("signature"))
        signature[5] = char(signature[5] ^ 0x01);
    else if (change == QLatin1String("short"))
        signature.chop(1);
    else if (change == QLatin1String("key"))
        key = Signing::generateKeyPair().publicKey;
    else if (change == QLatin1String("no key"))
        key.clear();
    QCOMPARE(Signing::verify(data, signature, key), valid);
}

// The sealed form must hold neither the raw secret key nor its base64. A passphrase differing in
// its last letter, a changed byte near the end, or only the first half must each give nullopt,
// never a wrong key.
void TestSigning::sealedSecretKey() {
    const Signing::KeyPair keys = Signing::generateKeyPair();
    const QByteArray sealed = Signing::sealSecretKey(keys.secretKey, "frase longa e secreta");
    QVERIFY(!sealed.contains(keys.secretKey));
    QVERIFY(!sealed.contains(keys.secretKey.toBase64()));
    QCOMPARE(Signing::openSecretKey(sealed, "frase longa e secreta"), keys.secretKey);
    QCOMPARE(Signing::openSecretKey(sealed, "frase longa e secretA"), std::nullopt);
    QByteArray damaged = sealed;
    // Picks a replacement that always differs from the current byte: 'B' if it is 'A', otherwise
    // 'A'.
    damaged[damaged.size() - 10] = damaged[damaged.size() - 10] == 'A' ? 'B' : 'A';
    QCOMPARE(Signing::openSecretKey(damaged, "frase longa e secreta"), std::nullopt);
    QCOMPARE(Signing::openSecretKey(sealed.left(sealed.size() / 2), "frase longa e secreta"),
             std::nullopt);
}

// Only the key's own text is accepted, with or without leading blanks. The key's first 31 bytes,
// and the key plus one byte, are valid base64 of the wrong length. Text that is not base64 at all
// is refused too.
void TestSigning::publicKeyText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    const QByteArray key = Signing::generateKeyPair().publicKey;
    QTest::newRow("base64") << Signing::publicKeyText(key) << true;
    QTest::newRow("with blanks") << QStringLiteral("  ") + Signing::publicKeyText(key) << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("too short") << QString::fromLatin1(key.left(31).toBase64()) << false;
    QTest::newRow("too long") << QString::fromLatin1(QByteArray(key + 'x').toBase64()) << false;
    QTest::newRow("not base64") << QStringLiteral("não é uma chave!") << false;
}

// For accepted text, turning the key back into text must give the trimmed input, so surrounding
// blanks are the only thing parsing drops.
void TestSigning::publicKeyText() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    const auto key = Signing::publicKeyFromText(text);
    QCOMPARE(key.has_value(), accepted);
    if (accepted)
        QCOMPARE(Signing::publicKeyText(*key), text.trimmed());
}

// A null ini means no file is written (see settings()). An empty problem means the settings are
// usable, and only then are the signature URL and key length checked. 30000 ms is the timeout
// whenever TEMPO_LIMITE is absent or rejected.
void TestSigning::settings_data() {
    QTest::addColumn<QByteArray>("ini"); // null: no file
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("signatureUrl");
    QTest::addColumn<int>("timeoutMs");

    // A valid CHAVE line appended to every row that should get past the key check.
    const QByteArray key = "CHAVE=" + Signing::generateKeyPair().publicKey.toBase64() + "\n";
    QTest::newRow("no file") << QByteArray()
                             << "Endereço de atualização não configurado (ENDERECO) em "
                                "Atualizar.ini."
                             << "" << 30'000;
    // Lower-case section and key names are accepted. The signature URL is the address plus ".sig",
    // and TEMPO_LIMITE=5 gives 5000 ms, so the setting is read in seconds.
    QTest::newRow("complete") << "[atualizacao]\nendereco=https://exemplo.com.br/v/Velkora\n" +
                                     key + "TEMPO_LIMITE=5\n"
                              << ""
                              << "https://exemplo.com.br/v/Velkora.sig" << 5'000;
    // An explicit ASSINATURA replaces the derived signature address.
    QTest::newRow("signature elsewhere")
        << "[ATUALIZACAO]\nENDERECO=https://10.0.0.5/Velkora\n"
           "ASSINATURA=https://10.0.0.5/assinaturas/Velkora.sig\n" +
               key
        << ""
        << "https://10.0.0.5/assinaturas/Velkora.sig" << 30'000;
    // Plain http only where the owner allows it (a mirror on the shop's LAN).
    const QString plainHttp =
        QStringLiteral("O endereço de atualização usa http:// sem criptografia; use https:// (ou "
                       "PERMITIR_HTTP=SIM para um servidor da rede local) em Atualizar.ini.");
    QTest::newRow("plain http refused")
        << "[ATUALIZACAO]\nENDERECO=http://atualizacao.exemplo.com.br/VERSAO\n" + key << plainHttp
        << "" << 30'000;
    // The signature address is held to the same rule as the main address.
    QTest::newRow("signature over plain http refused")
        << "[ATUALIZACAO]\nENDERECO=https://exemplo.com.br/VERSAO\n"
           "ASSINATURA=http://exemplo.com.br/VERSAO.sig\n" +
               key
        << plainHttp << "" << 30'000;
    // Only SIM, in any case, allows http: "talvez" is refused here, and "sim" is accepted in the
    // next row.
    QTest::newRow("plain http refused unless SIM")
        << "[ATUALIZACAO]\nENDERECO=http://10.0.0.5/VERSAO\nPERMITIR_HTTP=talvez\n" + key
        << plainHttp << "" << 30'000;
    QTest::newRow("plain http allowed for a local mirror")
        << "[ATUALIZACAO]\nENDERECO=http://10.0.0.5/VERSAO\nPERMITIR_HTTP=sim\n" + key << ""
        << "http://10.0.0.5/VERSAO.sig" << 30'000;
    // A scheme other than http or https is refused with its own message, not the plain http one.
    QTest::newRow("not http") << "[ATUALIZACAO]\nENDERECO=file:///tmp/Velkora\n" + key
                              << "Endereço de atualização inválido (ENDERECO) em Atualizar.ini."
                              << "" << 30'000;
    QTest::newRow("no key")
        << QByteArray("[ATUALIZACAO]\nENDERECO=https://10.0.0.5/Velkora\n")
        << "Chave pública de atualização ausente ou inválida (CHAVE) em Atualizar.ini."
        << "" << 30'000;
    // A negative limit is not a problem; it is ignored and the default 30000 ms kept.
    QTest::newRow("absurd time limit")
        << "[ATUALIZACAO]\nENDERECO=https://10.0.0.5/Velkora\nTEMPO_LIMITE=-3\n" + key << ""
        << "https://10.0.0.5/Velkora.sig" << 30'000;
}

void TestSigning::settings() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, problem);
    QFETCH(QString, signatureUrl);
    QFETCH(int, timeoutMs);
    QTemporaryDir dir;
    const QString path = dir.filePath(UpdateSettings::fileName());
    if (!ini.isNull())
        writeFile(path, ini);
    const UpdateSettings s = UpdateSettings::load(path);
    // value_or turns "no problem" into an empty string, so it compares with the rows' empty
    // expectation.
    QCOMPARE(s.problem.value_or(QString()), problem);
    QCOMPARE(s.timeoutMs, timeoutMs);
    if (problem.isEmpty()) {
        QCOMPARE(s.signatureUrl.toString(), signatureUrl);
        QCOMPARE(s.publicKey.size(), Signing::kPublicKeyBytes);
    }
}

// Dots group thousands in every row. A negative total means none was announced and drops the "de
// ... total de" part.
void TestSigning::progressTexts_data() {
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << qint64(0) << qint64(2'500'000)
                           << "Baixando: 0 de 2.500.000 total de bytes";
    QTest::newRow("midway") << qint64(1'234'567) << qint64(2'500'000)
                            << "Baixando: 1.234.567 de 2.500.000 total de bytes";
    QTest::newRow("below a thousand")
        << qint64(999) << qint64(1000) << "Baixando: 999 de 1.000 total de bytes";
    QTest::newRow("no total announced") << qint64(65'536) << qint64(-1) << "Baixando: 65.536 bytes";
}

void TestSigning::progressTexts() {
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(QString, text);
    // The C locale is set as the process default before formatting, so the dotted grouping must
    // come from progressText itself.
    QLocale::setDefault(QLocale::c()); // whatever the machine's language
    QCOMPARE(progressText(received, total), text);
}

// keygen reads the passphrase twice and prints "CHAVE=" plus the public key text. The key file it
// writes must not be readable by group or others.
void TestSigning::signingTool() {
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("velkora.chave"));
    const QString program = dir.filePath(QStringLiteral("Velkora"));
    writeFile(program, QByteArray(300'000, 'p'));

    ToolRun run =
        runTool({QStringLiteral("keygen"), key}, "uma frase secreta\numa frase secreta\n");
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.startsWith("CHAVE="));
    // mid(6) skips the six characters of "CHAVE=".
    const QString publicKey = QString::fromLatin1(run.out.mid(6).trimmed());
    QVERIFY(Signing::publicKeyFromText(publicKey));
    QCOMPARE(QFile::permissions(key) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // A second keygen never replaces the maker's key.
    const QByteArray before = readFile(key);
    // Exit code 1 and the unchanged bytes at the next check show the existing key file is refused,
    // not overwritten.
    QCOMPARE(
        runTool({QStringLiteral("keygen"), key}, "outra frase qualquer\noutra frase qualquer\n")
            .exitCode,
        1);
    QCOMPARE(readFile(key), before);

    // A wrong passphrase fails with 1 and writes no .sig file.
    QCOMPARE(runTool({QStringLiteral("sign"), key, program}, "frase errada\n").exitCode, 1);
    QVERIFY(!QFile::exists(program + QStringLiteral(".sig")));
    QCOMPARE(runTool({QStringLiteral("sign"), key, program}, "uma frase secreta\n").exitCode, 0);
    // The .sig file holds exactly the raw signature bytes, nothing more.
    QCOMPARE(QFileInfo(program + QStringLiteral(".sig")).size(), Signing::kSignatureBytes);
    QCOMPARE(runTool({QStringLiteral("verify"), publicKey, program}, {}).exitCode, 0);
    // "public" recovers the same CHAVE line from the sealed key file.
    QCOMPARE(runTool({QStringLiteral("public"), key}, "uma frase secreta\n").out.trimmed(),
             "CHAVE=" + publicKey.toLatin1());

    // Same size, different content: the .sig made for the old bytes must now be refused, with the
    // reason on stderr.
    writeFile(program, QByteArray(300'000, 'q'));
    run = runTool({QStringLiteral("verify"), publicKey, program}, {});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.err.contains("assinatura inválida"));
    // Missing arguments exit with 2, distinct from the 1 of a failed operation.
    QCOMPARE(runTool({QStringLiteral("keygen")}, {}).exitCode, 2);
}

// files holds one "arquivo=" line per program name, each with size 1000 and a 64-character digest.
// head is the header line, program and version. problem is the text the parse error must carry
// inside its parentheses.
void TestSigning::releaseDescription_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem"); // empty: accepted

    const QByteArray digest = QByteArray(64, 'a');
    QByteArray files;
    for (const QString& name : ReleaseManifest::programNames())
        files += "arquivo=" + name.toUtf8() + " 1000 " + digest + "\n";
    const QByteArray head = "VELKORA-ATUALIZACAO 1\nprograma=Velkora\nversao=1.2.3.4\n";
    QTest::newRow("complete") << head + files << QString();
    // Unknown keys are skipped, not rejected.
    QTest::newRow("unknown keys are for later updaters")
        << head + "novidade=sim\n" + files << QString();
    QTest::newRow("another format")
        << "VELKORA-ATUALIZACAO 2\n" + files << "cabeçalho desconhecido";
    QTest::newRow("version of three parts")
        << "VELKORA-ATUALIZACAO 1\nprograma=Velkora\nversao=1.2.3\n" + files << "versão 1.2.3";
    QTest::newRow("version with a letter")
        << "VELKORA-ATUALIZACAO 1\nprograma=Velkora\nversao=1.2.3.4b\n" + files
        << "versão 1.2.3.4b";
    QTest::newRow("no version") << "VELKORA-ATUALIZACAO 1\nprograma=Velkora\n" + files
                                << "sem programa ou versão";
    // Cutting at the last "arquivo=" drops the final program line; the expected message shows
    // velkora-bck is last in programNames().
    QTest::newRow("a program missing")
        << head + files.left(files.lastIndexOf("arquivo=")) << "falta o arquivo velkora-bck";
    // A name with path parts, a name given twice, a 4-character digest and a zero size are each
    // refused. The message quotes the line with "=" turned into a space.
    QTest::newRow("a path for a name")
        << head + files + "arquivo=../../etc/passwd 10 " + digest + "\n"
        << "arquivo ../../etc/passwd 10 " + QString::fromLatin1(digest);
    QTest::newRow("a program twice") << head + files + "arquivo=Velkora 10 " + digest + "\n"
                                     << "arquivo Velkora 10 " + QString::fromLatin1(digest);
    QTest::newRow("short digest") << head + "arquivo=Velkora 10 abcd\n" + files
                                  << "arquivo Velkora 10 abcd";
    QTest::newRow("size zero") << head + "arquivo=Velkora 0 " + digest + "\n" + files
                               << "arquivo Velkora 0 " + QString::fromLatin1(digest);
}

void TestSigning::releaseDescription() {
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);
    QString error;
    const auto release = ReleaseManifest::parse(text, &error);
    if (problem.isEmpty()) {
        QVERIFY2(release, qPrintable(error));
        QCOMPARE(release->version.text(), QStringLiteral("1.2.3.4"));
        QCOMPARE(release->files.size(), 4);
        // Written back, read again: the same release.
        QString again;
        const auto reread = ReleaseManifest::parse(release->text(), &again);
        QVERIFY2(reread, qPrintable(again));
        QCOMPARE(reread->text(), release->text());
    } else {
        QVERIFY(!release);
        QCOMPARE(error, QStringLiteral("a descrição da nova versão é inválida (") + problem +
                            QStringLiteral(")."));
    }
}

void TestSigning::releaseTool() {
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("velkora.chave"));
    const QString folder = dir.filePath(QStringLiteral("publicar"));
    // Each program's content is its name repeated 1000 times, so every file has its own size and
    // digest.
    for (const QString& name : ReleaseManifest::programNames())
        writeFile(folder + QLatin1Char('/') + name, name.toUtf8().repeated(1000));
    QCOMPARE(
        runTool({QStringLiteral("keygen"), key}, "uma frase secreta\numa frase secreta\n").exitCode,
        0);
    // Takes the public key as the last kPublicKeyBytes of the opened secret key, relying on the
    // secret key ending with it.
    const QByteArray publicKey =
        Signing::openSecretKey(readFile(key), "uma frase secreta")->right(Signing::kPublicKeyBytes);

    // A three-part version is refused with 1; the four-part one below succeeds.
    QCOMPARE(runTool({QStringLiteral("release"), key, folder, QStringLiteral("1.0.1")},
                     "uma frase secreta\n")
                 .exitCode,
             1);
    QCOMPARE(runTool({QStringLiteral("release"), key, folder, QStringLiteral("1.0.1.7")},
                     "uma frase secreta\n")
                 .exitCode,
             0);
    // release writes VERSAO and VERSAO.sig into the folder, and the signature must verify with the
    // key made above.
    const QByteArray text = readFile(folder + QStringLiteral("/VERSAO"));
    QVERIFY(Signing::verify(text, readFile(folder + QStringLiteral("/VERSAO.sig")), publicKey));
    QString error;
    const auto release = ReleaseManifest::parse(text, &error);
    QVERIFY2(release, qPrintable(error));
    QCOMPARE(release->program, QStringLiteral("Velkora"));
    QCOMPARE(release->version, (velkora::Version{1, 0, 1, 7}));
    // Every listed file's size and SHA-256 must match the file on disk.
    for (const ReleaseManifest::File& file : release->files) {
        const QByteArray bytes = readFile(folder + QLatin1Char('/') + file.name);
        QCOMPARE(file.size, bytes.size());
        QCOMPARE(file.sha256, ReleaseManifest::sha256(bytes));
    }
    // A release is all four programs or nothing.
    QVERIFY(QFile::remove(folder + QStringLiteral("/Atualizar")));
    // With Atualizar gone the release fails, and VERSAO keeps the text of the previous release
    // instead of being rewritten.
    QCOMPARE(runTool({QStringLiteral("release"), key, folder, QStringLiteral("1.0.1.8")},
                     "uma frase secreta\n")
                 .exitCode,
             1);
    QCOMPARE(readFile(folder + QStringLiteral("/VERSAO")), text);
}

QTEST_MAIN(TestSigning)
#include "test_signing.moc"
