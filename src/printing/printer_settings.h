#pragma once

#include "data/config_keys.h"
#include "data/profile_file.h"
#include "pix/pix_settings.h"
#include "printing/code_page.h"

#include <QString>

namespace velkora::printing {

// What a window that prints reads from the settings file when it is created:
// [IMPRESSORAS] CODIFICACAO and ESPACAMENTO, and the Pix code that receipts
// and bills carry ([PIX], data::config).
struct PrinterSettings {
    CodePage codePage = kDefaultCodePage;
    // Set when CODIFICACAO names no known code page; the default page is
    // used and the text says so, for the caller to show once.
    QString codePageProblem;
    // ESPACAMENTO as written ("5" when missing); checked when a device
    // printout ends (see spacingLines).
    QString spacing = data::config::kSpacing.defaultValue;
    pix::PixSettings pix;

    // From one reading of CONFIG.INI.
    static PrinterSettings load(const data::ProfileFile::Values& ini);
};

// The number of empty lines that end a device printout: ESPACAMENTO + 1,
// none when it is negative. Throws PrintError when the value is not a whole
// number or is above 100.
int spacingLines(const QString& spacing);

} // namespace velkora::printing
