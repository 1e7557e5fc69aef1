#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace velkora::data {

// A settings file in the classic profile (INI) layout: "[SECTION]" lines open
// sections, "KEY=value" lines set values, lines starting with ';' are
// comments. Sections and keys are matched without regard to case; a value is
// read without its surrounding blanks. A window reads the file once, when it
// opens (read()), and takes its keys from those values; so a value written by
// another window (or by hand) is seen by the windows opened afterwards.
//
// A missing file has no values, so every reader gets its defaults; a file
// that exists but cannot be read (no permission, a folder, an I/O error) is
// not taken for a missing one: reading it throws DataError naming the file
// and the reason.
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

    // The values of the file as one reading found them.
    class Values {
    public:
        Values() = default; // a missing file: no values
        explicit Values(const QByteArray& bytes);

        // The trimmed value of section/key; fallback when the section or
        // the key is missing.
        QString readString(const QString& section, const QString& key,
                           const QString& fallback = QString()) const;
        bool hasKey(const QString& section, const QString& key) const;

    private:
        std::optional<QString> value(const QString& section, const QString& key) const;

        // Where the lines of a section are in the text.
        struct Range {
            qsizetype begin = 0;
            qsizetype end = 0;
        };
        QString m_text;
        QHash<QString, Range> m_sections; // by folded name
    };

    // Reads the whole file once. Throws DataError when it exists but cannot
    // be read.
    Values read() const;

    // One value, from a reading of its own; throws as read().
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
