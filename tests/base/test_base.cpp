/*
 * Exercises the base layer's static helpers through Qt Test slots: where program-relative folders
 * and the settings file resolve, a clock that can be pinned, how version text is parsed and
 * ordered, and two kinds of lock. AppPaths and Clock keep process-wide state that the tests set,
 * so cleanup restores both after every slot. The lock tests rely on objects leaving scope to
 * release what they hold. Each data-driven slot is paired with its _data table by the Qt Test
 * naming rule.
 */
#include "base/app_paths.h"
#include "base/clock.h"
#include "base/data_folder_lock.h"
#include "base/instance_lock.h"
#include "base/version.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace velkora;

class TestBase : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after every test function, so a program folder or fixed time set by one
    // slot never reaches the next.
    void cleanup() {
        AppPaths::resetProgramDir();
        Clock::reset();
    }

    void foldersBesideTheProgram() {
        QTemporaryDir dir;
        // The trailing slash is deliberate: the next comparison expects programDir without it, so
        // the setter must strip it.
        AppPaths::setProgramDir(dir.path() + QStringLiteral("/"));
        QCOMPARE(AppPaths::programDir(), dir.path());
        QCOMPARE(AppPaths::dataDir(), dir.path() + QStringLiteral("/DADOS"));
        QCOMPARE(AppPaths::privDir(), dir.path() + QStringLiteral("/PRIV"));
        QCOMPARE(AppPaths::configIniPath(), dir.path() + QStringLiteral("/DADOS/CONFIG.INI"));
    }

    void settingsFileFoundInAnyCase() {
        QTemporaryDir dir;
        AppPaths::setProgramDir(dir.path());
        // The data folder does not exist in a fresh temporary dir, and configIniPath only looks
        // inside it.
        QVERIFY(QDir().mkpath(AppPaths::dataDir()));
        QFile restored(AppPaths::dataDir() + QStringLiteral("/config.ini"));
        QVERIFY(restored.open(QIODevice::WriteOnly));
        restored.close();
        // With only the lowercase file present, the lookup returns the name the file actually has,
        // not the uppercase default.
        QCOMPARE(AppPaths::configIniPath(), dir.path() + QStringLiteral("/DADOS/config.ini"));
        // The file under its own name wins.
        QFile own(AppPaths::dataDir() + QStringLiteral("/CONFIG.INI"));
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.close();
        QCOMPARE(AppPaths::configIniPath(), dir.path() + QStringLiteral("/DADOS/CONFIG.INI"));
    }

    void clockCanBeFixed() {
        const QDateTime moment(QDate(2026, 12, 17), QTime(23, 59, 30));
        Clock::setFixed(moment);
        QCOMPARE(Clock::now(), moment);
        QCOMPARE(Clock::today(), QDate(2026, 12, 17));
        Clock::reset();
        // After reset the clock follows the system time again; five seconds of slack allows for a
        // slow machine between the two reads.
        QVERIFY(qAbs(Clock::now().secsTo(QDateTime::currentDateTime())) < 5);
    }

    void versionHasFourParts() {
        // Each of the four dot-separated parts must be an integer as QString::toInt reads it.
        const QStringList parts = Version::current().text().split(QLatin1Char('.'));
        QCOMPARE(parts.size(), 4);
        for (const QString& p : parts) {
            bool ok = false;
            p.toInt(&ok);
            QVERIFY(ok);
        }
    }

    // Which of two versions is newer: number by number, the major first.
    void versionsCompare_data() {
        QTest::addColumn<QString>("older");
        QTest::addColumn<QString>("newer");
        QTest::newRow("build") << "1.0.0.1"
                               << "1.0.0.2";
        // As text, "10" sorts before "9"; the expected order holds only if each part is compared
        // as a number.
        QTest::newRow("ten after nine, not as text") << "1.0.9.9"
                                                     << "1.0.10.0";
        QTest::newRow("major over the rest") << "1.99.99.99"
                                             << "2.0.0.0";
        // "010" must read as 10, which is above 9, so the leading zero does not shrink the part.
        QTest::newRow("leading zero") << "1.0.0.9"
                                      << "1.0.0.010";
    }
    void versionsCompare() {
        QFETCH(QString, older);
        QFETCH(QString, newer);
        const auto a = Version::parse(older);
        const auto b = Version::parse(newer);
        QVERIFY(a && b);
        QVERIFY(*a < *b);
        QVERIFY(!(*b <= *a));
        // Parsing the text of a parsed version gives an equal value, so text() keeps every part.
        QVERIFY(*a == *Version::parse(a->text()));
        QCOMPARE(Version::parse(Version::current().text()), Version::current());
    }

    void versionTextsRefused_data() {
        QTest::addColumn<QString>("text");
        // Refused are: empty text, three or five parts, a letter, an empty part, a leading sign,
        // trailing words, and a part beyond the range of a 32-bit int.
        for (const char* text : {"", "1.0.0", "1.0.0.1.2", "1.0.0.x", "1.0..1", "-1.0.0.1",
                                 "+1.0.0.1", "1.0.0.1 beta", "1.0.0.9999999999"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }
    void versionTextsRefused() {
        QFETCH(QString, text);
        QVERIFY(!Version::parse(text));
    }

    void instanceLockIsExclusive() {
        const QString name = QStringLiteral("VelkoraTeste");
        // The name must be free before the test starts, so a lock left behind by another process
        // would fail here.
        QVERIFY(!InstanceLock::heldElsewhere(name));
        {
            InstanceLock first(name);
            QVERIFY(first.tryLock());
            QVERIFY(InstanceLock::heldElsewhere(name));
            InstanceLock second(name);
            // A second object in the same process is refused too, so the lock is exclusive even
            // within one process.
            QVERIFY(!second.tryLock());
        }
        // Leaving the scope destroys both objects, and destroying the holder frees the name.
        QVERIFY(!InstanceLock::heldElsewhere(name));
    }

    // Readers share the data folder; a restore needs it alone; the lock goes
    // with its holder.
    void dataFolderLockModes() {
        QTemporaryDir dir;
        using Mode = DataFolderLock::Mode;
        QVERIFY(!DataFolderLock::inUse(dir.path()));
        {
            auto first = DataFolderLock::tryAcquire(dir.path(), Mode::Shared);
            QVERIFY(first);
            auto second = DataFolderLock::tryAcquire(dir.path(), Mode::Shared);
            QVERIFY(second);
            QString why;
            // Shared holders block an exclusive request, and the reason written to why says the
            // folder is in use ("em uso").
            QVERIFY(!DataFolderLock::tryAcquire(dir.path(), Mode::Exclusive, &why));
            QVERIFY(why.contains(QStringLiteral("em uso")));
            QVERIFY(DataFolderLock::inUse(dir.path()));
            // Moved, it is still held; the moved-from object releases nothing.
            DataFolderLock moved(std::move(*first));
            first.reset();
            second.reset();
            // Both optionals are gone, but the moved-to object still holds the lock, so an
            // exclusive request is still refused.
            QVERIFY(!DataFolderLock::tryAcquire(dir.path(), Mode::Exclusive));
        }
        QVERIFY(!DataFolderLock::inUse(dir.path()));
        auto alone = DataFolderLock::tryAcquire(dir.path(), Mode::Exclusive);
        QVERIFY(alone);
        // An exclusive holder blocks shared requests as well.
        QVERIFY(!DataFolderLock::tryAcquire(dir.path(), Mode::Shared));
    }

    void dataFolderLockOnMissingFolder() {
        QTemporaryDir dir;
        QString why;
        const QString missing = dir.path() + QStringLiteral("/nao-existe");
        QVERIFY(!DataFolderLock::tryAcquire(missing, DataFolderLock::Mode::Shared, &why));
        QVERIFY(why.contains(QStringLiteral("nao-existe")));
        // A failed acquire must not create the missing folder as a side effect.
        QVERIFY(!QFileInfo::exists(missing));
    }
};

// The GUI-less main builds only a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestBase)
#include "test_base.moc"
