#pragma once

#include <QString>

// The data folder the benchmark archives: an SQLite database of orders,
// incompressible files and text logs, about sizeMb megabytes in all.
namespace velkora::bench {

struct DataFolder {
    QString path;
    qint64 bytes = 0;
    int orders = 0;
};

DataFolder makeDataFolder(const QString& path, int sizeMb);

} // namespace velkora::bench
