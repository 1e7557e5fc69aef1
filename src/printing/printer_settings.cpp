/*
 * Reads the printing settings from one parsed CONFIG.INI and turns ESPACAMENTO into a count of
 * feed lines. load never fails: an unknown code page leaves the default in place and records a
 * message for the caller.
 */
#include "printing/printer_settings.h"

#include "data/config_keys.h"
#include "data/profile_file.h"
#include "printing/print_error.h"

namespace velkora::printing {

PrinterSettings PrinterSettings::load(const data::ProfileFile::Values& ini) {
    PrinterSettings settings;
    settings.spacing = data::config::kSpacing.read(ini);
    settings.pix = pix::PixSettings::load(ini);
    // Spacing and Pix are read in every case; a missing or empty CODIFICACAO keeps the default
    // page without any message.
    if (!data::config::kCodePage.isIn(ini))
        return settings;
    const QString pageName = data::config::kCodePage.read(ini);
    if (pageName.isEmpty())
        return settings;
    if (const auto page = codePageFromText(pageName)) {
        settings.codePage = *page;
    } else {
        settings.codePageProblem =
            QStringLiteral("A codificação \"%1\" da seção [%2] de CONFIG.INI não é conhecida "
                           "(use WINDOWS-1252, PC850 ou PC860). As impressões sairão em %3.")
                .arg(pageName, data::config::kCodePage.section, codePageName(settings.codePage));
    }
    return settings;
}

namespace {
constexpr int kMostSpacing = 100;
}

int spacingLines(const QString& spacing) {
    bool ok = false;
    const int value = spacing.trimmed().toInt(&ok);
    if (!ok) {
        throw PrintError(QStringLiteral("O valor de ESPACAMENTO em CONFIG.INI (\"%1\") não é um "
                                        "número inteiro; a impressão foi interrompida.")
                             .arg(spacing));
    }
    // A mistyped huge value would feed paper for hours: refuse it like a
    // value that is not a number.
    if (value > kMostSpacing) {
        throw PrintError(QStringLiteral("O valor de ESPACAMENTO em CONFIG.INI (\"%1\") passa de %2 "
                                        "linhas; a impressão foi interrompida.")
                             .arg(spacing)
                             .arg(kMostSpacing));
    }
    // Examples: "3" gives 4, "100" gives 101, "-2" gives 0 and "101" throws. Text that does not
    // fit an int also fails toInt and throws as not a number.
    return value < 0 ? 0 : value + 1;
}

} // namespace velkora::printing
