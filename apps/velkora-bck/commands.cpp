/*
 * Implements the velkora-bck commands. Each command parses its arguments with parse and
 * argumentProblem; wrong arguments go through wrongArguments, which prints the usage and gives
 * exit code 2. The command then drives a BackupArchive engine, or examineArchive for list and
 * verify, writing results to standard output and warnings and errors to the error output. create
 * swaps each SQLite database found in the masks for a snapshot copy and leaves its side files out
 * before calling backupReplacing. extract holds an exclusive DataFolderLock on the target folder
 * for the whole restore. Any text taken from an archive goes through printable before it reaches
 * the terminal.
 */
#include "commands.h"

#include "backup/engine/archive_checker.h"
#include "backup/engine/archive_volumes.h"
#include "backup/engine/backup_archive.h"
#include "backup/engine/dos_time.h"
#include "backup/engine/file_list.h"
#include "backup/engine/report_texts.h"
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

// Function-local statics are built on first use and shared by every command, so all output goes
// through one buffered stream per descriptor; flush() is needed wherever text must appear before
// what follows on the other stream.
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
    // Arguments not starting with "--", in the order given.
    QStringList positional;
    // Option name to its value; a repeated option keeps the last value, since insert replaces.
    QHash<QString, QString> values;
    // Flags that were given; repeating a flag has no further effect.
    QSet<QString> flags;
    // The last unrecognised option, or an option that takes a value but came last with none; empty
    // when there was none.
    QString bad;
};

// Example: args {"a.bck", "--threads"} with withValue {"--threads"} gives positional ["a.bck"] and
// bad "--threads", because the value check fails and the option is not a flag. The word after a
// value option is always taken as its value, even when it starts with "--".
Options parse(const QStringList& args, const QStringList& withValue, const QStringList& flags) {
    Options options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!arg.startsWith(QLatin1String("--"))) {
            options.positional.append(arg);
        } else if (withValue.contains(arg) && i + 1 < args.size()) {
            // The pre-increment consumes the value, so the loop does not see it again as
            // positional.
            options.values.insert(arg, args[++i]);
        } else if (flags.contains(arg)) {
            options.flags.insert(arg);
        } else {
            options.bad = arg;
        }
    }
    return options;
}

// toLongLong fails on an empty or non-numeric text. The range is checked on the 64-bit value
// before narrowing, so "99999999999" is refused instead of wrapping. Example: number("65", 1, 64)
// gives nullopt.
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
        // The Cc category is U+0000 to U+001F and U+007F to U+009F, so two hex digits always
        // suffice. Newline and tab are escaped as well. Example: ESC becomes \x1b.
        if (c.category() == QChar::Other_Control)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// The lambda keeps a reference to engine, so engine must outlive every call to onError. Each
// report gives the code, its wording from report::errorCode, then each line of engine.details(),
// flushed at once.
void wireReports(BackupArchive& engine) {
    engine.onError = [&engine](int code, const QString&) {
        err() << "erro " << code << ": " << report::errorCode(code) << '\n';
        for (const QString& detail : engine.details())
            err() << "  " << printable(detail) << '\n';
        err().flush();
    };
}

// An exception that ends a run: the engine's own codes in words, anything
// else (a file that cannot be opened, a database that cannot be copied)
// as it was raised.
int failed(const BackupError& error) {
    // errNone means the code carries nothing, so the exception's own text is shown instead.
    const QString text = error.code() != errNone ? report::errorCode(error.code()) : error.text();
    err() << "erro: " << printable(text) << '\n';
    return 1;
}

int failed(const std::exception& error) {
    err() << "erro: " << printable(QString::fromUtf8(error.what())) << '\n';
    return 1;
}

// Wrong arguments: what is wrong, then how the program is called.
int wrongArguments(const QString& why) {
    err() << "erro: " << printable(why) << '\n';
    // Because the exit code is nonzero, usage writes to the error output, and 2 becomes the
    // command's exit code.
    return usage(2);
}

// list, verify and extract read an archive that must be there.
bool archiveMissing(const QString& archive) {
    // isFile is false for a folder as well, so a folder with the archive's name counts as missing.
    if (QFileInfo(archive).isFile())
        return false;
    err() << "erro: o arquivo de back-up " << printable(archive) << " não existe\n";
    return true;
}

