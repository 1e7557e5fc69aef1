/*
 * Checks ProfileFile, the INI-style settings reader and writer, against byte-exact file contents
 * in a temporary folder. Most cases are data-driven: a row's starting bytes are written to
 * DADOS/CONFIG.INI, or no file is made when the row holds kNoFile. The case then calls readString,
 * hasKey, read or writeString and compares the result or the bytes left on disk. init deletes the
 * file before every case, and cleanup restores the program folder that one case redirects through
 * AppPaths. Reads go both through ProfileFile directly and through a Values snapshot, and the two
 * must agree. Failures must arrive as DataError.
 */
#include "base/app_paths.h"
#include "base/clock.h"
#include "data/config_keys.h"
#include "data/data_error.h"
#include "data/profile_file.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using velkora::AppPaths;
using velkora::data::DataError;
using velkora::data::ProfileFile;
using velkora::testing::writeFile;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file fails any comparison
// with non-empty expected bytes rather than aborting the test.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// A null QByteArray in a table row means "no file at all".
const QByteArray kNoFile;

} // namespace

// Every slot shares one temporary folder and one settings path, so each case must start from
// whatever init leaves behind.
class TestProfileFile : public QObject {
    Q_OBJECT

private slots:
    // m_dir lives as long as the test object, so a file written by one case would still be there
    // for the next without this removal. Only the file is removed, not its DADOS folder, which
    // stays after the first case that creates it.
    void init() {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("DADOS/CONFIG.INI"));
        QFile::remove(m_path);
    }
    // configLivesInDadosBesideTheProgram points AppPaths at the temporary folder; resetting after
    // every case keeps later cases from inheriting that.
    void cleanup() { AppPaths::resetProgramDir(); }

    void read_data();
    void read();
    void write_data();
    void write();
    void writeRefusesBrokenLayout_data();
    void writeRefusesBrokenLayout();
    void writeFailureThrows();
    void configLivesInDadosBesideTheProgram();
    void successiveWritesBuildAFile();
    void unreadableFileIsNotAMissingOne_data();
    void unreadableFileIsNotAMissingOne();
    void valuesAreOneReading();
    void everyKeyOfTheSettingsFile_data();
    void everyKeyOfTheSettingsFile();

private:
    // Removed with everything in it when the test object is destroyed at the end of the run.
    QTemporaryDir m_dir;
    // Always m_dir/DADOS/CONFIG.INI, the same place ProfileFile::config() resolves to once the
    // program folder is m_dir.
    QString m_path;
};

