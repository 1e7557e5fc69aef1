#pragma once

#include <QString>
#include <optional>

namespace velkora::printing {

// The single-byte character set a character printer is fed in. Windows-1252
// is what older installations sent; cheap thermal printers often come set to
// one of the DOS pages instead.
enum class CodePage { Windows1252, Pc850, Pc860 };

inline constexpr CodePage kDefaultCodePage = CodePage::Windows1252;

// Reads a code page as written in the settings file: "WINDOWS-1252", "1252",
// "CP1252", "PC850", "850", "CP850", "PC860", "860", "CP860" (any case, blanks
// around ignored). Nothing when the text names none of them.
std::optional<CodePage> codePageFromText(const QString& text);

// The canonical spelling: "WINDOWS-1252", "PC850", "PC860".
QString codePageName(CodePage page);

} // namespace velkora::printing