QString dateText(qint32 dos) {
    // An out-of-range DOS value gives an empty optional and the placeholder text.
    const auto moment = fromDosDateTime(dos);
    return moment ? moment->toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                  : QStringLiteral("(data inválida)");
}

// The first thing wrong in a command's arguments (empty: none).
QString argumentProblem(const Options& options, qsizetype atLeast, qsizetype atMost) {
    // Checked in this order: an unknown option, then too few positionals, then too many. Example:
    // atMost 1 with positional [a, b, c] gives "argumentos a mais: b c".
    if (!options.bad.isEmpty())
        return QStringLiteral("opção desconhecida ou sem valor: %1").arg(options.bad);
    if (options.positional.size() < atLeast)
        return QStringLiteral("faltam argumentos");
    if (options.positional.size() > atMost)
        return QStringLiteral("argumentos a mais: %1")
            .arg(options.positional.mid(atMost).join(QLatin1Char(' ')));
    return {};
}

QString badValue(const QString& option, const QString& value) {
    return QStringLiteral("valor inválido para %1: %2").arg(option, value);
}

// --threads N, when given; false (after saying why) when N is no number
// from 1 to 64.
bool applyThreads(const Options& options, BackupArchive& engine) {
    const QString text = options.values.value(QStringLiteral("--threads"));
    // value() gives a null QString when the option was not given; the engine then keeps its own
    // thread count.
    if (text.isNull())
        return true;
    const auto threads = number(text, 1, 64);
    if (!threads) {
        // This prints the message and usage; its return value 2 is dropped, and the callers return
        // 2 themselves when this gives false.
        wrongArguments(badValue(QStringLiteral("--threads"), text));
        return false;
    }
    engine.setThreadCount(*threads);
    return true;
}

// list and verify take one archive, which must be there: examined into
// report, or the exit code that ends the command.
std::optional<int> examineOne(const QStringList& args, QString& archive, ArchiveReport& report) {
    // No options are accepted, so any "--" argument becomes bad.
    const Options options = parse(args, {}, {});
    if (const QString problem = argumentProblem(options, 1, 1); !problem.isEmpty())
        return wrongArguments(problem);
    archive = options.positional.first();
    if (archiveMissing(archive))
        return 1;
    report = examineArchive(archive);
    return std::nullopt;
}

} // namespace

int usage(int exitCode) {
    QTextStream& stream = exitCode == 0 ? out() : err();
    stream << "Uso: velkora-bck create ARQUIVO MÁSCARA... [--max-size BYTES]\n"
              "                  [--level fastest|none|default|max] [--no-file-id] "
              "[--recursive] [--threads N]\n"
              "     velkora-bck list ARQUIVO\n"
              "     velkora-bck verify ARQUIVO\n"
              "     velkora-bck extract ARQUIVO PASTA [--full-path] [--threads N]\n"
              "     velkora-bck --version | --help\n"
              "Cria (create), lista (list), confere (verify) e restaura (extract) cópias de "
              "segurança (.bck) do Velkora.\n"
              "Uma MÁSCARA é um caminho cujo nome pode ter * e ?; uma pasta vale por todos os "
              "seus arquivos.\n"
              "  --max-size BYTES  tamanho máximo de cada volume (0, o padrão: um volume só); "
              "os volumes\n"
              "                    seguintes (ARQUIVO com .002, .003 ...) ficam ao lado dele\n"
              "  --level           compressão: fastest (a mais rápida, padrão), none (nenhuma),\n"
              "                    default (normal) ou max (a maior)\n"
              "  --no-file-id      sem a lista de arquivos com datas e tamanhos, que a "
              "restauração confere\n"
              "  --recursive       inclui também as subpastas de cada máscara\n"
              "  --threads N       quantos processadores usar, de 1 a 64\n"
              "  --full-path       recria dentro da PASTA o caminho completo de cada arquivo\n"
              "Blocos que não diminuem (todo bloco cheio de --level none) ficam como estão, sem "
              "soma de\nverificação; verify avisa quando há blocos assim.\n"
              "Código de saída: 0 feito, 1 falhou, 2 argumentos errados, 3 cópia completa com "
              "avisos\n(arquivos deixados de fora ou renomeados, um por linha na saída de "
              "erros).\n";
    stream.flush();
    return exitCode;
}

