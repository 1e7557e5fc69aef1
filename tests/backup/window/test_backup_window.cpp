/*
 * Drives the backup window end to end, with a scripted prompt standing in for message boxes, file
 * dialogs and the login dialog. Before each test, init makes a fresh temporary folder the program
 * folder, fixes the clock and writes a database with five orders plus a CONFIG.INI; cleanup undoes
 * all of this. A test queues the answers the prompt must give, in the order the questions come,
 * then calls start, onBackupClicked or onRestoreClicked. It then checks the archive files, which
 * are named after the clock's day, the captions, texts and icons the prompt recorded, and what the
 * BackupArchive engine extracts. Helpers supply incompressible data, user accounts and hand-built
 * broken archives.
 */
#include "backup/engine/backup_archive.h"
#include "backup/window/backup_texts.h"
#include "backup/window/backup_window.h"
#include "backup/window/restore_login.h"
#include "base/app_paths.h"
#include "base/clock.h"
#include "base/data_folder_lock.h"
#include "base/instance_lock.h"
#include "base/program_identity.h"
#include "data/database.h"
#include "session/user_store.h"
#include "support/file_permissions_obeyed.h"
#include "support/test_database.h"
#include "support/test_files.h"
#include "ui/qt_prompt.h"
#include "ui/scripted_prompt.h"

#include "../../session/session_drivers.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace velkora;
using namespace velkora::backup;
using velkora::testing::orderCount;
using velkora::testing::writeFile;
using velkora::ui::Answer;
using velkora::ui::ScriptedPrompt;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Encodes a 32-bit value as four bytes, lowest first; for example 10 gives 0A 00 00 00. Used to
// build archive bytes by hand.
QByteArray le32(qint32 v) {
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((quint32(v) >> (8 * i)) & 0xff);
    return out;
}

} // namespace

class TestBackupWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Records every message it is shown and returns queued answers. m_scope installs it as the
    // prompt in use from init until cleanup.
    ScriptedPrompt m_prompt;
    std::unique_ptr<ui::ScopedPrompt> m_scope;

    // Follows AppPaths, so it points inside the temporary folder only after init has called
    // setProgramDir.
    QString dataDir() const { return AppPaths::dataDir(); }
    QString dbPath() const { return dataDir() + QStringLiteral("/velkora.db"); }
    // Ends in a slash because the success message quotes the folder in that form.
    QString programFolder() const { return m_dir->path() + QLatin1Char('/'); }

    data::AliasConfig config() const {
        data::AliasConfig c;
        c.sqlitePath = dbPath();
        return c;
    }
    // Inserts count orders with codes from to from+count-1; addOrders(100, 3) adds 100, 101 and
    // 102. Each call opens its own connection, which is closed when it returns.
    void addOrders(int from, int count) {
        data::Database db(config(), QStringLiteral("fixture"));
        QSqlQuery q(db.sql());
        for (int i = from; i < from + count; ++i)
            QVERIFY(q.exec(QStringLiteral("INSERT INTO pedidos (codigo, tipo, fechado) VALUES "
                                          "(%1, 'BALCAO', 'NAO')")
                               .arg(i)));
    }
    // 3 MiB that do not compress: more than two volumes of 1,400,000 bytes.
    QByteArray m_noise;
    // Filled on first use with a 32-bit xorshift sequence from a fixed seed, so every call within
    // a test returns the same bytes. init clears it, so each test starts without it.
    const QByteArray& noise() {
        if (m_noise.isEmpty()) {
            m_noise.resize(3 * 1024 * 1024);
            quint32 x = 2463534242u;
            for (char& c : m_noise) {
                x ^= x << 13, x ^= x >> 17, x ^= x << 5;
                c = char(x);
            }
        }
        return m_noise;
    }
    // An automatic archive of today, then the settings changed on the next
    // day: a restore would bring the old settings back.
    void backUpTodayAndChangeTheSettingsTomorrow() {
        {
            // The window exists only inside the block, so it is destroyed before the settings file
            // is rewritten.
            BackupWindow w;
            m_prompt.answer(Answer::Yes);
            w.start();
        }
        writeFile(dataDir() + QStringLiteral("/CONFIG.INI"), "[EMPRESA]\r\nNOME=OUTRA\r\n");
        // Moving the clock one day forward makes the archive just written the previous day's,
        // which is the one the automatic restore looks for.
        Clock::setFixed(QDateTime(QDate(2026, 12, 18), QTime(9, 0)));
    }
    // An administrator (rosa, password a) and a cashier (caixa, password b).
    void addUsers() {
        // addAccount is checked to return false on success. The last argument is true only for the
        // account the test uses as administrator.
        data::Database db(config(), QStringLiteral("users"));
        session::UserStore users(db);
        QVERIFY(!users.addAccount(QStringLiteral("Dona Rosa"), QStringLiteral("rosa"),
                                  QStringLiteral("a"), QStringLiteral("a"), true));
        QVERIFY(!users.addAccount(QStringLiteral("Caixa"), QStringLiteral("caixa"),
                                  QStringLiteral("b"), QStringLiteral("b"), false));
    }
    // Counts whole archives and numbered volumes in the program folder only, so archives placed in
    // the data folder's BACKUP folder do not appear here.
    QStringList archives() const {
        return QDir(m_dir->path())
            .entryList({QStringLiteral("*.bck"), QStringLiteral("*.0*")}, QDir::Files);
    }
    // Buttons are found by object name, so these tests depend on the window keeping the names
    // BTBackup and BtRestaura.
    static QPushButton* button(BackupWindow& w, const char* name) {
        return w.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static void chooseManual(BackupWindow& w) {
        w.findChild<QRadioButton*>(QStringLiteral("RBManual"))->setChecked(true);
    }
    // Extracts an archive with the engine alone, into a fresh folder.
    QString extract(const QString& archive) {
        // The folder from any earlier extraction is removed first so that old files cannot satisfy
        // a check. An empty result on engine failure makes the caller's path point nowhere.
        const QString target = m_dir->filePath(QStringLiteral("extracted"));
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        BackupArchive engine;
        if (!engine.restore(archive, target))
            return {};
        return target;
    }

private slots:
    // The program folder is set before addOrders and writeFile run, since dataDir, and with it the
    // database path, derive from it. The aliases variable points at a file inside the temporary
    // folder, which only the server test writes.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_noise.clear();
        AppPaths::setProgramDir(m_dir->path());
        qputenv("VELKORA_ALIASES", QFile::encodeName(m_dir->filePath(QStringLiteral("none.ini"))));
        // Archive names come from this fixed day, so every test knows the file name it expects.
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        m_prompt.clear();
        m_scope = std::make_unique<ui::ScopedPrompt>(m_prompt);
        addOrders(1, 5);
        writeFile(dataDir() + QStringLiteral("/CONFIG.INI"), "[EMPRESA]\r\nNOME=PIZZARIA\r\n");
    }
    // Teardown runs in reverse of init: the prompt is uninstalled first and the folder is deleted
    // last, after the program folder is reset.
    void cleanup() {
        m_scope.reset();
        Clock::reset();
        AppPaths::resetProgramDir();
        m_dir.reset();
    }

    // Answering No to the one question leaves no archive, keeps the window hidden and leaves both
    // buttons usable.
    void startAsksForTheAutomaticBackupBeforeShowing() {
        m_prompt.answer(Answer::No);
        BackupWindow w;
        w.start();
        QCOMPARE(m_prompt.records().size(), 1);
        QCOMPARE(m_prompt.records().at(0).caption, texts::autoQuestionCaption);
        QCOMPARE(m_prompt.records().at(0).text, QStringLiteral("Realizar Back-up automático?"));
        QVERIFY(!w.isVisible());
        QVERIFY(archives().isEmpty());
        QVERIFY(button(w, "BTBackup")->isEnabled());
        QVERIFY(button(w, "BtRestaura")->isEnabled());
    }

    // The engine's progress callback is wrapped so the test can record whether both buttons are
    // disabled during the run. It then forwards to the original callback so the window still
    // updates as before.
    void automaticBackupTwiceADayKeepsOneFile() {
        BackupWindow w;
        bool disabledDuringRun = false;
        auto progress = w.engine().onProgress;
        w.engine().onProgress = [&](const QString& f, int p, bool& c) {
            disabledDuringRun |=
                !button(w, "BTBackup")->isEnabled() && !button(w, "BtRestaura")->isEnabled();
            progress(f, p, c);
        };
        m_prompt.answer(Answer::Yes);
        w.start();
        QVERIFY(disabledDuringRun);
        QCOMPARE(archives(), QStringList{QStringLiteral("17-12-2026.bck")});
        QCOMPARE(m_prompt.records().last().caption, texts::autoDoneCaption);
        QCOMPARE(m_prompt.records().last().text,
                 QStringLiteral("Arquivo gravado em\n\"%1\"").arg(programFolder()));

        // A second backup on the same day replaces that day's file rather than adding one; it now
        // holds 5 + 3 = 8 orders.
        addOrders(100, 3);
        m_prompt.answer(Answer::Yes);
        w.onBackupClicked();
        QCOMPARE(archives(), QStringList{QStringLiteral("17-12-2026.bck")});
        const QString extracted = extract(programFolder() + QStringLiteral("17-12-2026.bck"));
        QVERIFY(!extracted.isEmpty());
        QCOMPARE(orderCount(extracted + QStringLiteral("/velkora.db")), 8);
        // The settings file comes back under a lowercase name with the same bytes.
        QCOMPARE(readAll(extracted + QStringLiteral("/config.ini")),
                 readAll(dataDir() + QStringLiteral("/CONFIG.INI")));
        QVERIFY(!m_prompt.hasUnexpected());
    }

    // A machine-wide installation: the programs' folder belongs to root, so
    // the automatic archives go to the data folder's BACKUP folder, which
    // the group writes, and the message names it; the automatic restore
    // finds them there.
    void automaticBackupOfAFolderThatCannotBeWrittenGoesToTheData() {
        const FilePermissionsObeyed obeyed;
        const QString program = m_dir->path();
        // The program folder becomes read-and-execute only for its owner. The scope guard gives
        // write permission back so the temporary folder can still be deleted.
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        const auto writable = qScopeGuard([&] {
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        const QString folder = dataDir() + QStringLiteral("/BACKUP/");
        BackupWindow w;
        m_prompt.answer(Answer::Yes);
        w.start();
        QCOMPARE(m_prompt.records().last().caption, texts::autoDoneCaption);
        QCOMPARE(m_prompt.records().last().text,
                 QStringLiteral("Arquivo gravado em\n\"%1\"").arg(folder));
        QVERIFY(archives().isEmpty()); // nothing beside the programs
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 QStringList{QStringLiteral("17-12-2026.bck")});
        // Tomorrow the automatic restore takes it back from there.
        addOrders(100, 3);
        // A day later, and after three more orders, the automatic restore finds the archive in
        // BACKUP and brings the count back to the archived 5.
        Clock::setFixed(QDateTime(QDate(2026, 12, 18), QTime(10, 0)));
        m_prompt.clear();
        m_prompt.answer(Answer::Yes);
        w.onRestoreClicked();
        QCOMPARE(m_prompt.records().last().caption, texts::restoredCaption);
        QCOMPARE(orderCount(dbPath()), 5);
        QVERIFY(!m_prompt.hasUnexpected());
    }

    // The second run is stopped at the first progress call that names a file, by setting the
    // continue flag to false.
    void stoppedBackupKeepsTheEarlierArchive() {
        BackupWindow w;
        m_prompt.answer(Answer::Yes);
        w.start();
        const QString archive = programFolder() + QStringLiteral("17-12-2026.bck");
        const QByteArray first = readAll(archive);
        QVERIFY(!first.isEmpty());

        addOrders(100, 3);
        auto progress = w.engine().onProgress;
        w.engine().onProgress = [&](const QString& f, int p, bool& c) {
            progress(f, p, c);
            if (!f.isEmpty())
                c = false; // the user stops the run
        };
        m_prompt.clear();
        m_prompt.answer(Answer::Yes);
        w.onBackupClicked();
        // A stopped run shows only the opening question, with no success or failure box.
        QCOMPARE(m_prompt.texts(), QStringList{texts::autoQuestion});
        QCOMPARE(readAll(archive), first);
        // Hidden files are included, so the check also proves no partial or temporary file is left
        // beside the archive.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("17-12-2026.bck")});
    }

    // 3 MiB, which is 3,145,728 bytes, of incompressible data split at the default 1,400,000 bytes
    // gives three files: the .bck and the .002 and .003 volumes. Hence the two Ok answers for the
    // disk prompts.
    void largeDataFolderSpansVolumesAndAShorterBackupDropsThem() {
        QByteArray noise(3 * 1024 * 1024, '\0');
        quint32 x = 2463534242u;
        for (char& c : noise) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            c = char(x);
        }
        writeFile(dataDir() + QStringLiteral("/FOTOS.DAT"), noise);
        BackupWindow w;
        m_prompt.answer(Answer::Yes);
        m_prompt.answer(Answer::Ok); // disk 2
        m_prompt.answer(Answer::Ok); // disk 3
        w.start();
        QCOMPARE(archives(),
                 (QStringList{QStringLiteral("17-12-2026.002"), QStringLiteral("17-12-2026.003"),
                              QStringLiteral("17-12-2026.bck")}));
        QVERIFY(m_prompt.texts().contains(
            QStringLiteral("Please insert disk 2 and click OK to continue.")));
        const QString extracted = extract(programFolder() + QStringLiteral("17-12-2026.bck"));
        QCOMPARE(readAll(extracted + QStringLiteral("/fotos.dat")), noise);

        // Without the large file the next backup of the same day fits in one file, and the old
        // .002 and .003 volumes must be deleted.
        QVERIFY(QFile::remove(dataDir() + QStringLiteral("/FOTOS.DAT")));
        m_prompt.answer(Answer::Yes);
        w.onBackupClicked();
        QCOMPARE(archives(), QStringList{QStringLiteral("17-12-2026.bck")});
        QVERIFY(!m_prompt.hasUnexpected());
    }

    void backupWhileTheDatabaseIsWrittenIsConsistent() {
        // A terminal with committed orders still in the write-ahead log and a
        // write transaction under way.
        data::Database writer(config(), QStringLiteral("writer"));
        // Leaves 500 committed orders in the write-ahead log and 100 uncommitted ones in an open
        // write transaction while the backup runs.
        QSqlQuery q(writer.sql());
        QVERIFY(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
        for (int i = 10; i < 510; ++i)
            QVERIFY(q.exec(QStringLiteral("INSERT INTO pedidos (codigo) VALUES (%1)").arg(i)));
        QVERIFY(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        for (int i = 1000; i < 1100; ++i)
            QVERIFY(q.exec(QStringLiteral("INSERT INTO pedidos (codigo) VALUES (%1)").arg(i)));
        QVERIFY(QFileInfo(dbPath() + QStringLiteral("-wal")).size() > 0);

        BackupWindow w;
        m_prompt.answer(Answer::Yes);
        w.start();
        // The commit comes after the backup, so the expected 505 (the 5 fixture orders plus the
        // 500 committed) proves the 100 uncommitted rows were left out.
        QVERIFY(q.exec(QStringLiteral("COMMIT")));

        const QString extracted = extract(programFolder() + QStringLiteral("17-12-2026.bck"));
        QVERIFY(!extracted.isEmpty());
        QCOMPARE(QDir(extracted).entryList(QDir::Files),
                 (QStringList{QStringLiteral("config.ini"), QStringLiteral("velkora.db")}));
        QCOMPARE(orderCount(extracted + QStringLiteral("/velkora.db")), 505);
        data::AliasConfig c;
        c.sqlitePath = extracted + QStringLiteral("/velkora.db");
        data::Database restored(c, QStringLiteral("check"));
        QSqlQuery check(restored.sql());
        QVERIFY(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
        QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
    }

    void automaticRestoreTakesYesterdaysArchive() {
        {
            BackupWindow w;
            m_prompt.answer(Answer::Yes);
            w.start();
        }
        addOrders(200, 10);
        writeFile(dataDir() + QStringLiteral("/CONFIG.INI"), "[EMPRESA]\r\nNOME=OUTRA\r\n");
        // A 4096-byte junk journal beside the database; the checks below require the restore to
        // remove it.
        writeFile(dbPath() + QStringLiteral("-wal"), QByteArray(4096, 'x')); // stale journal

        Clock::setFixed(QDateTime(QDate(2026, 12, 18), QTime(9, 0)));
        m_prompt.clear();
        m_prompt.answer(Answer::No); // no backup at start
        BackupWindow w;
        // Answering No at start means the restore question is the second record, which is why
        // records().at(1) is checked below.
        w.start();
        m_prompt.answer(Answer::Yes);
        w.onRestoreClicked();
        QCOMPARE(m_prompt.records().last().caption, texts::restoredCaption);
        QCOMPARE(m_prompt.records().last().text, QStringLiteral("Back-up restaurado com sucesso."));
        QCOMPARE(m_prompt.records().at(1).text, texts::restoreQuestion);
        QCOMPARE(readAll(dataDir() + QStringLiteral("/CONFIG.INI")),
                 QByteArray("[EMPRESA]\r\nNOME=PIZZARIA\r\n"));
        // The archive's lowercase config.ini must be written back under the existing CONFIG.INI
        // name, not as a second file.
        QVERIFY(!QFile::exists(dataDir() + QStringLiteral("/config.ini")));
        QVERIFY(!QFile::exists(dbPath() + QStringLiteral("-wal")));
        QCOMPARE(orderCount(dbPath()), 5);

        // Two days later there is no archive of the day before.
        Clock::setFixed(QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
        // With no archive from the day before the clock's day, the automatic restore asks its
        // question, then reports failure with an error icon.
        m_prompt.clear();
        m_prompt.answer(Answer::Yes);
        w.onRestoreClicked();
        QCOMPARE(m_prompt.texts(), (QStringList{texts::restoreQuestion, texts::autoRestoreFailed}));
        QCOMPARE(m_prompt.records().last().icon, ui::Icon::Error);
        QCOMPARE(m_prompt.records().last().caption, QStringLiteral("A Restauração Falhou"));
    }

    // Each row gives the bytes of a file offered to the manual restore and the exact messages
    // expected.
    void manualRestoreOfSomethingElse_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("messages");
        // A text file: already its header cannot be read.
        QTest::newRow("not an archive") << QByteArray("isto não é um back-up\n")
                                        << QStringList{QStringLiteral("Cannot read archive")};
        // A header, then an entry whose data segment is not one.
        const QByteArray broken = le32(7) + "Back-up" + le32(10) + le32(1) + le32(10) +
                                  "config.ini" + le32(0x5A8E5000) + "XYZW" + QByteArray(16, '\0');
        // The header is accepted, so the engine error comes first and the manual-restore failure
        // follows.
        QTest::newRow("damaged segment")
            << broken << QStringList{texts::engineError, texts::manualRestoreFailed};
    }
    // After either failure the settings and the 5 orders are unchanged and both buttons are
    // enabled again.
    void manualRestoreOfSomethingElse() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, messages);
        const QString file = m_dir->filePath(QStringLiteral("outro.bck"));
        writeFile(file, bytes);
        const QByteArray before = readAll(dataDir() + QStringLiteral("/CONFIG.INI"));
        m_prompt.answer(Answer::No);
        BackupWindow w;
        w.start();
        chooseManual(w);
        m_prompt.clear();
        // Queues the path the file dialog will return when the restore asks for an archive.
        m_prompt.answerFile(file);
        w.onRestoreClicked();
        QCOMPARE(m_prompt.texts(), messages);
        QCOMPARE(m_prompt.records().first().caption, QStringLiteral("Restaurando Back-up"));
        QCOMPARE(readAll(dataDir() + QStringLiteral("/CONFIG.INI")), before);
        QCOMPARE(orderCount(dbPath()), 5);
        QVERIFY(button(w, "BTBackup")->isEnabled());
        QVERIFY(button(w, "BtRestaura")->isEnabled());
    }

    // An archive whose database was already damaged restores, but the owner
    // is told at once that the restored database is not sound.
    void restoredDamagedDatabaseIsReported() {
        // 2000 more orders make the file larger than three 4096-byte pages. The page at the
        // middle, rounded down to a multiple of 4096, is then overwritten. For example, a size of
        // 200,000 gives 100,000, which rounds down to 98,304.
        const QString source = m_dir->filePath(QStringLiteral("fonte"));
        QVERIFY(QDir().mkpath(source));
        addOrders(1000, 2000); // enough pages to damage one in the middle
        QVERIFY(QFile::copy(dbPath(), source + QStringLiteral("/velkora.db")));
        {
            QFile db(source + QStringLiteral("/velkora.db"));
            QVERIFY(db.open(QIODevice::ReadWrite));
            QVERIFY(db.size() > 3 * 4096);
            db.seek((db.size() / 2) & ~qint64(4095));
            db.write(QByteArray(4096, '\x5a'));
        }
        const QString archive = m_dir->filePath(QStringLiteral("danificado.bck"));
        BackupArchive engine;
        // The engine archives the damaged copy, so the damage travels inside a valid archive.
        QVERIFY(engine.backup({source + QStringLiteral("/velkora.db")}, archive));

        m_prompt.answer(Answer::No);
        BackupWindow w;
        w.start();
        chooseManual(w);
        m_prompt.clear();
        m_prompt.answerFile(archive);
        w.onRestoreClicked();
        const auto last = m_prompt.records().last();
        QCOMPARE(last.caption, texts::restoredCaption);
        // The restore completes, and the caption is still the success one, but the icon is a
        // warning.
        QCOMPARE(last.icon, ui::Icon::Warning);
        QVERIFY(last.text.startsWith(QStringLiteral("O Back-up foi restaurado, mas o banco")));
    }

    void manualBackupToAChosenFile() {
        m_prompt.answer(Answer::No);
        BackupWindow w;
        w.start();
        chooseManual(w);
        const QString file = m_dir->filePath(QStringLiteral("copia.bck"));
        m_prompt.answerFile(file);
        w.onBackupClicked();
        // The first record is the automatic question answered No, so the backup's own caption is
        // second.
        QCOMPARE(m_prompt.records().at(1).caption, QStringLiteral("Back-up"));
        QCOMPARE(m_prompt.records().last().text, QStringLiteral("Back-up efetuado com sucesso."));
        QCOMPARE(orderCount(extract(file) + QStringLiteral("/velkora.db")), 5);
        // Cancelling the dialog writes nothing and says nothing.
        m_prompt.clear();
        // A cancelled file dialog returns no path; the window must then show nothing at all.
        m_prompt.answerFile(std::nullopt);
        w.onBackupClicked();
        QCOMPARE(m_prompt.texts(), QStringList{});
    }

    void restoreIsRefusedWhileVelkoraRuns() {
        backUpTodayAndChangeTheSettingsTomorrow();
        // Holding this instance lock plays the running program, so the restore is refused and the
        // changed settings stay.
        InstanceLock running(QStringLiteral("Velkora"));
        QVERIFY(running.tryLock());
        m_prompt.clear();
        m_prompt.answer(Answer::No);
        BackupWindow w;
        w.start();
        w.onRestoreClicked();
        QCOMPARE(m_prompt.texts().last(), texts::programRunning);
        QCOMPARE(readAll(dataDir() + QStringLiteral("/CONFIG.INI")),
                 QByteArray("[EMPRESA]\r\nNOME=OUTRA\r\n"));
    }

    // Another program (of any user) holding the data folder refuses the
    // restore, whatever the per-user check says.
    void restoreIsRefusedWhileTheDataFolderIsHeld() {
        backUpTodayAndChangeTheSettingsTomorrow();
        // A shared lock on the data folder is enough to make the restore refuse with an error.
        const auto held = DataFolderLock::tryAcquire(dataDir(), DataFolderLock::Mode::Shared);
        QVERIFY(held);
        m_prompt.clear();
        m_prompt.answer(Answer::No);
        m_prompt.answer(Answer::Yes);
        BackupWindow w;
        w.start();
        w.onRestoreClicked();
        QVERIFY2(
            m_prompt.texts().last().startsWith(QStringLiteral("Os dados do Velkora estão em uso")),
            qPrintable(m_prompt.texts().last()));
        QCOMPARE(m_prompt.records().last().icon, ui::Icon::Error);
        QCOMPARE(readAll(dataDir() + QStringLiteral("/CONFIG.INI")),
                 QByteArray("[EMPRESA]\r\nNOME=OUTRA\r\n"));
        QVERIFY(!m_prompt.hasUnexpected());
    }

    // Once the data folder's store has users, a restore goes on only after an
    // administrator's login; the current data stay otherwise.
    void restoreAsksForAnAdministrator_data() {
        // Rows give a login and password, or none for a cancelled dialog, and the texts expected
        // after the login. The administrator gets the question and then success, the cashier gets
        // only the refusal, and a cancel shows nothing.
        QTest::addColumn<QString>("login"); // empty: "Cancelar"
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("administrator")
            << "rosa"
            << "a" << QStringList{texts::restoreQuestion, texts::restoredText};
        QTest::newRow("cashier") << "caixa"
                                 << "b" << QStringList{texts::administratorsOnly};
        QTest::newRow("login cancelled") << QString() << QString() << QStringList{};
    }
    void restoreAsksForAnAdministrator() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QStringList, messages);
        addUsers();
        backUpTodayAndChangeTheSettingsTomorrow();
        m_prompt.clear();
        m_prompt.answer(Answer::No);
        BackupWindow w;
        w.start();
        m_prompt.clear();
        // Handles the login dialog. With no login it shows the dialog, presses Cancelar and
        // returns the dialog's result; otherwise it fills in the form.
        m_prompt.onModal([&](QDialog& d) {
            if (login.isEmpty()) {
                d.show();
                session_drivers::click(d, "btnCancelar");
                return d.result();
            }
            return session_drivers::logIn(d, login, password);
        });
        // Only the administrator row reaches the restore question, so only then is a Yes queued.
        if (messages.size() > 1)
            m_prompt.answer(Answer::Yes); // the restore question
        w.onRestoreClicked();
        // The login dialog is always recorded first, before any message.
        QCOMPARE(m_prompt.records().first().caption, QStringLiteral("TFLogin"));
        QCOMPARE(m_prompt.texts(), messages);
        QVERIFY(!m_prompt.hasUnexpected());
        QCOMPARE(readAll(dataDir() + QStringLiteral("/CONFIG.INI")),
                 messages.size() > 1 ? QByteArray("[EMPRESA]\r\nNOME=PIZZARIA\r\n")
                                     : QByteArray("[EMPRESA]\r\nNOME=OUTRA\r\n"));
        QVERIFY(button(w, "BtRestaura")->isEnabled());
    }

    // Started by Velkora for a user who is not an administrator, Back-Up makes
    // backups only; no argument gives it more than that.
    void backupOnlyOffersNoRestore() {
        // The backup-only argument wins even alongside another argument; without it both rights
        // are given.
        QCOMPARE(rightsFromArguments({kBackupOnlyArgument}), BackupRights::BackupOnly);
        QCOMPARE(rightsFromArguments({QStringLiteral("--admin"), kBackupOnlyArgument}),
                 BackupRights::BackupOnly);
        QCOMPARE(rightsFromArguments({}), BackupRights::BackupAndRestore);
        QCOMPARE(rightsFromArguments({QStringLiteral("--admin")}), BackupRights::BackupAndRestore);

        backUpTodayAndChangeTheSettingsTomorrow();
        m_prompt.clear();
        m_prompt.answer(Answer::Yes); // the automatic backup is still offered
        BackupWindow w(BackupRights::BackupOnly);
        w.start();
        QVERIFY(!button(w, "BTBackup")->isHidden());
        QVERIFY(button(w, "BtRestaura")->isHidden());
        // Started on the second day, the offered automatic backup adds that day's archive beside
        // the first one.
        QCOMPARE(archives(),
                 (QStringList{QStringLiteral("17-12-2026.bck"), QStringLiteral("18-12-2026.bck")}));
        m_prompt.clear();
        m_prompt.answer(Answer::Yes);
        w.onRestoreClicked();
        // With the button hidden, calling the handler directly still shows nothing and restores
        // nothing.
        QVERIFY(m_prompt.records().isEmpty());
        QCOMPARE(readAll(dataDir() + QStringLiteral("/CONFIG.INI")),
                 QByteArray("[EMPRESA]\r\nNOME=OUTRA\r\n"));
    }

    // After a run that failed the gauge is back at 0.
    void failedRunSetsTheGaugeBackToZero() {
        // Uses the same damaged-segment bytes as the manual restore test, so the run fails after
        // it has started.
        const QString file = m_dir->filePath(QStringLiteral("outro.bck"));
        writeFile(file, le32(7) + "Back-up" + le32(10) + le32(1) + le32(10) + "config.ini" +
                            le32(0x5A8E5000) + "XYZW" + QByteArray(16, '\0'));
        m_prompt.answer(Answer::No);
        BackupWindow w;
        w.start();
        chooseManual(w);
        m_prompt.answerFile(file);
        w.onRestoreClicked();
        QCOMPARE(m_prompt.texts().last(), texts::manualRestoreFailed);
        QCOMPARE(w.findChild<QProgressBar*>(QStringLiteral("Gauge1"))->value(), 0);
    }

    // A backup that completes but does not hold everything ends with a
    // warning that says what and why: a database kept on a server (and how
    // to copy it), files the archive cannot hold as they are.
    void automaticBackupThatLeavesSomethingOutWarns_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QStringList>("says");
        QTest::newRow("database on a server")
            << "server"
            << QStringList{QStringLiteral("NÃO estão neste arquivo"), QStringLiteral("pg_dump"),
                           QStringLiteral("velkora em 10.0.0.5")};
        QTest::newRow("names that differ only in case")
            << "case" << QStringList{texts::leftOutHeading, QStringLiteral("não foi guardado")};
    }
    // The server row points the aliases at a postgres host, so the database cannot be copied into
    // the archive. The case row adds a lowercase config.ini beside CONFIG.INI, and the two names
    // collide because the archive stores names in lowercase. The backup still completes, but its
    // box carries a warning icon and each listed phrase.
    void automaticBackupThatLeavesSomethingOutWarns() {
        QFETCH(QString, situation);
        QFETCH(QStringList, says);
        if (situation == QLatin1String("server")) {
            const QString aliases = m_dir->filePath(QStringLiteral("aliases.ini"));
            writeFile(aliases, "[Velkora]\ndriver=postgres\nhost=10.0.0.5\ndatabase=velkora\n"
                               "user=caixa\n");
            qputenv("VELKORA_ALIASES", QFile::encodeName(aliases));
        } else {
            writeFile(dataDir() + QStringLiteral("/config.ini"), "[EMPRESA]\r\nNOME=OUTRA\r\n");
        }
        m_prompt.answer(Answer::Yes);
        BackupWindow w;
        w.start();
        const auto& done = m_prompt.records().last();
        QCOMPARE(done.caption, texts::autoDoneCaption);
        QCOMPARE(done.icon, ui::Icon::Warning);
        QVERIFY(done.text.startsWith(texts::autoDoneText));
        for (const QString& words : says)
            QVERIFY2(done.text.contains(words), qPrintable(words));
    }

    // The installation sets the volume size in CONFIG.INI; 0 writes one
    // file, and a value that is not a size keeps 1,400,000 bytes.
    void volumeSizeFromTheSettingsFile_data() {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<int>("files");
        QTest::newRow("one file") << QByteArray("TAMANHO_VOLUME=0") << 1;
        QTest::newRow("two megabytes") << QByteArray("tamanho_volume = 2000000") << 2;
        QTest::newRow("not a number") << QByteArray("TAMANHO_VOLUME=grande") << 3;
        QTest::newRow("missing") << QByteArray() << 3;
    }
    // The setting is read from a [Backup] section, with any letter case in the key and spaces
    // around the equals sign allowed. At 2,000,000 bytes, 3,145,728 bytes of data make two files;
    // 0 makes one; an unreadable or missing value keeps the default and makes three.
    void volumeSizeFromTheSettingsFile() {
        QFETCH(QByteArray, setting);
        QFETCH(int, files);
        writeFile(dataDir() + QStringLiteral("/CONFIG.INI"),
                  "[EMPRESA]\r\nNOME=PIZZARIA\r\n[Backup]\r\n" + setting + "\r\n");
        writeFile(dataDir() + QStringLiteral("/FOTOS.DAT"), noise());
        m_prompt.answer(Answer::Yes);
        // One Ok is queued for each volume after the first.
        for (int i = 1; i < files; ++i)
            m_prompt.answer(Answer::Ok);
        BackupWindow w;
        w.start();
        QCOMPARE(archives().size(), files);
        QVERIFY(!m_prompt.hasUnexpected());
        QCOMPARE(readAll(extract(programFolder() + QStringLiteral("17-12-2026.bck")) +
                         QStringLiteral("/fotos.dat")),
                 noise());
    }

    // The success box of the automatic backup is as wide as its caption,
    // however short the folder in its text.
    void automaticBackupCaptionIsNotCut() {
        // Uses the real prompt. A zero-delay timer runs inside the box's own event loop, reads its
        // width and closes it; with no modal box, width stays 0 and the check fails.
        ui::QtPrompt real;
        int width = 0;
        QTimer::singleShot(0, [&width] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box)
                return;
            width = box->width();
            box->done(0);
        });
        real.message(nullptr,
                     {texts::autoDoneCaption, texts::autoDoneText + QStringLiteral("\n\"/a/\""),
                      ui::Icon::Information, ui::Buttons::Ok});
        const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
        // The box must be at least the caption's width in the title-bar font plus 100 pixels.
        QVERIFY2(width >= title.horizontalAdvance(texts::autoDoneCaption) + 100,
                 qPrintable(QString::number(width)));
    }
};

QTEST_MAIN(TestBackupWindow)
#include "test_backup_window.moc"
