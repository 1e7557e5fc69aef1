#include "commands.h"

#include "backup/engine/archive_checker.h"
#include "backup/engine/archive_volumes.h"
#include "backup/engine/backup_archive.h"
#include "backup/engine/dos_time.h"
#include "backup/engine/file_list.h"
#include "backup/snapshot/database_snapshot.h"
#include "base/data_folder_lock.h"
#include "base/shared_data_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace velkora::backup::cli {

namespace {

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

// Options of the form --name VALUE or --flag, taken out of args.
struct Options {
    QStringList positional;
    QHash<QString, QString> values;
    QSet<QString> flags;
    QString bad;
};

Options parse(const QStringList& args, const QStringList& withValue, const QStringList& flags) {
    Options options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!arg.startsWith(QLatin1String("--"))) {
            options.positional.append(arg);
        } else if (withValue.contains(arg) && i + 1 < args.size()) {
            options.values.insert(arg, args[++i]);
        } else if (flags.contains(arg)) {
            options.flags.insert(arg);
        } else {
            options.bad = arg;
        }
    }
    return options;
}

std::optional<int> number(const QString& text, int min, int max) {
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return static_cast<int>(value);
}

// Text from an archive as the terminal may show it: control characters
// (an ESC sequence would drive the terminal) written as \xNN.
QString printable(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

void wireReports(BackupArchive& engine) {
    engine.onError = [&engine](int code, const QString& text) {
        err() << "error " << code << ": " << text << '\n';
        for (const QString& detail : engine.details())
            err() << "  " << printable(detail) << '\n';
        err().flush();
    };
}

QString reasonText(const LeftOutFile& file) {
    switch (file.reason) {
    case LeftOutFile::Reason::SameArchivedName:
        return QStringLiteral("left out: its archived name is that of %1 (archive names ignore "
                              "case and store characters outside Windows-1252 as '?')")
            .arg(file.other);
    case LeftOutFile::Reason::SymbolicLink:
        return QStringLiteral("left out: a symbolic link (neither the link nor its target is "
                              "archived)");
    case LeftOutFile::Reason::NameChanged:
        return QStringLiteral("archived as %1 (characters outside Windows-1252 become '?')")
            .arg(file.other);
    case LeftOutFile::Reason::ChangedWhileArchived:
        return QStringLiteral("got shorter while it was archived: a restore will refuse it");
    }
    return QString();
}

QString dateText(qint32 dos) {
    const auto moment = fromDosDateTime(dos);
    return moment ? moment->toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                  : QStringLiteral("(invalid date)");
}

} // namespace

int usage(int exitCode) {
    QTextStream& stream = exitCode == 0 ? out() : err();
    stream << "usage: velkora-bck create ARCHIVE MASK... [--max-size BYTES] "
              "[--level fastest|none|default|max] [--no-file-id] [--recursive] [--threads N]\n"
              "       velkora-bck list ARCHIVE\n"
              "       velkora-bck verify ARCHIVE\n"
              "       velkora-bck extract ARCHIVE FOLDER [--full-path] [--threads N]\n"
              "A MASK is a path whose file name may hold * and ?; a folder stands for all of "
              "its files.\n--recursive takes the subfolders of every mask too. Volumes after "
              "the first (ARCHIVE with .002, .003 ...) are kept beside it.\n"
              "Blocks that do not shrink (every full block of --level none) are stored as "
              "they are and carry no checksum; verify warns about them.\n"
              "Exit status: 0 done, 1 failed, 2 wrong arguments, 3 archive complete with "
              "warnings (files left out or renamed, listed on the error output).\n";
    stream.flush();
    return exitCode;
}

int create(const QStringList& args) {
    const Options options = parse(
        args,
        {QStringLiteral("--max-size"), QStringLiteral("--level"), QStringLiteral("--threads")},
        {QStringLiteral("--no-file-id"), QStringLiteral("--recursive")});
    if (!options.bad.isEmpty() || options.positional.size() < 2)
        return usage(2);
    BackupArchive engine;
    engine.setMaxSize(0);
    if (options.values.contains(QStringLiteral("--max-size"))) {
        const auto size = number(options.values[QStringLiteral("--max-size")], 0, 0x7FFFFFFF);
        if (!size)
            return usage(2);
        engine.setMaxSize(*size);
    }
    const QString level =
        options.values.value(QStringLiteral("--level"), QStringLiteral("fastest"));
    static const QHash<QString, CompressionLevel> levels = {
        {QStringLiteral("fastest"), CompressionLevel::Fastest},
        {QStringLiteral("none"), CompressionLevel::None},
        {QStringLiteral("default"), CompressionLevel::Default},
        {QStringLiteral("max"), CompressionLevel::Max}};
    if (!levels.contains(level))
        return usage(2);
    engine.setCompressionLevel(levels[level]);
    if (options.values.contains(QStringLiteral("--threads"))) {
        const auto threads = number(options.values[QStringLiteral("--threads")], 1, 64);
        if (!threads)
            return usage(2);
        engine.setThreadCount(*threads);
    }
    engine.setSaveFileId(!options.flags.contains(QStringLiteral("--no-file-id")));
    wireReports(engine);

    const QString archive = options.positional.first();
    QStringList masks;
    for (const QString& mask : options.positional.mid(1)) {
        QString entry = QFileInfo(mask).isDir() ? mask + QStringLiteral("/*.*") : mask;
        if (options.flags.contains(QStringLiteral("--recursive")))
            entry += QStringLiteral(" /s");
        masks.append(entry);
    }
    try {
        // A database in use goes in as a consistent copy taken now, under its
        // own name; its journal files stay out.
        std::vector<std::unique_ptr<DatabaseSnapshot>> snapshots;
        QStringList databases;
        const QString target = QFileInfo(archive).absoluteFilePath();
        FileListOptions listing;
        listing.archivePath = target;
        for (const ListedFile& file : expandFileList(masks, listing)) {
            if (!DatabaseSnapshot::isDatabase(file.path))
                continue;
            snapshots.push_back(
                std::make_unique<DatabaseSnapshot>(file.path, QFileInfo(target).absolutePath()));
            engine.sourceOverrides.insert(file.path.toLower(), snapshots.back()->copy());
            databases.append(file.path);
        }
        engine.excludeFile = [databases](const QString& path) {
            return std::any_of(databases.begin(), databases.end(), [&](const QString& db) {
                return DatabaseSnapshot::isSideFile(db, path);
            });
        };
        if (!backupReplacing(engine, masks, target)) {
            if (const auto failure = engine.writeFailure())
                err() << "error: cannot write in " << QDir::toNativeSeparators(failure->folder)
                      << ": " << failure->freeBytes << " bytes free, about " << failure->neededBytes
                      << " more bytes needed; the earlier archive "
                      << "is kept\n";
            return 1;
        }
    } catch (const BackupError& error) {
        err() << "error: " << error.text() << '\n';
        return 1;
    } catch (const std::exception& error) {
        err() << "error: " << QString::fromUtf8(error.what()) << '\n';
        return 1;
    }
    out() << engine.fileCount() << " files archived into " << archive << '\n';
    out().flush();
    for (const LeftOutFile& file : engine.leftOut())
        err() << "warning: " << printable(QDir::toNativeSeparators(file.path)) << ": "
              << printable(reasonText(file)) << '\n';
    return engine.leftOut().isEmpty() ? 0 : 3;
}