int create(const QStringList& args) {
    const Options options = parse(
        args,
        {QStringLiteral("--max-size"), QStringLiteral("--level"), QStringLiteral("--threads")},
        {QStringLiteral("--no-file-id"), QStringLiteral("--recursive")});
    // With atMost equal to args.size() the too-many check can never trigger, so any number of
    // masks is accepted.
    if (const QString problem = argumentProblem(options, 2, args.size()); !problem.isEmpty())
        return wrongArguments(problem);
    BackupArchive engine;
    // Zero means one volume; this stays unless --max-size is given.
    engine.setMaxSize(0);
    if (const QString size = options.values.value(QStringLiteral("--max-size")); !size.isNull()) {
        // The upper bound is the largest int, so the narrowing cast inside number cannot overflow.
        const auto bytes = number(size, 0, 0x7FFFFFFF);
        if (!bytes)
            return wrongArguments(badValue(QStringLiteral("--max-size"), size));
        engine.setMaxSize(*bytes);
    }
    const QString level =
        options.values.value(QStringLiteral("--level"), QStringLiteral("fastest"));
    // Built once, on the first create; the text names match those in the usage.
    static const QHash<QString, CompressionLevel> levels = {
        {QStringLiteral("fastest"), CompressionLevel::Fastest},
        {QStringLiteral("none"), CompressionLevel::None},
        {QStringLiteral("default"), CompressionLevel::Default},
        {QStringLiteral("max"), CompressionLevel::Max}};
    if (!levels.contains(level))
        return wrongArguments(badValue(QStringLiteral("--level"), level));
    // operator[] cannot insert a default here, because contains() was checked above.
    engine.setCompressionLevel(levels[level]);
    if (!applyThreads(options, engine))
        return 2;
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
        // Made absolute so the snapshot copies go into the archive's own folder, whatever the
        // working directory.
        const QString target = QFileInfo(archive).absoluteFilePath();
        FileListOptions listing;
        listing.archivePath = target;
        for (const ListedFile& file : expandFileList(masks, listing)) {
            if (!DatabaseSnapshot::isDatabase(file.path))
                continue;
            snapshots.push_back(
                std::make_unique<DatabaseSnapshot>(file.path, QFileInfo(target).absolutePath()));
            // The key is the lower-cased path; an entry makes the engine read the snapshot copy
            // instead of the live database file.
            engine.sourceOverrides.insert(file.path.toLower(), snapshots.back()->copy());
            databases.append(file.path);
        }
        // databases is captured by value: the lambda stays stored in engine, and is copied from a
        // list that is local to the try block.
        engine.excludeFile = [databases](const QString& path) {
            return std::any_of(databases.begin(), databases.end(), [&](const QString& db) {
                return DatabaseSnapshot::isSideFile(db, path);
            });
        };
        // On failure, writeFailure may say why the write failed; with or without it, the exit code
        // is 1.
        if (!backupReplacing(engine, masks, target)) {
            if (const auto failure = engine.writeFailure())
                err() << "erro: " << report::writeFailure(*failure)
                      << " O arquivo de back-up anterior foi mantido.\n";
            return 1;
        }
    } catch (const BackupError& error) {
        return failed(error);
    } catch (const std::exception& error) {
        return failed(error);
    }
    out() << engine.fileCount() << " arquivo(s) gravado(s) em " << archive << '\n';
    out().flush();
    for (const LeftOutFile& file : engine.leftOut())
        err() << "aviso: " << printable(report::leftOut(file)) << '\n';
    // Exit code 3, as the usage text says, when the archive is complete but some files were left
    // out.
    return engine.leftOut().isEmpty() ? 0 : 3;
}