// The read() slot derives the hasKey expectation from expected != fallback, so each row whose
// expected equals its fallback is a "not found" case and every other row must count as present.
void TestProfileFile::read_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("expected");

    // The leading blanks show that a fallback comes back untouched, while stored values are
    // trimmed, as the "stored blanks are dropped" row requires.
    const QString dflt = QStringLiteral("    Agradecemos pela preferencia.");
    // The value's trailing space and tab must both be stripped, as well as the blanks after '='.
    QTest::newRow("value without surrounding blanks")
        << QByteArray("[EMPRESA]\nNOME=   Pizzaria Bella \t\n") << "EMPRESA"
        << "NOME"
        << "x"
        << "Pizzaria Bella";
    // Blanks inside and around the brackets and around the key name must not become part of the
    // names.
    QTest::newRow("blanks around names")
        << QByteArray(" [ EMPRESA ] \n  NOME  =  Bella\n") << "EMPRESA"
        << "NOME"
        << "x"
        << "Bella";
    QTest::newRow("no file gives the default, blanks kept") << kNoFile << "MENSAGEM"
                                                            << "MSG1" << dflt << dflt;
    QTest::newRow("missing section") << QByteArray("[EMPRESA]\nNOME=A\n") << "MENSAGEM"
                                     << "MSG1" << dflt << dflt;
    QTest::newRow("missing key") << QByteArray("[MENSAGEM]\nMSG2=Volte\n") << "MENSAGEM"
                                 << "MSG1" << dflt << dflt;
    QTest::newRow("stored blanks are dropped")
        << QByteArray("[MENSAGEM]\nMSG1=    Agradecemos pela preferencia.\n") << "MENSAGEM"
        << "MSG1"
        << "x"
        << "Agradecemos pela preferencia.";
    // "" differs from the fallback "x", so hasKey must be true: an empty value still marks the key
    // as present.
    QTest::newRow("empty value is a value") << QByteArray("[EMPRESA]\nNOME=\n") << "EMPRESA"
                                            << "NOME"
                                            << "x"
                                            << "";
    QTest::newRow("section and key in any case")
        << QByteArray("[Empresa]\nnome=Bella\n") << "EMPRESA"
        << "NOME"
        << "x"
        << "Bella";
    // DATA exists only under EMPRESA, so asking for it in MOVIMENTO must give the fallback: keys
    // are bound to their own section.
    QTest::newRow("key of another section is not seen")
        << QByteArray("[EMPRESA]\nDATA=1\n[MOVIMENTO]\nOUTRA=2\n") << "MOVIMENTO"
        << "DATA"
        << "x"
        << "x";
    // A key line above the first header belongs to no section and cannot be found under EMPRESA.
    QTest::newRow("key before any section is not seen")
        << QByteArray("NOME=solto\n[EMPRESA]\n") << "EMPRESA"
        << "NOME"
        << "x"
        << "x";
    // If the ';' line were read as a key, the first match would give "velho"; the row requires
    // "novo".
    QTest::newRow("comment is not a key")
        << QByteArray("[EMPRESA]\n;NOME=velho\nNOME=novo\n") << "EMPRESA"
        << "NOME"
        << "x"
        << "novo";
    // Section names compare case-insensitively, and when two headers match, the first one's key
    // wins: "1", not "2".
    QTest::newRow("first of two sections of that name") << QByteArray("[A]\nK=1\n[a]\nK=2\n") << "A"
                                                        << "K"
                                                        << "x"
                                                        << "1";
    // Only the first '=' splits key from value, and the rest is trimmed as a whole: " a=b " reads
    // as "a=b".
    QTest::newRow("value keeps its equals signs") << QByteArray("[A]\nK= a=b \n") << "A"
                                                  << "K"
                                                  << "x"
                                                  << "a=b";
    // The carriage return must not stay on the end of the value or the section name.
    QTest::newRow("CRLF file") << QByteArray("[IMPRESSORAS]\r\nBALCAO=LPT1\r\n") << "IMPRESSORAS"
                               << "BALCAO"
                               << "x"
                               << "LPT1";
    // The last line must be read even with no line end after it.
    QTest::newRow("last line without line end")
        << QByteArray("[MOVIMENTO]\nDATA=17/12/2026") << "MOVIMENTO"
        << "DATA"
        << "x"
        << "17/12/2026";
    QTest::newRow("UTF-8") << QByteArray("[EMPRESA]\nCIDADE=S\xc3\xa3o Jo\xc3\xa3o\n") << "EMPRESA"
                           << "CIDADE"
                           << "x" << QStringLiteral("São João");
    // The byte-order mark must not become part of the first section name, or [EMPRESA] would not
    // be found.
    QTest::newRow("UTF-8 with BOM")
        << QByteArray("\xef\xbb\xbf[EMPRESA]\nNOME=A\xc3\xa7\n") << "EMPRESA"
        << "NOME"
        << "x" << QStringLiteral("Aç");
    // A file in Windows-1252 must decode to the expected Unicode text, including the dash, quotes
    // and euro sign, which lie outside Latin-1.
    QTest::newRow("Windows-1252") << QByteArray("[EMPRESA]\nENDERECO=N\xe3o Informado \x96 \x93"
                                                "A\xe7\x61\xed\x94 \x80\n")
                                  << "EMPRESA"
                                  << "ENDERECO"
                                  << "x"
                                  << QStringLiteral("Não Informado \u2013 \u201CAçaí\u201D \u20AC");
    // The header bytes are decoded the same way, and the case-insensitive match must also hold for
    // accented letters: lower-case "configuração" finds the upper-case header.
    QTest::newRow("Windows-1252 section name")
        << QByteArray("[CONFIGURA\xc7\xc3O]\nK=1\n") << QStringLiteral("configuração") << "K"
        << "x"
        << "1";
}