int list(const QStringList& args) {
    if (args.size() != 1)
        return usage(2);
    const ArchiveReport report = examineArchive(args.first());
    out() << "title: " << printable(report.title) << "  total: " << report.total
          << "  files: " << report.count << "  volumes: " << report.volumes.size() << '\n';
    for (const ExaminedEntry& entry : report.entries) {
        const QString volumes =
            entry.firstVolume == entry.lastVolume
                ? QString::number(entry.firstVolume)
                : QStringLiteral("%1-%2").arg(entry.firstVolume).arg(entry.lastVolume);
        out() << dateText(entry.dosDateTime) << "  " << qSetFieldWidth(12) << entry.size
              << qSetFieldWidth(0) << "  vol " << volumes << "  " << printable(entry.name) << '\n';
    }
    out().flush();
    for (const QString& problem : report.problems)
        err() << "warning: " << printable(problem) << '\n';
    return report.complete ? 0 : 1;
}

int verify(const QStringList& args) {
    if (args.size() != 1)
        return usage(2);
    const ArchiveReport report = examineArchive(args.first());
    if (!report.ok()) {
        for (const QString& problem : report.problems)
            err() << "invalid: " << printable(problem) << '\n';
        err() << args.first() << ": " << report.problems.size() << " problem(s)\n";
        return 1;
    }
    // Blocks stored as they are have no checksum: say which files hold them.
    if (const int unchecked = report.uncheckedBlocks(); unchecked > 0) {
        for (const ExaminedEntry& entry : report.entries)
            if (entry.uncheckedBlocks > 0)
                err() << "warning: " << printable(entry.name) << ": " << entry.uncheckedBlocks
                      << " of " << entry.blocks << " block(s) stored without compression\n";
        err() << "warning: " << unchecked
              << " block(s) are stored without compression and carry no checksum: damage "
                 "inside them cannot be detected (every compressed block was checked)\n";
        err().flush();
    }
    qint64 bytes = 0;
    for (const ExaminedEntry& entry : report.entries)
        bytes += entry.size;
    out() << args.first() << ": OK, " << report.entries.size() << " entries, " << bytes
          << " bytes, " << report.volumes.size() << " volume(s)\n";
    return 0;
}

int extract(const QStringList& args) {
    const Options options =
        parse(args, {QStringLiteral("--threads")}, {QStringLiteral("--full-path")});
    if (!options.bad.isEmpty() || options.positional.size() != 2)
        return usage(2);
    BackupArchive engine;
    engine.setRestoreFullPath(options.flags.contains(QStringLiteral("--full-path")));
    if (options.values.contains(QStringLiteral("--threads"))) {
        const auto threads = number(options.values[QStringLiteral("--threads")], 1, 64);
        if (!threads)
            return usage(2);
        engine.setThreadCount(*threads);
    }
    wireReports(engine);
    const QString archive = options.positional[0];
    if (!QFileInfo::exists(archive)) {
        err() << "error: " << archive << " does not exist\n";
        return 1;
    }
    // The folder is taken for the whole restore: never under a running
    // Velkora (of any user) or another restore.
    const QString folder = options.positional[1];
    if (!QDir().mkpath(folder)) {
        err() << "error: cannot create " << folder << '\n';
        return 1;
    }
    QString why;
    const auto hold = DataFolderLock::tryAcquire(folder, DataFolderLock::Mode::Exclusive, &why);
    if (!hold) {
        err() << "error: " << folder << " is in use, nothing was restored (" << why
              << "); close Velkora first\n";
        return 1;
    }
    // Into a shared data folder, the restored files are the group's.
    SharedDataFolder::prepare(folder);
    const auto share = qScopeGuard([&folder] { SharedDataFolder::shareOwnFiles(folder); });
    try {
        if (!engine.restore(archive, folder))
            return 1;
    } catch (const BackupError& error) {
        err() << "error: " << error.text() << '\n';
        return 1;
    }
    out() << engine.fileCount() << " files restored into " << options.positional[1] << '\n';
    return 0;
}

} // namespace velkora::backup::cli
