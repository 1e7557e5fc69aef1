#pragma once

#include "data/profile_file.h"

#include <QString>
#include <optional>

namespace velkora::session {

// The business date ("Data do Movimento"): the text of [MOVIMENTO] DATA in
// the settings file, "dd/mm/yyyy", stamped on every order instead of the
// computer's date.
class BusinessDate {
public:
    // The stored text, or today's date when the key is missing. The first
    // form reads the file and throws data::DataError when it cannot.
    static QString read(const data::ProfileFile& ini);
    static QString read(const data::ProfileFile::Values& values);
    // Why the text cannot be a business date (a blank part, the 31st of
    // February), or nothing when it is a real date in "dd/mm/yyyy".
    static std::optional<QString> problem(const QString& text);
    // Writes the text; throws data::DataError when the file cannot be written.
    static void write(data::ProfileFile& ini, const QString& text);
};

} // namespace velkora::session
