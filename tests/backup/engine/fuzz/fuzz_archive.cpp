// libFuzzer target: the input is an archive, its volumes joined by the
// separator below. It is restored into a scratch folder and examined.
#include "backup/engine/archive_checker.h"
#include "backup/engine/archive_format.h"
#include "backup/engine/backup_archive.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

using namespace velkora::backup;

namespace {

constexpr char kVolumeSeparator[] = "VELKVOL|";
constexpr int kMaxVolumes = 8;

QTemporaryDir& scratch() {
    // Created once on the first call and reused for every input, so all runs work in one folder.
    static QTemporaryDir* dir = new QTemporaryDir();
    return *dir;
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString root = scratch().path();
    QList<QByteArray> volumes;
    qsizetype at = 0;
    // Stops after seven splits, so there are at most eight volumes; any later separator stays
    // inside the last one.
    while (volumes.size() < kMaxVolumes - 1) {
        const qsizetype next = input.indexOf(kVolumeSeparator, at);
        if (next < 0)
            break;
        volumes.append(input.mid(at, next - at));
        // sizeof counts the terminating NUL, so one is subtracted to skip exactly the eight
        // separator bytes.
        at = next + qsizetype(sizeof(kVolumeSeparator) - 1);
    }
    volumes.append(input.mid(at));

    const QString first = root + QStringLiteral("/f.bck");
    write(first, volumes[0]);
    // Continuation volumes are named f.002, f.003 and so on after f.bck.
    for (int i = 1; i < volumes.size(); ++i)
        write(root + QStringLiteral("/f.%1").arg(i + 1, 3, 10, QLatin1Char('0')), volumes[i]);

    BackupArchive engine;
    // The low bits of the input length vary the thread count and the full-path restore, so the
    // corpus reaches both settings.
    engine.setThreadCount((size & 1) ? 1 : 2);
    engine.setWorkPerThread(1);
    engine.setRestoreFullPath((size & 2) != 0);
    engine.showError = [](const QString&) {};
    try {
        // A BackupError is an expected result for bad input; it is caught so the examiner still
        // runs on the same volumes.
        engine.restore(first, root + QStringLiteral("/out"));
    } catch (const BackupError&) {
    }
    examineArchive(first);

    // Removes the output and the volumes so the next input starts from an empty folder.
    QDir(root + QStringLiteral("/out")).removeRecursively();
    for (int i = 0; i < volumes.size(); ++i)
        QFile::remove(i == 0 ? first
                             : root + QStringLiteral("/f.%1").arg(i + 1, 3, 10, QLatin1Char('0')));
    return 0;
}
