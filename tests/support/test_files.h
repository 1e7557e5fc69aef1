#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Files for test fixtures.
namespace velkora::testing {

// Writes bytes to path, creating its folder; a failure fails the running test.
void writeFile(const QString& path, const QByteArray& bytes,
               QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner);
// The whole file; empty when it cannot be read.
QByteArray readFile(const QString& path);

} // namespace velkora::testing