// Each row is checked four ways, through the ProfileFile and through a Values snapshot, with both
// readString and hasKey, so the two routes cannot drift apart.
void TestProfileFile::read() {
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, fallback);
    QFETCH(QString, expected);
    // A null content leaves no file at all, since init has already removed it.
    if (!content.isNull())
        writeFile(m_path, content);

    const ProfileFile ini(m_path);
    QCOMPARE(ini.readString(section, key, fallback), expected);
    QCOMPARE(ini.hasKey(section, key), expected != fallback);
    const ProfileFile::Values values = ini.read();
    QCOMPARE(values.readString(section, key, fallback), expected);
    QCOMPARE(values.hasKey(section, key), expected != fallback);
}

// The expected column is the whole file's bytes, so any change to comments, blank lines, key order
// or line endings beyond the one key fails the row.
void TestProfileFile::write_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");

    // Built with a leading comment, blank lines and a second section so that the rows can show
    // that a rewrite keeps all of them in place.
    const QByteArray full("; Configuração da loja\n"
                          "[EMPRESA]\n"
                          "NOME=Velho\n"
                          "\n"
                          "ENDERECO=Rua A\n"
                          "\n"
                          "; impressoras\n"
                          "[IMPRESSORAS]\n"
                          "BALCAO=LPT1\n");
    QByteArray changed = full;
    changed.replace("NOME=Velho", "NOME=Novo");
    QTest::newRow("changes one value, keeps the rest") << full << "EMPRESA"
                                                       << "NOME"
                                                       << "Novo" << changed;
    QByteArray added = full;
    added.replace("ENDERECO=Rua A\n", "ENDERECO=Rua A\nCIDADE=Recife\n");
    // The new key goes right after ENDERECO, the last key of EMPRESA. The blank line and the
    // comment that come before [IMPRESSORAS] stay below it, rather than the key landing just
    // before the next header.
    QTest::newRow("new key after the last key of its section") << full << "EMPRESA"
                                                               << "CIDADE"
                                                               << "Recife" << added;
    // An unknown section is appended at the end of the file with no blank line before its header.
    QTest::newRow("new section at the end")
        << full << "MOVIMENTO"
        << "DATA"
        << "17/12/2026" << full + "[MOVIMENTO]\nDATA=17/12/2026\n";
    // With no file, the folder and file are created holding only the new section and key.
    QTest::newRow("no file") << kNoFile << "MOVIMENTO"
                             << "DATA"
                             << "17/12/2026" << QByteArray("[MOVIMENTO]\nDATA=17/12/2026\n");
    // A header with no keys receives the key directly under it, before the next header.
    QTest::newRow("empty section gets the key") << QByteArray("[A]\n[B]\nK=1\n") << "A"
                                                << "K"
                                                << "2" << QByteArray("[A]\nK=2\n[B]\nK=1\n");
    // The existing line keeps its key spelling "Nome" but is rewritten without the blanks around
    // '=', and the lower-case header is left as it was.
    QTest::newRow("key kept as spelled") << QByteArray("[empresa]\n  Nome = x \n") << "EMPRESA"
                                         << "NOME"
                                         << "y" << QByteArray("[empresa]\nNome=y\n");
    // Only the real key line is replaced; the commented-out copy stays word for word.
    QTest::newRow("commented key untouched") << QByteArray("[A]\n;K=old\nK=x\n") << "A"
                                             << "K"
                                             << "y" << QByteArray("[A]\n;K=old\nK=y\n");
    // The value is stored with its blanks, while write() expects readString to give it back
    // trimmed: "  Volte " reads as "Volte".
    QTest::newRow("value written as given") << QByteArray("[A]\n") << "A"
                                            << "MSG1"
                                            << "  Volte " << QByteArray("[A]\nMSG1=  Volte \n");
    // The inserted line uses the file's CRLF ending and goes after K=1, before the blank line that
    // separates [B].
    QTest::newRow("CRLF kept") << QByteArray("[A]\r\nK=1\r\n\r\n[B]\r\nX=1\r\n") << "A"
                               << "J"
                               << "2" << QByteArray("[A]\r\nK=1\r\nJ=2\r\n\r\n[B]\r\nX=1\r\n");
    // The unterminated last line first gets a CRLF to match the file, then the new section follows
    // in the same style.
    QTest::newRow("CRLF kept for a new section")
        << QByteArray("[A]\r\nK=1") << "B"
        << "J"
        << "2" << QByteArray("[A]\r\nK=1\r\n[B]\r\nJ=2\r\n");
    // For an LF file the missing final line end is added as LF, and the new line ends with one
    // too.
    QTest::newRow("last line without line end") << QByteArray("[A]\nK=1") << "A"
                                                << "J"
                                                << "2" << QByteArray("[A]\nK=1\nJ=2\n");
    QTest::newRow("accented value as UTF-8")
        << QByteArray("[EMPRESA]\n") << "EMPRESA"
        << "ENDERECO" << QStringLiteral("Não Informado — Açaí €")
        << QByteArray("[EMPRESA]\nENDERECO=N\xc3\xa3o Informado \xe2\x80\x94 A\xc3\xa7\x61\xc3"
                      "\xad \xe2\x82\xac\n");
    // Writing re-encodes the whole file, so even the untouched comment and the CIDADE line come
    // out as UTF-8.
    QTest::newRow("Windows-1252 file becomes UTF-8")
        << QByteArray("; Configura\xe7\xe3o\n[EMPRESA]\nCIDADE=S\xe3o Paulo\n") << "EMPRESA"
        << "NOME" << QStringLiteral("Pão")
        << QByteArray("; Configura\xc3\xa7\xc3\xa3o\n[EMPRESA]\nCIDADE=S\xc3\xa3o "
                      "Paulo\nNOME=P\xc3\xa3o\n");
    // A byte-order mark present before the write is written back in front.
    QTest::newRow("BOM kept") << QByteArray("\xef\xbb\xbf[A]\nK=1\n") << "A"
                              << "K"
                              << "2" << QByteArray("\xef\xbb\xbf[A]\nK=2\n");
}

