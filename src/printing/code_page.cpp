/*
 * Maps the settings file's spellings of a code page to CodePage and back.
 */
#include "printing/code_page.h"

namespace velkora::printing {

std::optional<CodePage> codePageFromText(const QString& text) {
    // Blanks and hyphens are removed anywhere in the name, not only around it, so "cp 850" and
    // "Windows 1252" are accepted too.
    QString name = text.trimmed().toUpper();
    name.remove(QLatin1Char('-'));
    name.remove(QLatin1Char(' '));
    if (name == u"WINDOWS1252" || name == u"CP1252" || name == u"1252")
        return CodePage::Windows1252;
    if (name == u"PC850" || name == u"CP850" || name == u"850")
        return CodePage::Pc850;
    if (name == u"PC860" || name == u"CP860" || name == u"860")
        return CodePage::Pc860;
    return std::nullopt;
}

QString codePageName(CodePage page) {
    switch (page) {
    case CodePage::Pc850:
        return QStringLiteral("PC850");
    case CodePage::Pc860:
        return QStringLiteral("PC860");
    case CodePage::Windows1252:
        break;
    }
    // Windows1252 breaks out of the switch to reach this name.
    return QStringLiteral("WINDOWS-1252");
}

} // namespace velkora::printing