int list(const QStringList& args) {
    QString archive;
    ArchiveReport report;
    if (const auto refused = examineOne(args, archive, report))
        return *refused;
    out() << "título: " << printable(report.title) << "  total: " << report.total
          << "  arquivos: " << report.count << "  volumes: " << report.volumes.size() << '\n';
    for (const ExaminedEntry& entry : report.entries) {
        // Example: an entry from volume 2 to 3 shows "2-3"; one held in volume 1 alone shows "1".
        const QString volumes =
            entry.firstVolume == entry.lastVolume
                ? QString::number(entry.firstVolume)
                : QStringLiteral("%1-%2").arg(entry.firstVolume).arg(entry.lastVolume);
        // Field width 12 right-aligns the size, which is QTextStream's default alignment; the
        // width goes back to 0 before the rest of the line.
        out() << dateText(entry.dosDateTime) << "  " << qSetFieldWidth(12) << entry.size
              << qSetFieldWidth(0) << "  vol " << volumes << "  " << printable(entry.name) << '\n';
    }
    // Flushed so the listing comes before the warnings when both streams reach the same terminal.
    out().flush();
    for (const QString& problem : report.problems)
        err() << "aviso: " << printable(problem) << '\n';
    // An incomplete archive still gets its entries listed, but ends with exit code 1.
    return report.complete ? 0 : 1;
}

int verify(const QStringList& args) {
    QString archive;
    ArchiveReport report;
    if (const auto refused = examineOne(args, archive, report))
        return *refused;
    if (!report.ok()) {
        for (const QString& problem : report.problems)
            err() << "inválido: " << printable(problem) << '\n';
        err() << printable(archive) << ": " << report.problems.size()
              << " problema(s); o arquivo de back-up está danificado\n";
        return 1;
    }
    // Blocks stored as they are have no checksum: say which files hold them.
    if (const int unchecked = report.uncheckedBlocks(); unchecked > 0) {
        for (const ExaminedEntry& entry : report.entries)
            if (entry.uncheckedBlocks > 0)
                err() << "aviso: " << printable(entry.name) << ": " << entry.uncheckedBlocks
                      << " de " << entry.blocks << " bloco(s) gravado(s) sem compressão\n";
        err() << "aviso: " << unchecked
              << " bloco(s) gravado(s) sem compressão não têm soma de verificação: um dano "
                 "dentro deles não pode ser detectado (todos os blocos compactados foram "
                 "conferidos)\n";
        err().flush();
    }
    // Summed in qint64, so a total above the int range does not overflow.
    qint64 bytes = 0;
    for (const ExaminedEntry& entry : report.entries)
        bytes += entry.size;
    out() << printable(archive) << ": OK, " << report.entries.size() << " entrada(s), " << bytes
          << " bytes, " << report.volumes.size() << " volume(s)\n";
    return 0;
}

int extract(const QStringList& args) {
    const Options options =
        parse(args, {QStringLiteral("--threads")}, {QStringLiteral("--full-path")});
    // Exactly two positionals: the archive and the target folder.
    if (const QString problem = argumentProblem(options, 2, 2); !problem.isEmpty())
        return wrongArguments(problem);
    BackupArchive engine;
    engine.setRestoreFullPath(options.flags.contains(QStringLiteral("--full-path")));
    if (!applyThreads(options, engine))
        return 2;
    wireReports(engine);
    const QString archive = options.positional[0];
    if (archiveMissing(archive))
        return 1;
    // The folder is taken for the whole restore: never under a running
    // Velkora (of any user) or another restore.
    const QString folder = options.positional[1];
    // mkpath also creates any missing parents, and succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        err() << "erro: não foi possível criar a pasta " << printable(folder) << '\n';
        return 1;
    }
    QString why;
    // hold keeps the lock until the function returns, whichever return is taken.
    const auto hold = DataFolderLock::tryAcquire(folder, DataFolderLock::Mode::Exclusive, &why);
    if (!hold) {
        err() << "erro: " << printable(folder) << " está em uso, nada foi restaurado ("
              << printable(why) << "); feche o Velkora antes\n";
        return 1;
    }
    // Into a shared data folder, the restored files are the group's.
    SharedDataFolder::prepare(folder);
    // The guard is declared after hold, so it is destroyed first: the restored files are shared on
    // every exit path, even when a BackupError is caught, while the lock is still held.
    const auto share = qScopeGuard([&folder] { SharedDataFolder::shareOwnFiles(folder); });
    try {
        // A false result has already been reported through onError, so only the exit code is given
        // here.
        if (!engine.restore(archive, folder))
            return 1;
    } catch (const BackupError& error) {
        return failed(error);
    }
    out() << engine.fileCount() << " arquivo(s) restaurado(s) em " << folder << '\n';
    return 0;
}

int unknownCommand(const QString& command) {
    return wrongArguments(QStringLiteral("comando desconhecido: %1").arg(command));
}

} // namespace velkora::backup::cli