void TestProfileFile::write() {
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);
    if (!content.isNull())
        writeFile(m_path, content);

    ProfileFile ini(m_path);
    ini.writeString(section, key, value);
    QCOMPARE(fileBytes(m_path), expected);
    QCOMPARE(ini.readString(section, key, QStringLiteral("<none>")), value.trimmed());
}

// Each row has a part that, written raw, would produce lines read() parses differently. In the
// first row the value would add a [MOVIMENTO] section holding DATA=x; an '=' in the key would
// split it elsewhere; a blank key trims to nothing; ']' would end the header early.
void TestProfileFile::writeRefusesBrokenLayout_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("line break in value") << "EMPRESA"
                                         << "NOME"
                                         << "A\n[MOVIMENTO]\nDATA=x";
    QTest::newRow("carriage return in value") << "EMPRESA"
                                              << "NOME"
                                              << "A\rB";
    QTest::newRow("equals sign in key") << "EMPRESA"
                                        << "NOME=X"
                                        << "A";
    QTest::newRow("empty key") << "EMPRESA"
                               << " "
                               << "A";
    QTest::newRow("bracket in section") << "EMP]RESA"
                                        << "NOME"
                                        << "A";
    QTest::newRow("empty section") << ""
                                   << "NOME"
                                   << "A";
}

