/*
 * Tests TextEncoder, which turns text into the bytes of a chosen code page. Control characters
 * become blanks, accents a page lacks are dropped, some typographic signs become ASCII
 * look-alikes, and anything left becomes "?". Golden tables pin all 128 upper bytes of each page,
 * both in the table upperHalfOf returns and when encoding. PrinterSettings::load, fed by
 * ProfileFile, reads CODIFICACAO and ESPACAMENTO; a rejected page falls back to Windows1252 and
 * leaves a problem text quoting the value. spacingLines turns ESPACAMENTO into a count of line
 * breaks or throws PrintError.
 */
#include "data/profile_file.h"
#include "printing/code_page_tables.h"
#include "printing/print_error.h"
#include "printing/printer_settings.h"
#include "printing/text_encoder.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace velkora::printing;

Q_DECLARE_METATYPE(velkora::printing::CodePage)

class TestTextEncoder : public QObject {
    Q_OBJECT
private slots:
    void encodes_data();
    void encodes();
    void everyPortugueseLetterHasItsOwnByte_data();
    void everyPortugueseLetterHasItsOwnByte();
    void upperHalfMatchesThePublishedTable_data();
    void upperHalfMatchesThePublishedTable();
    void codePageSetting_data();
    void codePageSetting();
    void spacing_data();
    void spacing();
};

void TestTextEncoder::encodes_data() {
    QTest::addColumn<CodePage>("page");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    const auto w = CodePage::Windows1252, p850 = CodePage::Pc850, p860 = CodePage::Pc860;

    // Text never carries a printer command: every control character prints
    // as a blank, so padded columns keep their width.
    QTest::newRow("ascii passes") << w << QStringLiteral("A1 |~") << QByteArray("A1 |~");
    // Each control character becomes one blank: "A1 " + 0x0F + "|" + 0x12 + "\r\n" gives "A1  |
    // ", with the same width as the input.
    QTest::newRow("condensed print bytes in text")
        << w << QStringLiteral("A1 \x0F|\x12\r\n") << QByteArray("A1  |   ");
    QTest::newRow("drawer kick ESC p in a name")
        << w << QStringLiteral("MARIA\x1Bp022") << QByteArray("MARIA p022");
    QTest::newRow("cut GS V B in a name")
        << p850 << QStringLiteral("PIZZA\x1DVB0") << QByteArray("PIZZA VB0");
    QTest::newRow("bell, tab, DEL") << p860
                                    << QStringLiteral("A\x07"
                                                      "B\tC\x7F")
                                    << QByteArray("A B C ");
    // The C1 control 0x9B becomes a blank like the ASCII controls, while the É beside it keeps its
    // own byte.
    QTest::newRow("C1 control beside an accent")
        << w << QStringLiteral("JOSÉ") + QChar(0x9B) + QStringLiteral("2J\x1B")
        << QByteArray("JOS\xC9 2J ");
    // A leading NUL becomes a blank; it does not cut the string short.
    QTest::newRow("NUL") << w << QString(QChar(0)) + QStringLiteral("X") << QByteArray(" X");
    QTest::newRow("1252 accents") << w << QStringLiteral("Conceição à €")
                                  << QByteArray("Concei\xE7\xE3o \xE0 \x80");
    QTest::newRow("850 accents") << p850 << QStringLiteral("ÃÕçãõéÉ")
                                 << QByteArray("\xC7\xE5\x87\xC6\xE4\x82\x90");
    QTest::newRow("860 accents") << p860 << QStringLiteral("ÃÕçãõÊÓ")
                                 << QByteArray("\x8E\x99\x87\x84\x94\x89\x9F");
    // What a page lacks prints as its letter without the accent.
    QTest::newRow("1252 lacks ő Ŕ") << w << QStringLiteral("őŔ") << QByteArray("oR");
    QTest::newRow("860 lacks ä ë") << p860 << QStringLiteral("ä ë") << QByteArray("a e");
    QTest::newRow("850 lacks ŝ") << p850 << QStringLiteral("ŝ") << QByteArray("s");
    // A base letter followed by a combining accent is encoded as the single precomposed letter.
    QTest::newRow("typed as letter + accent")
        << w << QStringLiteral("a\u0301e\u0302") << QByteArray("\xE1\xEA");
    QTest::newRow("850 joins letter + accent")
        << p850 << QStringLiteral("c\u0327") << QByteArray("\x87");
    QTest::newRow("ligature") << w << QStringLiteral("\uFB01") << QByteArray("fi");
    QTest::newRow("typographic signs in 850")
        << p850 << QStringLiteral("“x” – ‘y’ … • €") << QByteArray("\"x\" - 'y' ... * EUR");
    QTest::newRow("no letter at all") << w << QStringLiteral("a中b") << QByteArray("a?b");
    // A character outside the BMP takes two UTF-16 units but still gives a single "?".
    QTest::newRow("outside the BMP, one mark")
        << p860 << QStringLiteral("a\U0001F355b") << QByteArray("a?b");
    QTest::newRow("empty") << w << QString() << QByteArray();
}

