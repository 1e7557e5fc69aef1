#pragma once

#include <QString>

namespace velkora::data {

// A settings file in the classic profile (INI) layout: "[SECTION]" lines open
// sections, "KEY=value" lines set values, lines starting with ';' are
// comments. Sections and keys are matched without regard to case; a value is
// read without its surrounding blanks. Every read goes to the file, so a value
// written by another window (or by hand) is seen at once.
//
// A write creates the file, its folder, the section or the key when missing
// and changes nothing else: other keys, their order and spelling, comments,
// blank lines and the line endings (CRLF or LF) stay as they are. The file is
// replaced atomically, so a crash never leaves it half written.
//
// Text is written as UTF-8. A file from an older installation in
// Windows-1252 is read correctly; the first write into it re-encodes the
// whole file as UTF-8.
class ProfileFile {
public:
    explicit ProfileFile(QString path);

    // The program's settings file, DADOS/CONFIG.INI beside the program.
    static ProfileFile config();

    const QString& path() const { return m_path; }

    // The trimmed value of section/key; fallback when the file, the section
    // or the key is missing or the file cannot be read.
    QString readString(const QString& section, const QString& key,
                       const QString& fallback = QString()) const;
    bool hasKey(const QString& section, const QString& key) const;

    // Sets section/key to value. Throws DataError when the file cannot be
    // read or written, or when a name or the value would break the file's
    // layout (a line break, "]" in a section name, "=" in a key).
    void writeString(const QString& section, const QString& key, const QString& value);

private:
    QString m_path;
};

} // namespace velkora::data