// The file must come out byte for byte as before, so the check has to reject the input before
// anything is written.
void TestProfileFile::writeRefusesBrokenLayout() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QByteArray before("[EMPRESA]\nNOME=Bella\n");
    writeFile(m_path, before);

    ProfileFile ini(m_path);
    QVERIFY_THROWS_EXCEPTION(DataError, ini.writeString(section, key, value));
    QCOMPARE(fileBytes(m_path), before);
}

// Creating DADOS under blocker must fail, and the error text must name the settings file; the
// message is printed when the check fails.
void TestProfileFile::writeFailureThrows() {
    // The settings folder cannot be created where a plain file stands.
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    writeFile(blocker, "x");
    ProfileFile ini(blocker + QStringLiteral("/DADOS/CONFIG.INI"));
    try {
        ini.writeString(QStringLiteral("MOVIMENTO"), QStringLiteral("DATA"),
                        QStringLiteral("17/12/2026"));
        QFAIL("the write should have failed");
    } catch (const DataError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("configurações")), qPrintable(e.message()));
    }
    // The failed write must not have touched the plain file that stood in the way.
    QCOMPARE(fileBytes(blocker), QByteArray("x"));
}

// With the program folder set to m_dir, config() must point at the same path init built. A fresh
// config() object reading with lower-case names shows the value reached the disk.
void TestProfileFile::configLivesInDadosBesideTheProgram() {
    AppPaths::setProgramDir(m_dir.path());
    ProfileFile ini = ProfileFile::config();
    QCOMPARE(ini.path(), m_path);
    ini.writeString(QStringLiteral("EMPRESA"), QStringLiteral("NOME"), QStringLiteral("Bella"));
    QVERIFY(QFile::exists(m_path));
    QCOMPARE(ProfileFile::config().readString(QStringLiteral("empresa"), QStringLiteral("nome")),
             QStringLiteral("Bella"));
}

// Starting from no file, the three EMPRESA writes append in order, MOVIMENTO is added at the end,
// and the last write with mixed-case names replaces NOME in place. Upper-case "NOME" stays as
// spelled and the line keeps its position, as the expected bytes show.
void TestProfileFile::successiveWritesBuildAFile() {
    ProfileFile ini(m_path);
    const QStringList keys = {QStringLiteral("NOME"), QStringLiteral("ENDERECO"),
                              QStringLiteral("BAIRRO")};
    for (const QString& key : keys)
        ini.writeString(QStringLiteral("EMPRESA"), key, key.toLower());
    ini.writeString(QStringLiteral("MOVIMENTO"), QStringLiteral("DATA"),
                    QStringLiteral("01/02/2026"));
    ini.writeString(QStringLiteral("Empresa"), QStringLiteral("Nome"), QStringLiteral("Bella"));
    QCOMPARE(fileBytes(m_path), QByteArray("[EMPRESA]\nNOME=Bella\nENDERECO=endereco\n"
                                           "BAIRRO=bairro\n[MOVIMENTO]\nDATA=01/02/2026\n"));
}

void TestProfileFile::unreadableFileIsNotAMissingOne_data() {
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder in its place") << "folder"
                                           << "é uma pasta, não um arquivo";
    // Root reads every file whatever its permissions.
    if (::geteuid() != 0)
        QTest::newRow("no permission to read") << "permission"
                                               << "este usuário não tem permissão para lê-lo";
}