void TestTextEncoder::encodes() {
    QFETCH(CodePage, page);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(TextEncoder(page).encode(text), bytes);
}

void TestTextEncoder::everyPortugueseLetterHasItsOwnByte_data() {
    QTest::addColumn<CodePage>("page");
    QTest::newRow("WINDOWS-1252") << CodePage::Windows1252;
    QTest::newRow("PC850") << CodePage::Pc850;
    QTest::newRow("PC860") << CodePage::Pc860;
}

// A page that sends two letters to one byte, or a letter to a fallback,
// would misprint receipts: every letter of Portuguese is one distinct byte.
void TestTextEncoder::everyPortugueseLetterHasItsOwnByte() {
    QFETCH(CodePage, page);
    // 28 letters: 13 lower case, their 13 capitals, and the two ordinal indicators.
    const QString letters = QStringLiteral("áàâãéêíóôõúüçÁÀÂÃÉÊÍÓÔÕÚÜÇºª");
    const TextEncoder encoder(page);
    QSet<char> seen;
    for (const QChar letter : letters) {
        const QByteArray byte = encoder.encode(QString(letter));
        QCOMPARE(byte.size(), 1);
        // Requiring a byte of 0x80 or above rules out the unaccented fallback and "?", since both
        // are ASCII.
        QVERIFY2(uchar(byte[0]) >= 0x80, qPrintable(QString(letter)));
        // A byte already seen means two letters would print alike.
        QVERIFY2(!seen.contains(byte[0]), qPrintable(QString(letter)));
        seen.insert(byte[0]);
    }
}

void TestTextEncoder::upperHalfMatchesThePublishedTable_data() {
    QTest::addColumn<CodePage>("page");
    QTest::addColumn<QString>("table"); // golden/codepages/, written by make_tables.py
    QTest::newRow("WINDOWS-1252") << CodePage::Windows1252 << QStringLiteral("windows-1252.txt");
    QTest::newRow("PC850") << CodePage::Pc850 << QStringLiteral("pc850.txt");
    QTest::newRow("PC860") << CodePage::Pc860 << QStringLiteral("pc860.txt");
}

// Every one of the 128 upper bytes against Python's codecs: the character
// the program's table gives the byte, and the byte that character encodes
// to. A byte the page leaves undefined has no character.
void TestTextEncoder::upperHalfMatchesThePublishedTable() {
    QFETCH(CodePage, page);
    QFETCH(QString, table);
    // The golden folder comes from the VELKORA_PRINTING_GOLDEN build definition.
    QFile file(QStringLiteral(VELKORA_PRINTING_GOLDEN "/codepages/") + table);
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
    // trimmed drops the final newline so that the split gives exactly 128 lines. Each line is
    // "byte code", both in hex, or "byte -" when the byte is undefined.
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 128);
    // upperHalfOf is indexed by byte minus 0x80, so row i describes byte 0x80 + i.
    const auto& half = upperHalfOf(page);
    const TextEncoder encoder(page);
    for (int i = 0; i < 128; ++i) {
        const QList<QByteArray> fields = lines.at(i).split(' ');
        QCOMPARE(fields.size(), 2);
        bool ok = false;
        QCOMPARE(fields.at(0).toInt(&ok, 16), 0x80 + i);
        const QByteArray byteName = fields.at(0);
        if (fields.at(1) == "-") {
            // An undefined byte must hold 0 in the table. There is no character to encode back, so
            // the loop moves on.
            QVERIFY2(half.at(i) == 0, byteName.constData());
            continue;
        }
        const char16_t expected = char16_t(fields.at(1).toUInt(&ok, 16));
        QVERIFY(ok);
        QVERIFY2(half.at(i) == expected,
                 qPrintable(QStringLiteral("byte %1: U+%2 instead of U+%3")
                                .arg(QString::fromLatin1(byteName))
                                .arg(int(half.at(i)), 4, 16, QLatin1Char('0'))
                                .arg(int(expected), 4, 16, QLatin1Char('0'))));
        // The character must also encode back to the same byte, so table and encoder agree in both
        // directions.
        QCOMPARE(encoder.encode(QString(QChar(expected))), QByteArray(1, char(0x80 + i)));
    }
}

