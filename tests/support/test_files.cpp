/*
 * File and process helpers for fixtures. writeFile fails the running test through QtTest macros,
 * while readFile and programOutput return an empty or marker value instead. pdfLines runs
 * pdftotext through programOutput and normalizes its lines.
 */
#include "support/test_files.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

namespace velkora::testing {

void writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions) {
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
    f.close();
    // Set after closing, so a read-only mode does not stop the write itself.
    QVERIFY(f.setPermissions(permissions));
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString programOutput(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // Thirty seconds at most; a timeout, crash or non-zero exit each give the marker, such as
    // "<pdftotext failed>".
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList pdfLines(const QString& pdf, int page) {
    QStringList args{QStringLiteral("-layout")};
    // The same number for -f and -l keeps one page; page 0 or below keeps the whole document.
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    // "-" sends the text to standard output.
    args << pdf << QStringLiteral("-");
    QStringList lines;
    for (const QString& line : programOutput(QStringLiteral("pdftotext"), args).split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines.append(line.simplified());
    return lines;
}

} // namespace velkora::testing