// A missing file reads as the fallback, but a path that exists and cannot be read must throw with
// a precise message. The message uses native separators and the reason from the row.
void TestProfileFile::unreadableFileIsNotAMissingOne() {
    QFETCH(QString, obstacle);
    QFETCH(QString, reason);
    if (obstacle == QLatin1String("folder")) {
        // A folder is created where the file should be, so the path exists but is not a file.
        QVERIFY(QDir().mkpath(m_path));
    } else {
        writeFile(m_path, "[IMPRESSORAS]\nBALCAO=/dev/usb/lp0\n");
        // Write-only permission makes the existing file unreadable for a non-root user.
        QVERIFY(QFile::setPermissions(m_path, QFileDevice::WriteOwner));
    }
    ProfileFile ini(m_path);
    const QString expected =
        QStringLiteral("Não foi possível ler o arquivo de configurações %1: %2.")
            .arg(QDir::toNativeSeparators(m_path), reason);
    try {
        ini.read();
        QFAIL("an unreadable file read as a missing one");
    } catch (const DataError& e) {
        QCOMPARE(e.message(), expected);
    }
    // Reading one key must fail the same way, not fall back to "LPT1".
    QVERIFY_THROWS_EXCEPTION(DataError,
                             ini.readString(QStringLiteral("IMPRESSORAS"), QStringLiteral("BALCAO"),
                                            QStringLiteral("LPT1")));
    // Writing must also fail, so a file that could not be read is never overwritten with only the
    // new key; the permission branch below checks its bytes survived.
    QVERIFY_THROWS_EXCEPTION(DataError,
                             ini.writeString(QStringLiteral("MOVIMENTO"), QStringLiteral("DATA"),
                                             QStringLiteral("17/12/2026")));
    // Undoes the obstacle so init's QFile::remove works in the next case and the temporary folder
    // can be deleted.
    if (obstacle == QLatin1String("folder")) {
        QVERIFY(QFileInfo(m_path).isDir());
        QVERIFY(QDir(m_path).removeRecursively());
    } else {
        // Read permission is restored first, since fileBytes would otherwise get an empty array.
        QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(fileBytes(m_path), QByteArray("[IMPRESSORAS]\nBALCAO=/dev/usb/lp0\n"));
    }
}

// A Values object holds one reading. Changing or deleting the file afterwards must not alter it,
// while a new read() reflects the file as it is now.
void TestProfileFile::valuesAreOneReading() {
    writeFile(m_path, "[EMPRESA]\nNOME=Bella\n[MOVIMENTO]\nDATA=01/02/2026\n");
    const ProfileFile ini(m_path);
    const ProfileFile::Values values = ini.read();
    // What the file says afterwards reaches the next reading only.
    writeFile(m_path, "[EMPRESA]\nNOME=Outra\n");
    QCOMPARE(values.readString(QStringLiteral("EMPRESA"), QStringLiteral("NOME")),
             QStringLiteral("Bella"));
    QCOMPARE(values.readString(QStringLiteral("MOVIMENTO"), QStringLiteral("DATA")),
             QStringLiteral("01/02/2026"));
    QVERIFY(QFile::remove(m_path));
    // The snapshot still answers after the file is gone, and with lower-case names.
    QVERIFY(values.hasKey(QStringLiteral("movimento"), QStringLiteral("data")));
    // The file was removed, so a fresh read behaves as if no file existed, and NOME is absent.
    QVERIFY(!ini.read().hasKey(QStringLiteral("EMPRESA"), QStringLiteral("NOME")));
}