void TestTextEncoder::codePageSetting_data() {
    QTest::addColumn<QString>("iniText");
    QTest::addColumn<CodePage>("page");
    QTest::addColumn<QString>("spacing");
    QTest::addColumn<bool>("problem");
    // Without CODIFICACAO the page defaults to Windows1252 and the spacing to "5", with no problem
    // recorded. Section and key names match in any case.
    QTest::newRow("no key") << QStringLiteral("[IMPRESSORAS]\nBALCAO=LPT1\n")
                            << CodePage::Windows1252 << QStringLiteral("5") << false;
    QTest::newRow("pc850 in lower case")
        << QStringLiteral("[impressoras]\ncodificacao=pc850\nESPACAMENTO=2\n") << CodePage::Pc850
        << QStringLiteral("2") << false;
    QTest::newRow("860 with blanks") << QStringLiteral("[IMPRESSORAS]\nCODIFICACAO=  860 \n")
                                     << CodePage::Pc860 << QStringLiteral("5") << false;
    QTest::newRow("cp1252") << QStringLiteral("[IMPRESSORAS]\nCODIFICACAO=CP1252\n")
                            << CodePage::Windows1252 << QStringLiteral("5") << false;
    // An unknown page still loads, as Windows1252, but sets codePageProblem.
    QTest::newRow("unknown page") << QStringLiteral("[IMPRESSORAS]\nCODIFICACAO=EBCDIC\n")
                                  << CodePage::Windows1252 << QStringLiteral("5") << true;
    // Every spelling the setting accepts, and near misses it refuses.
    const struct {
        const char* text;
        std::optional<CodePage> page;
    } names[] = {
        {"850", CodePage::Pc850},
        {"CP850", CodePage::Pc850},
        {"PC850", CodePage::Pc850},
        {"cp850", CodePage::Pc850},
        {"PC-850", CodePage::Pc850},
        {"PC 850", CodePage::Pc850},
        {"860", CodePage::Pc860},
        {"CP860", CodePage::Pc860},
        {"PC860", CodePage::Pc860},
        {"pc-860", CodePage::Pc860},
        {"1252", CodePage::Windows1252},
        {"CP1252", CodePage::Windows1252},
        {"WINDOWS-1252", CodePage::Windows1252},
        {"windows1252", CodePage::Windows1252},
        {"Windows 1252", CodePage::Windows1252},
        {"85", std::nullopt},
        {"8500", std::nullopt},
        {"CP8500", std::nullopt},
        {"PC437", std::nullopt},
        {"437", std::nullopt},
        {"UTF-8", std::nullopt},
        {"ISO-8859-1", std::nullopt},
        {"LATIN1", std::nullopt},
        {"WINDOWS-1250", std::nullopt},
        {"PC850X", std::nullopt},
    };
    // Refused names expect the Windows1252 fallback and a problem; accepted names expect their
    // page and none.
    for (const auto& n : names) {
        QTest::addRow("CODIFICACAO=%s", n.text)
            << QStringLiteral("[IMPRESSORAS]\nCODIFICACAO=%1\n").arg(QLatin1String(n.text))
            << n.page.value_or(CodePage::Windows1252) << QStringLiteral("5") << !n.page;
    }
}

void TestTextEncoder::codePageSetting() {
    QFETCH(QString, iniText);
    QFETCH(CodePage, page);
    QFETCH(QString, spacing);
    QFETCH(bool, problem);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("CONFIG.INI")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(iniText.toUtf8());
    file.close();

    // The settings are read through ProfileFile from a real file, as the program reads CONFIG.INI.
    const auto settings = PrinterSettings::load(velkora::data::ProfileFile(file.fileName()).read());
    QCOMPARE(settings.codePage, page);
    QCOMPARE(settings.spacing, spacing);
    QCOMPARE(!settings.codePageProblem.isEmpty(), problem);
    if (problem) {
        // section takes everything after the first "=". For "CODIFICACAO=EBCDIC\n" that is
        // "EBCDIC\n", and trimming leaves "EBCDIC", which the problem text must quote.
        const QString typed =
            iniText.section(u'=', 1).trimmed(); // the value as written, named in the message
        QVERIFY2(settings.codePageProblem.contains(u'"' + typed + u'"'),
                 qPrintable(settings.codePageProblem));
    }
}

void TestTextEncoder::spacing_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("lines"); // -1: refused
    // A value n gives n + 1 lines, and any negative gives 0. Blanks around the number are ignored:
    // " 3 " gives 4. A decimal, an empty value or 2147483647, where n + 1 would not fit in an int,
    // is refused.
    QTest::newRow("default 5") << QStringLiteral("5") << 6;
    QTest::newRow("0") << QStringLiteral("0") << 1;
    QTest::newRow("-1") << QStringLiteral("-1") << 0;
    QTest::newRow("-20") << QStringLiteral("-20") << 0;
    QTest::newRow("blanks") << QStringLiteral(" 3 ") << 4;
    QTest::newRow("100") << QStringLiteral("100") << 101;
    QTest::newRow("not a number") << QStringLiteral("x") << -1;
    QTest::newRow("decimal") << QStringLiteral("2,5") << -1;
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("huge") << QStringLiteral("2147483647") << -1;
}

void TestTextEncoder::spacing() {
    QFETCH(QString, value);
    QFETCH(int, lines);
    if (lines >= 0) {
        // An accepted value needs only its line count checked.
        QCOMPARE(spacingLines(value), lines);
        return;
    }
    try {
        spacingLines(value);
        QFAIL("accepted");
    } catch (const PrintError& e) {
        QVERIFY(e.message().contains(QStringLiteral("ESPACAMENTO")));
        // The refused value appears in quotes as written. An empty value gives "\"\"" in the
        // message.
        QVERIFY(e.message().contains(u'"' + value + u'"'));
    }
}

QTEST_GUILESS_MAIN(TestTextEncoder)
#include "test_text_encoder.moc"
