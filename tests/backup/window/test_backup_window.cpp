#include "backup/engine/backup_file.h"
#include "backup/window/backup_texts.h"
#include "backup/window/tfbackup.h"
#include "base/app_paths.h"
#include "base/clock.h"
#include "base/instance_lock.h"
#include "data/database.h"
#include "support/test_database.h"
#include "support/test_files.h"
#include "ui/scripted_prompt.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace velkora;
using namespace velkora::backup;
using velkora::test::orderCount;
using velkora::test::writeFile;
using velkora::ui::Answer;
using velkora::ui::ScriptedPrompt;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
    ScriptedPrompt m_prompt;
    std::unique_ptr<ui::ScopedPrompt> m_scope;

    QString dataDir() const { return AppPaths::dataDir(); }
    QString dbPath() const { return dataDir() + QStringLiteral("/velkora.db"); }
    QString programFolder() const { return m_dir->path() + QLatin1Char('/'); }

    data::AliasConfig config() const {
        data::AliasConfig c;
        c.sqlitePath = dbPath();
        return c;
    }
    void addOrders(int from, int count) {
        data::Database db(config(), QStringLiteral("fixture"));
        QSqlQuery q(db.sql());
        for (int i = from; i < from + count; ++i)
            QVERIFY(q.exec(QStringLiteral("INSERT INTO pedidos (codigo, tipo, fechado) VALUES "
                                          "(%1, 'BALCAO', 'NAO')")
                               .arg(i)));
    }
    QStringList archives() const {
        return QDir(m_dir->path())
            .entryList({QStringLiteral("*.bck"), QStringLiteral("*.0*")}, QDir::Files);
    }
    static QPushButton* button(TFBackup& w, const char* name) {
        return w.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static void chooseManual(TFBackup& w) {
        w.findChild<QRadioButton*>(QStringLiteral("RBManual"))->setChecked(true);
    }
    // Extracts an archive with the engine alone, into a fresh folder.
    QString extract(const QString& archive) {
        const QString target = m_dir->filePath(QStringLiteral("extracted"));
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        TBackupFile engine;
        if (!engine.Restore(archive, target))
            return {};
        return target;
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        AppPaths::setProgramDir(m_dir->path());
        qputenv("VELKORA_ALIASES", QFile::encodeName(m_dir->filePath(QStringLiteral("none.ini"))));
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        m_prompt.clear();
        m_scope = std::make_unique<ui::ScopedPrompt>(m_prompt);
        addOrders(1, 5);
        writeFile(dataDir() + QStringLiteral("/CONFIG.INI"), "[EMPRESA]\r\nNOME=PIZZARIA\r\n");
    }
    void cleanup() {
        m_scope.reset();
        Clock::reset();
        AppPaths::resetProgramDir();
        m_dir.reset();
    }

    void startAsksForTheAutomaticBackupBeforeShowing() {
        m_prompt.answer(Answer::No);
        TFBackup w;
        w.FormCreate();
        QCOMPARE(m_prompt.records().size(), 1);
        QCOMPARE(m_prompt.records().at(0).caption, texts::autoQuestionCaption);
        QCOMPARE(m_prompt.records().at(0).text, QStringLiteral("Realizar Back-up automático?"));
        QVERIFY(!w.isVisible());
        QVERIFY(archives().isEmpty());
        QVERIFY(button(w, "BTBackup")->isEnabled());
        QVERIFY(button(w, "BtRestaura")->isEnabled());
    }

    void automaticBackupTwiceADayKeepsOneFile() {
        TFBackup w;
        bool disabledDuringRun = false;
        auto progress = w.BackupFile().OnProgress;
        w.BackupFile().OnProgress = [&](const QString& f, int p, bool& c) {
            disabledDuringRun |=
                !button(w, "BTBackup")->isEnabled() && !button(w, "BtRestaura")->isEnabled();
            progress(f, p, c);
        };
        m_prompt.answer(Answer::Yes);
        w.FormCreate();
        QVERIFY(disabledDuringRun);
        QCOMPARE(archives(), QStringList{QStringLiteral("17-12-2026.bck")});
        QCOMPARE(m_prompt.records().last().caption, texts::autoDoneCaption);
        QCOMPARE(m_prompt.records().last().text,
                 QStringLiteral("Arquivo gravado em\n\"%1\"").arg(programFolder()));

        addOrders(100, 3);
        m_prompt.answer(Answer::Yes);
        w.BTBackupClick();
        QCOMPARE(archives(), QStringList{QStringLiteral("17-12-2026.bck")});
        const QString extracted = extract(programFolder() + QStringLiteral("17-12-2026.bck"));
        QVERIFY(!extracted.isEmpty());
        QCOMPARE(orderCount(extracted + QStringLiteral("/velkora.db")), 8);
        QCOMPARE(readAll(extracted + QStringLiteral("/config.ini")),
                 readAll(dataDir() + QStringLiteral("/CONFIG.INI")));
        QVERIFY(!m_prompt.hasUnexpected());
    }

    void stoppedBackupKeepsTheEarlierArchive() {
        TFBackup w;
        m_prompt.answer(Answer::Yes);
        w.FormCreate();
        const QString archive = programFolder() + QStringLiteral("17-12-2026.bck");
        const QByteArray first = readAll(archive);
        QVERIFY(!first.isEmpty());

        addOrders(100, 3);
        auto progress = w.BackupFile().OnProgress;
        w.BackupFile().OnProgress = [&](const QString& f, int p, bool& c) {
            progress(f, p, c);
            if (!f.isEmpty())
                c = false; // the user stops the run
        };
        m_prompt.clear();
        m_prompt.answer(Answer::Yes);
        w.BTBackupClick();
        QCOMPARE(m_prompt.texts(), QStringList{texts::autoQuestion});
        QCOMPARE(readAll(archive), first);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("17-12-2026.bck")});
    }

    void largeDataFolderSpansVolumesAndAShorterBackupDropsThem() {
        QByteArray noise(3 * 1024 * 1024, '\0');
        quint32 x = 2463534242u;
        for (char& c : noise) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            c = char(x);
        }
        writeFile(dataDir() + QStringLiteral("/FOTOS.DAT"), noise);
        TFBackup w;
        m_prompt.answer(Answer::Yes);
        m_prompt.answer(Answer::Ok); // disk 2
        m_prompt.answer(Answer::Ok); // disk 3
        w.FormCreate();
        QCOMPARE(archives(),
                 (QStringList{QStringLiteral("17-12-2026.002"), QStringLiteral("17-12-2026.003"),
                              QStringLiteral("17-12-2026.bck")}));
        QVERIFY(m_prompt.texts().contains(
            QStringLiteral("Please insert disk 2 and click OK to continue.")));
        const QString extracted = extract(programFolder() + QStringLiteral("17-12-2026.bck"));
        QCOMPARE(readAll(extracted + QStringLiteral("/fotos.dat")), noise);

        QVERIFY(QFile::remove(dataDir() + QStringLiteral("/FOTOS.DAT")));
        m_prompt.answer(Answer::Yes);
        w.BTBackupClick();
        QCOMPARE(archives(), QStringList{QStringLiteral("17-12-2026.bck")});
        QVERIFY(!m_prompt.hasUnexpected());
    }

    void backupWhileTheDatabaseIsWrittenIsConsistent() {
        // A terminal with committed orders still in the write-ahead log and a
        // write transaction under way.
        data::Database writer(config(), QStringLiteral("writer"));
        QSqlQuery q(writer.sql());
        QVERIFY(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
        for (int i = 10; i < 510; ++i)
            QVERIFY(q.exec(QStringLiteral("INSERT INTO pedidos (codigo) VALUES (%1)").arg(i)));
        QVERIFY(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        for (int i = 1000; i < 1100; ++i)
            QVERIFY(q.exec(QStringLiteral("INSERT INTO pedidos (codigo) VALUES (%1)").arg(i)));
        QVERIFY(QFileInfo(dbPath() + QStringLiteral("-wal")).size() > 0);

        TFBackup w;
        m_prompt.answer(Answer::Yes);
        w.FormCreate();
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
            TFBackup w;
            m_prompt.answer(Answer::Yes);
            w.FormCreate();
        }
        addOrders(200, 10);
        writeFile(dataDir() + QStringLiteral("/CONFIG.INI"), "[EMPRESA]\r\nNOME=OUTRA\r\n");
        writeFile(dbPath() + QStringLiteral("-wal"), QByteArray(4096, 'x')); // stale journal

        Clock::setFixed(QDateTime(QDate(2026, 12, 18), QTime(9, 0)));
        m_prompt.clear();
        m_prompt.answer(Answer::No); // no backup at start
        TFBackup w;
        w.FormCreate();
        m_prompt.answer(Answer::Yes);
        w.BtRestauraClick();
        QCOMPARE(m_prompt.records().last().caption, texts::restoredCaption);
        QCOMPARE(m_prompt.records().last().text, QStringLiteral("Back-up restaurado com sucesso."));
        QCOMPARE(m_prompt.records().at(1).text, texts::restoreQuestion);
        QCOMPARE(readAll(dataDir() + QStringLiteral("/CONFIG.INI")),
                 QByteArray("[EMPRESA]\r\nNOME=PIZZARIA\r\n"));
        QVERIFY(!QFile::exists(dataDir() + QStringLiteral("/config.ini")));
        QVERIFY(!QFile::exists(dbPath() + QStringLiteral("-wal")));
        QCOMPARE(orderCount(dbPath()), 5);

        // Two days later there is no archive of the day before.
        Clock::setFixed(QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
        m_prompt.clear();
        m_prompt.answer(Answer::Yes);
        w.BtRestauraClick();
        QCOMPARE(m_prompt.texts(), (QStringList{texts::restoreQuestion, texts::autoRestoreFailed}));
        QCOMPARE(m_prompt.records().last().icon, ui::Icon::Error);
        QCOMPARE(m_prompt.records().last().caption, QStringLiteral("A Restauração Falhou"));
    }

    void manualRestoreOfSomethingElse_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("messages");
        // A text file: already its header cannot be read.
        QTest::newRow("not an archive") << QByteArray("isto não é um back-up\n")
                                        << QStringList{QStringLiteral("Cannot read archive")};
        // A header, then an entry whose data segment is not one.
        const QByteArray broken = le32(7) + "Back-up" + le32(10) + le32(1) + le32(10) +
                                  "config.ini" + le32(0x5A8E5000) + "XYZW" + QByteArray(16, '\0');
        QTest::newRow("damaged segment")
            << broken << QStringList{texts::engineError, texts::manualRestoreFailed};
    }
    void manualRestoreOfSomethingElse() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, messages);
        const QString file = m_dir->filePath(QStringLiteral("outro.bck"));
        writeFile(file, bytes);
        const QByteArray before = readAll(dataDir() + QStringLiteral("/CONFIG.INI"));
        m_prompt.answer(Answer::No);
        TFBackup w;
        w.FormCreate();
        chooseManual(w);
        m_prompt.clear();
        m_prompt.answerFile(file);
        w.BtRestauraClick();
        QCOMPARE(m_prompt.texts(), messages);
        QCOMPARE(m_prompt.records().first().caption, QStringLiteral("Restaurando Back-up"));
        QCOMPARE(readAll(dataDir() + QStringLiteral("/CONFIG.INI")), before);
        QCOMPARE(orderCount(dbPath()), 5);
        QVERIFY(button(w, "BTBackup")->isEnabled());
        QVERIFY(button(w, "BtRestaura")->isEnabled());
    }

    void manualBackupToAChosenFile() {
        m_prompt.answer(Answer::No);
        TFBackup w;
        w.FormCreate();
        chooseManual(w);
        const QString file = m_dir->filePath(QStringLiteral("copia.bck"));
        m_prompt.answerFile(file);
        w.BTBackupClick();
        QCOMPARE(m_prompt.records().at(1).caption, QStringLiteral("Back-up"));
        QCOMPARE(m_prompt.records().last().text, QStringLiteral("Back-up efetuado com sucesso."));
        QCOMPARE(orderCount(extract(file) + QStringLiteral("/velkora.db")), 5);
        // Cancelling the dialog writes nothing and says nothing.
        m_prompt.clear();
        m_prompt.answerFile(std::nullopt);
        w.BTBackupClick();
        QCOMPARE(m_prompt.texts(), QStringList{});
    }

    void restoreIsRefusedWhileVelkoraRuns() {
        {
            TFBackup w;
            m_prompt.answer(Answer::Yes);
            w.FormCreate();
        }
        writeFile(dataDir() + QStringLiteral("/CONFIG.INI"), "[EMPRESA]\r\nNOME=OUTRA\r\n");
        Clock::setFixed(QDateTime(QDate(2026, 12, 18), QTime(9, 0)));
        InstanceLock running(QStringLiteral("Velkora"));
        QVERIFY(running.tryLock());
        m_prompt.clear();
        m_prompt.answer(Answer::No);
        TFBackup w;
        w.FormCreate();
        w.BtRestauraClick();
        QCOMPARE(m_prompt.texts().last(), texts::programRunning);
        QCOMPARE(readAll(dataDir() + QStringLiteral("/CONFIG.INI")),
                 QByteArray("[EMPRESA]\r\nNOME=OUTRA\r\n"));
    }
};

QTEST_MAIN(TestBackupWindow)
#include "test_backup_window.moc"
