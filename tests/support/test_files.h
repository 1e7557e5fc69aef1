#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// Files for test fixtures.
namespace velkora::testing {

// Writes bytes to path, creating its folder; a failure fails the running test.
void writeFile(const QString& path, const QByteArray& bytes,
               QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner);
// The whole file; empty when it cannot be read.
QByteArray readFile(const QString& path);
// What a tool (pdftotext, pdfinfo) writes on its standard output; a text
// naming the tool when it cannot be run or fails, so a comparison shows why.
QString programOutput(const QString& program, const QStringList& arguments);
// The text of a PDF (or of one page of it, from 1), as pdftotext lays it
// out, line by line, each line's runs of blanks made one blank and blank
// lines left out: positions differ by a point here and there, words and
// their order do not.
QStringList pdfLines(const QString& pdf, int page = 0);

} // namespace velkora::testing
