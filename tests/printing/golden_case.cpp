/*
 * Turns each folder of the golden directory into a GoldenCase and rebuilds its printout, so the
 * printing tests can compare the program's bytes with expected.bin. load reads case.ini and the
 * case files of one source, and addTestRows hands those cases to a data-driven test as column "c".
 * Then build makes receipt, pix-receipt and test-page bytes in memory through ReceiptText or the
 * test page, while writeTo sends a device case through DeviceOutput.
 */
#include "golden_case.h"

#include "pix/qr_matrix.h"
#include "printing/device_output.h"
#include "printing/qr_code_bytes.h"
#include "printing/receipt_text.h"
#include "printing/test_page.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

using namespace velkora::printing;

namespace {

// Stops the whole run when a case file cannot be opened, so an absent expected.bin never reads as
// empty bytes.
QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("golden file missing: %s", qPrintable(path));
    return file.readAll();
}

} // namespace

QList<GoldenCase> GoldenCase::load(const QString& source) {
    QList<GoldenCase> cases;
    const QDir root(QStringLiteral(VELKORA_PRINTING_GOLDEN));
    // Folders are visited in name order, so rows follow folder names; folders whose case.ini names
    // another source are skipped.
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString dir = root.filePath(name);
        QSettings ini(dir + QStringLiteral("/case.ini"), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("case"));
        if (ini.value(QStringLiteral("source")).toString() != source)
            continue;
        GoldenCase c;
        c.name = name;
        c.source = source;
        c.model = printerModelFromCode(ini.value(QStringLiteral("model")).toString());
        // A codepage text the parser does not know falls back to the default code page instead of
        // failing the case.
        c.codePage = codePageFromText(ini.value(QStringLiteral("codepage")).toString())
                         .value_or(kDefaultCodePage);
        c.spacing = ini.value(QStringLiteral("spacing")).toString();
        c.payload = ini.value(QStringLiteral("payload")).toString().toLatin1();
        // Cases without a paper key take 80 mm.
        c.paperMm = ini.value(QStringLiteral("paper"), 80).toInt();
        if (QFile::exists(dir + QStringLiteral("/lines.txt"))) {
            c.lines = QString::fromUtf8(readAll(dir + QStringLiteral("/lines.txt")))
                          .split(QLatin1Char('\n'));
            // A final newline would split into one empty last entry: "a\nb\n" gives a, b and "",
            // and dropping it keeps the file's closing newline from adding a blank receipt line.
            if (!c.lines.isEmpty() && c.lines.last().isEmpty())
                c.lines.removeLast();
        }
        c.expected = readAll(dir + QStringLiteral("/expected.bin"));
        cases.append(c);
    }
    // A source with no cases is fatal, so a misspelt source name cannot pass with zero rows.
    if (cases.isEmpty())
        qFatal("no golden cases of source %s", qPrintable(source));
    return cases;
}

void GoldenCase::addTestRows(const QStringList& sources) {
    QTest::addColumn<GoldenCase>("c");
    for (const QString& source : sources) {
        for (const GoldenCase& c : load(source))
            QTest::newRow(qPrintable(c.name)) << c;
    }
}

QByteArray GoldenCase::build() const {
    // Test-page cases use only model and code page; lines and payload are ignored.
    if (source == u"test-page")
        return testPageBytes(model, TextEncoder(codePage));
    ReceiptText receipt{TextEncoder(codePage)};
    for (const QString& line : lines) {
        // "{QR}" is special only in pix-receipt cases; in a receipt case it prints as an ordinary
        // line.
        if (source == u"pix-receipt" && line == u"{QR}") {
            const auto matrix = velkora::pix::QrMatrix::encode(payload);
            if (!matrix)
                qFatal("no QR code for %s", payload.constData());
            // The QR bytes depend on the model and the paper width, so both come from case.ini.
            receipt.command(qrCodeBytes(model, payload, *matrix, paperMm));
            continue;
        }
        receipt.line(line);
    }
    return receipt.end(model).bytes();
}

void GoldenCase::writeTo(const QString& device) const {
    DeviceOutput output(device, TextEncoder(codePage));
    // The device sequence is fixed: condensed print on (0F), two empty lines, the lines, then
    // finish with the case's spacing.
    output.writeControl('\x0F');
    output.writeLine();
    output.writeLine();
    for (const QString& line : lines) {
        // lines.txt holds condensed print on and off (0F, 12) as their bytes:
        // the printout's own commands, sent as such, never as text.
        qsizetype from = 0;
        // The line "A\x0FB" writes "A", sends 0F as a control, then ends with writeLine("B"); a
        // line without control bytes goes whole to writeLine.
        for (qsizetype i = 0; i < line.size(); ++i) {
            const char16_t c = line.at(i).unicode();
            if (c == 0x0F || c == 0x12) {
                output.write(QStringView(line).sliced(from, i - from));
                output.writeControl(char(c));
                from = i + 1;
            }
        }
        output.writeLine(QStringView(line).sliced(from));
    }
    output.finish(spacing);
}
