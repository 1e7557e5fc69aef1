#pragma once

#include "printing/code_page.h"
#include "printing/printer_model.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// One folder of golden/: what a printout starts from (case.ini, lines.txt)
// and the bytes that must come out (expected.bin, made by make_expected.py
// from the published code page tables, not by this program).
//
// case.ini, section [case]: source = receipt (lines.txt as receipt lines,
// then the model's ending), test-page (the settings window's test page) or
// device (byte 0F, two empty lines, lines.txt, then ESPACAMENTO + 1 empty
// lines), or pix-receipt (a receipt whose line "{QR}" is the QR code of
// `payload` for the model and `paper`, 58 or 80 mm); model = D/E/B/N;
// codepage; spacing (device cases).
struct GoldenCase {
    QString name;
    QString source;
    velkora::printing::PrinterModel model = velkora::printing::PrinterModel::Other;
    velkora::printing::CodePage codePage = velkora::printing::kDefaultCodePage;
    QString spacing;
    QStringList lines;
    QByteArray payload; // pix-receipt
    int paperMm = 80;   // pix-receipt
    QByteArray expected;

    // Every case of a source, in name order.
    static QList<GoldenCase> load(const QString& source);
    // In a _data() function: a column "c" and one row per case of the sources.
    static void addTestRows(const QStringList& sources);

    // The bytes this program builds for a receipt or test-page case.
    QByteArray build() const;
    // Writes a device case to the device (or file) named device.
    void writeTo(const QString& device) const;
};

Q_DECLARE_METATYPE(GoldenCase)
