// Expanding the caller's masks into the files of a backup.
#include "archive_bytes.h"

#include "backup/engine/file_list.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace velkora::backup;
using namespace velkora::backup::test;

class FileListTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString root() const { return m_dir.path(); }
    // Relative paths, as written in the expected lists, so the order of the result is checked as
    // well as its contents.
    QStringList names(const QList<ListedFile>& files) const {
        QStringList out;
        for (const ListedFile& file : files)
            out.append(QDir(root()).relativeFilePath(file.path));
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Names mix case, a hidden file, a file with no extension and two levels of subfolders;
        // each file holds its own name.
        for (const char* name :
             {"Dados/Clientes.DB", "Dados/pedidos.db", "Dados/README", "Dados/notas.txt",
              "Dados/.oculto", "Dados/Sub/a.db", "Dados/Sub/Deep/b.db", "Dados/Outra/c.txt"}) {
            const QString path = m_dir.filePath(QString::fromLatin1(name));
            QDir().mkpath(QFileInfo(path).absolutePath());
            writeFile(path, name);
        }
    }

    void masks_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("expected");
        // The %1 is filled with the root in masks(), since the temporary path is only known at run
        // time.
        const QString d = QStringLiteral("%1/Dados/");
        // *.* also takes names with no dot and the hidden .oculto; the order ignores case, so
        // README comes after pedidos.db.
        QTest::newRow("all files of a folder")
            << QStringList{d + QStringLiteral("*.*")}
            << QStringList{"Dados/.oculto", "Dados/Clientes.DB", "Dados/notas.txt",
                           "Dados/pedidos.db", "Dados/README"};
        QTest::newRow("extension, any case")
            << QStringList{d + QStringLiteral("*.db")}
            << QStringList{"Dados/Clientes.DB", "Dados/pedidos.db"};
        QTest::newRow("question mark")
            << QStringList{d + QStringLiteral("?otas.*")} << QStringList{"Dados/notas.txt"};
        // With /s the subfolders come before the folder's own files, deepest first; Outra adds
        // nothing because it holds no .db file.
        QTest::newRow("subfolders first, depth first")
            << QStringList{d + QStringLiteral("*.db /s")}
            << QStringList{"Dados/Sub/Deep/b.db", "Dados/Sub/a.db", "Dados/Clientes.DB",
                           "Dados/pedidos.db"};
        QTest::newRow("upper-case recursion flag")
            << QStringList{d + QStringLiteral("c*.* /S")}
            << QStringList{"Dados/Outra/c.txt", "Dados/Clientes.DB"};
        // pedidos.db matches both masks but is listed once, where the first mask put it.
        QTest::newRow("duplicates once, in first order")
            << QStringList{d + QStringLiteral("p*.db"), d + QStringLiteral("*.DB")}
            << QStringList{"Dados/pedidos.db", "Dados/Clientes.DB"};
        // Folder names match in any case; without /s the Deep subfolder is not entered.
        QTest::newRow("folder in another case")
            << QStringList{QStringLiteral("%1/DADOS/SUB/*.*")} << QStringList{"Dados/Sub/a.db"};
        QTest::newRow("plain file name")
            << QStringList{d + QStringLiteral("README")} << QStringList{"Dados/README"};
        // A folder that does not exist gives an empty list, not an error.
        QTest::newRow("missing folder")
            << QStringList{QStringLiteral("%1/nada/*.*")} << QStringList{};
    }

    void masks() {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, expected);
        for (QString& entry : entries)
            entry = entry.arg(root());
        const QList<ListedFile> files = expandFileList(entries, {});
        QCOMPARE(names(files), expected);
        for (const ListedFile& file : files)
            QCOMPARE(file.storedName, QDir::toNativeSeparators(file.path).toLower());
    }

    void archiveAndExcludedFilesAreLeftOut() {
        FileListOptions options;
        // Although it is written in a different case from the file on disk, the archive path still
        // keeps pedidos.db out.
        options.archivePath = m_dir.filePath(QStringLiteral("DADOS/pedidos.DB"));
        options.exclude = [](const QString& path) { return path.endsWith(QLatin1String(".txt")); };
        const QList<ListedFile> files =
            expandFileList({m_dir.filePath(QStringLiteral("Dados/*.*"))}, options);
        QCOMPARE(names(files), (QStringList{"Dados/.oculto", "Dados/Clientes.DB", "Dados/README"}));
    }

    void incrementalTakesEveryFileWithoutArchiveAttribute() {
        // Linux keeps no archive attribute: every file counts as changed.
        FileListOptions options;
        options.incremental = true;
        // Both .db files are taken, and clearing the attribute afterwards still leaves it reported
        // as set.
        QCOMPARE(expandFileList({m_dir.filePath(QStringLiteral("Dados/*.db"))}, options).size(), 2);
        QVERIFY(hasArchiveAttribute(m_dir.filePath(QStringLiteral("Dados/pedidos.db"))));
        clearArchiveAttribute(m_dir.filePath(QStringLiteral("Dados/pedidos.db")));
        QVERIFY(hasArchiveAttribute(m_dir.filePath(QStringLiteral("Dados/pedidos.db"))));
    }

    void maskMatching_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<bool>("matches");
        // *.* matches a name with no dot at all.
        QTest::newRow("star dot star, no dot") << "README"
                                               << "*.*" << true;
        QTest::newRow("case") << "CLIENTES.DB"
                              << "clientes.db" << true;
        QTest::newRow("star in the middle") << "pedidos2024.db"
                                            << "ped*24.db" << true;
        // The star must give characters back: the first dot it reaches is not the one before db.
        QTest::newRow("star backtracks") << "a.b.c.db"
                                         << "*.db" << true;
        // ? stands for exactly one character, so the two-letter ab does not match.
        QTest::newRow("question is one char") << "ab.txt"
                                              << "?.txt" << false;
        // The dot and extension after dados are optional, so the bare name matches.
        QTest::newRow("name.* takes name") << "dados"
                                           << "dados.*" << true;
        QTest::newRow("other extension") << "x.txt"
                                         << "*.db" << false;
    }

    void maskMatching() {
        QFETCH(QString, name);
        QFETCH(QString, mask);
        QFETCH(bool, matches);
        QCOMPARE(matchesMask(name, mask), matches);
    }
};

QTEST_GUILESS_MAIN(FileListTest)
#include "test_file_list.moc"
