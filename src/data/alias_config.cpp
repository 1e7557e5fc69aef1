/*
 * Turns an alias name into connection settings. The defaults are an SQLite file in the application
 * data directory. The first INI file found among the candidates can replace them with a Postgres
 * connection or another SQLite path, taken from the section whose name matches the alias.
 * config.source is set only when such a section is found.
 */
#include "data/alias_config.h"

#include "base/app_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace velkora::data {

namespace {
// The value is trimmed and lowercased before matching, so " Sim " and "TRUE" both count as yes,
// and an empty value counts as no.
bool isYes(const QString& value) {
    static const QStringList yes{QStringLiteral("yes"), QStringLiteral("true"),
                                 QStringLiteral("sim"), QStringLiteral("1")};
    return yes.contains(value.trimmed().toLower());
}
} // namespace

// The candidates are checked in order, and the first existing file wins: first the VELKORA_ALIASES
// variable, then the user's config directory, then /etc.
std::optional<QString> AliasConfig::configFile() {
    QStringList candidates;
    const QString fromEnv = qEnvironmentVariable("VELKORA_ALIASES");
    if (!fromEnv.isEmpty())
        candidates.append(fromEnv);
    const QString userConfig =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!userConfig.isEmpty())
        candidates.append(userConfig + QStringLiteral("/Velkora/aliases.ini"));
    candidates.append(QStringLiteral("/etc/velkora/aliases.ini"));
    for (const QString& c : candidates)
        if (QFileInfo(c).isFile())
            return c;
    return std::nullopt;
}

QString AliasConfig::defaultSqlitePath() {
    return AppPaths::dataDir() + QStringLiteral("/velkora.db");
}

// For SQLite this is the directory holding the database file; for Postgres it is the application
// data directory.
QString AliasConfig::dataDirectory() const {
    if (driver == Driver::Sqlite)
        return QFileInfo(sqlitePath).absolutePath();
    return AppPaths::dataDir();
}

AliasConfig AliasConfig::resolve(const QString& alias) {
    AliasConfig config;
    config.alias = alias;
    config.sqlitePath = defaultSqlitePath();

    const auto file = configFile();
    if (!file)
        return config;
    QSettings settings(*file, QSettings::IniFormat);
    // Section names are matched without regard to case.
    QString group;
    // If several sections differ only in case, the last one listed by childGroups is used.
    for (const QString& g : settings.childGroups())
        if (g.compare(alias, Qt::CaseInsensitive) == 0)
            group = g;
    if (group.isEmpty())
        return config;
    config.source = *file;
    settings.beginGroup(group);
    // A missing or unknown driver falls through to the SQLite branch.
    const QString driver = settings.value(QStringLiteral("driver")).toString().trimmed().toLower();
    if (driver == QLatin1String("postgres") || driver == QLatin1String("postgresql") ||
        driver == QLatin1String("qpsql")) {
        config.driver = Driver::Postgres;
        config.host =
            settings.value(QStringLiteral("host"), QStringLiteral("localhost")).toString();
        // Defaults are used only when a key is absent. A non-numeric port gives 0 through toInt.
        config.port = settings.value(QStringLiteral("port"), 5432).toInt();
        config.database =
            settings.value(QStringLiteral("database"), QStringLiteral("velkora")).toString();
        config.user = settings.value(QStringLiteral("user")).toString();
    } else {
        const QString path = settings.value(QStringLiteral("path")).toString().trimmed();
        if (!path.isEmpty())
            config.sqlitePath =
                QDir::isAbsolutePath(path)
                    ? QDir::cleanPath(path)
                    : QDir::cleanPath(AppPaths::programDir() + QLatin1Char('/') + path);
        // The default file may always be created. Any other path is created only when its
        // section's create value reads as yes.
        config.createWhenMissing = config.sqlitePath == QDir::cleanPath(defaultSqlitePath()) ||
                                   isYes(settings.value(QStringLiteral("create")).toString());
    }
    return config;
}

} // namespace velkora::data
