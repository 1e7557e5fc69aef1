#pragma once

#include "data/profile_file.h"
#include "printing/code_page.h"

#include <QString>

namespace velkora::printing {

// Section and keys of CONFIG.INI read by the printouts.
inline const QString kPrintersSection = QStringLiteral("IMPRESSORAS");
inline const QString kSpacingKey = QStringLiteral("ESPACAMENTO");
// The code page receipts and tickets are encoded in (see codePageFromText).
inline const QString kCodePageKey = QStringLiteral("CODIFICACAO");

// What a window that prints reads from the settings file when it is created.
struct PrinterSettings {
    CodePage codePage = kDefaultCodePage;
    // Set when CODIFICACAO names no known code page; the default page is
    // used and the text says so, for the caller to show once.
    QString codePageProblem;
    // ESPACAMENTO as written ("5" when missing); checked when a device
    // printout ends (see spacingLines).
    QString spacing = QStringLiteral("5");

    // From one reading of CONFIG.INI.
    static PrinterSettings load(const data::ProfileFile::Values& ini);
};

// The number of empty lines that end a device printout: ESPACAMENTO + 1,
// none when it is negative. Throws PrintError when the value is not a whole
// number or is above 100.
int spacingLines(const QString& spacing);

} // namespace velkora::printing
