#pragma once

#include <QString>
#include <optional>

namespace velkora::data {

// Where the alias "Velkora" points: the store configuration kept outside the
// program. Looked up, first found wins:
//   1. the file named by the environment variable VELKORA_ALIASES;
//   2. $XDG_CONFIG_HOME/Velkora/aliases.ini (~/.config/Velkora/aliases.ini);
//   3. /etc/velkora/aliases.ini.
// Without a file, or without a section for the alias, the alias names the
// SQLite database DADOS/velkora.db beside the programs.
//
//   [Velkora]
//   driver=sqlite            ; or postgres
//   path=/srv/velkora/DADOS/velkora.db   ; sqlite; relative to the program folder
//   create=yes               ; sqlite: a new installation, create the file
//   host=10.0.0.5            ; postgres
//   port=5432
//   database=velkora
//   user=caixa
//
// The PostgreSQL password is never kept here: libpq reads it from
// PGPASSWORD or the password file (~/.pgpass, or PGPASSFILE).
struct AliasConfig {
    enum class Driver { Sqlite, Postgres };

    QString alias = QStringLiteral("Velkora");
    Driver driver = Driver::Sqlite;
    QString sqlitePath; // absolute path of the database file
    // Whether a missing database file is a first start, to be created. True
    // for the default file in DADOS beside the programs and for an alias
    // that says "create=yes"; a file some configuration names elsewhere
    // must exist, or the alias points at the wrong place.
    bool createWhenMissing = true;
    QString host;
    int port = 5432;
    QString database;
    QString user;
    // How long to wait for a server to answer the connection, in seconds.
    int connectTimeoutSeconds = 10;
    // The configuration file the alias was read from; empty for the default.
    QString source;

    // The folder that holds the program's tables and settings: the SQLite
    // file's folder, or DADOS beside the program for a server database.
    QString dataDirectory() const;

    static AliasConfig resolve(const QString& alias = QStringLiteral("Velkora"));
    // The configuration file consulted, if any exists.
    static std::optional<QString> configFile();
    static QString defaultSqlitePath(); // programDir/DADOS/velkora.db
};

} // namespace velkora::data
