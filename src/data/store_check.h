#pragma once

#include "data/alias_config.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <optional>

namespace velkora::data {

class DataError;
class Dialect;

// What the program makes sure of before it changes anything in a database
// it has just opened. Every check only reads, so a database that is refused
// is left exactly as it was found:
//   - it is empty (a first start) or carries this program's schema mark, the
//     table velkora_schema: another program's database is never taken over;
//   - its schema is not newer than this program knows;
//   - on request, SQLite's quick check finds its pages sound.
// A refusal throws DataError with a message that tells the owner what to do
// and the engine's own text as detail.
class StoreCheck {
public:
    struct Findings {
        bool empty = false; // no table at all: the tables are to be created
        int version = 0;    // schema version recorded in the mark
    };

    enum class Pages { Trust, Check };

    static Findings run(QSqlDatabase db, const Dialect& dialect, const AliasConfig& config,
                        Pages pages);

    // SQLite's quick check of the whole database at path, on a connection of
    // its own that changes nothing: the problems it reports, or nullopt when
    // the pages are sound. Throws DataError when the file cannot be read as a
    // database at all. For a database just restored or about to be used; it
    // may run on any thread.
    static std::optional<QString> damageIn(const QString& sqlitePath);
    // The same for the SQLite database of config, throwing the refusal of a
    // damaged database.
    static void requireSoundPages(const AliasConfig& config);

    // Causes of an SQLite error: another connection holds the write lock;
    // the file is damaged or is no database.
    static bool isBusy(const QSqlError& error);
    static bool isDamage(const QSqlError& error);

    // Where a database is, in the owner's words: the file, or the server and
    // the database on it.
    static QString describe(const AliasConfig& config);
    // "O caminho vem do alias ... em FILE." when a configuration file named it.
    static QString aliasHint(const AliasConfig& config);
    static QString damagedMessage();
    // The refusal of a database whose schema is newer than this program's.
    static DataError newerSchema(const AliasConfig& config, int version);
};

} // namespace velkora::data