// Each row is one declared key with two defaults, one for the program's readers and one for the
// settings window; a null QString is an empty default. MOVIMENTO DATA's default equals the date
// the test fixes on Clock.
void TestProfileFile::everyKeyOfTheSettingsFile_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("programDefault");
    QTest::addColumn<QString>("settingsWindowDefault");
    const QString naoInformado = QStringLiteral("Não Informado");
    const QString naoinformado = QStringLiteral("Não informado");
    // A plain table keeps the rows short; addRow names each one "SECTION KEY" from the C strings.
    const struct {
        const char* section;
        const char* key;
        QString program;
        QString settingsWindow;
    } rows[] = {
        {"EMPRESA", "NOME", QStringLiteral("WWW.VELKORA.COM.BR"), QStringLiteral("VELKORA ")},
        {"EMPRESA", "ENDERECO", naoInformado, naoinformado},
        {"EMPRESA", "BAIRRO", naoInformado, naoinformado},
        {"EMPRESA", "CIDADE", naoInformado, naoinformado},
        {"EMPRESA", "TELEFONE", QStringLiteral("(00)0000-0000"), QStringLiteral("(00)0000-0000")},
        {"EMPRESA", "IMAGEM", QStringLiteral("LOGO.PNG"), QStringLiteral("LOGO.PNG")},
        {"ENTREGAS", "COMISSAO", QStringLiteral("10"), QStringLiteral("1,00")},
        {"MENSAGEM", "MSG1", QStringLiteral("    Agradecemos pela preferencia."),
         QStringLiteral("    Agradecemos pela preferencia.")},
        {"MENSAGEM", "MSG2", QStringLiteral("         Volte Sempre!"),
         QStringLiteral("  Volte Sempre")},
        {"IMPRESSORAS", "BALCAO", QStringLiteral("LPT1"), QStringLiteral("LPT1")},
        {"IMPRESSORAS", "COZINHA", QStringLiteral("LPT2"), QStringLiteral("LPT2")},
        {"IMPRESSORAS", "ESPACAMENTO", QStringLiteral("5"), QStringLiteral("5")},
        {"IMPRESSORAS", "CODIFICACAO", QStringLiteral("WINDOWS-1252"),
         QStringLiteral("WINDOWS-1252")},
        {"DELIVERY", "DDD", QString(), QString()},
        {"MOVIMENTO", "DATA", QStringLiteral("17/12/2026"), QStringLiteral("17/12/2026")},
        {"PIZZA", "PRECO", QString(), QString()},
        {"BACKUP", "TAMANHO_VOLUME", QStringLiteral("1400000"), QStringLiteral("1400000")},
        {"PIX", "CHAVE", QString(), QString()},
        {"PIX", "NOME", QString(), QString()},
        {"PIX", "CIDADE", QString(), QString()},
        {"PIX", "CUPOM", QStringLiteral("SIM"), QStringLiteral("SIM")},
        {"PIX", "PAPEL", QStringLiteral("80"), QStringLiteral("80")},
        {"CAIXA", "USAR", QStringLiteral("NAO"), QStringLiteral("NAO")},
        {"CAIXA", "LIMITE_DIFERENCA", QStringLiteral("0,00"), QStringLiteral("0,00")},
    };
    for (const auto& r : rows) {
        QTest::addRow("%s %s", r.section, r.key)
            << QString::fromLatin1(r.section) << QString::fromLatin1(r.key) << r.program
            << r.settingsWindow;
    }
}

// Each key of CONFIG.INI is declared once, with its defaults; what is
// written through the declaration is what every reader gets back.
void TestProfileFile::everyKeyOfTheSettingsFile() {
    namespace config = velkora::data::config;
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, programDefault);
    QFETCH(QString, settingsWindowDefault);
    // Fixed so the date default is predictable for the DATA row.
    velkora::Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    const config::Key* found = nullptr;
    // The whole declaration list is scanned rather than stopping at the first match, so a key
    // declared twice is caught.
    for (const config::Key* k : config::allKeys()) {
        if (k->section == section && k->name == key) {
            QVERIFY2(!found, "declared twice");
            found = k;
        }
    }
    QVERIFY(found);
    // A default-constructed Values stands for no file, so both reads must give the declared
    // defaults.
    const ProfileFile::Values none; // no file
    QCOMPARE(found->read(none), programDefault);
    QCOMPARE(found->read(none, config::Reader::SettingsWindow), settingsWindowDefault);

    ProfileFile ini(m_path);
    // The value is written with blanks through the declaration; the declaration, the Values lookup
    // and isIn must all find it afterwards, read back trimmed.
    found->write(ini, QStringLiteral("  valor lido  "));
    const ProfileFile::Values values = ini.read();
    QVERIFY(found->isIn(values));
    QCOMPARE(found->read(values), QStringLiteral("valor lido"));
    QCOMPARE(values.readString(section, key), QStringLiteral("valor lido"));
    velkora::Clock::reset();
}

// Runs without a GUI application, since nothing here shows windows.
QTEST_GUILESS_MAIN(TestProfileFile)
#include "test_profile_file.moc"
