#pragma once

#include "backup/engine/archive_format.h"
#include "backup/engine/backup_archive.h"

// How a restore ended, for tests: its result, the code it raised or the one
// it reported.
namespace velkora::backup::test {

struct Outcome {
    bool result = false;
    int raised = -1;  // BackupError code, -1 when nothing was raised
    int reported = 0; // code passed to onError
};

inline Outcome restore(BackupArchive& engine, const QString& archive, const QString& folder) {
    Outcome outcome;
    engine.onError = [&](int code, const QString&) { outcome.reported = code; };
    try {
        outcome.result = engine.restore(archive, folder);
    } catch (const BackupError& error) {
        outcome.raised = error.code();
    }
    return outcome;
}

} // namespace velkora::backup::test
