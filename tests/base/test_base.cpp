#include "base/app_paths.h"
#include "base/clock.h"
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
    void cleanup() {
        AppPaths::resetProgramDir();
        Clock::reset();
    }

    void foldersBesideTheProgram() {
        QTemporaryDir dir;
        AppPaths::setProgramDir(dir.path() + QStringLiteral("/"));
        QCOMPARE(AppPaths::programDir(), dir.path());
        QCOMPARE(AppPaths::dataDir(), dir.path() + QStringLiteral("/DADOS"));
        QCOMPARE(AppPaths::privDir(), dir.path() + QStringLiteral("/PRIV"));
        QCOMPARE(AppPaths::configIniPath(), dir.path() + QStringLiteral("/DADOS/CONFIG.INI"));
    }

    void settingsFileFoundInAnyCase() {
        QTemporaryDir dir;
        AppPaths::setProgramDir(dir.path());
        QVERIFY(QDir().mkpath(AppPaths::dataDir()));
        QFile restored(AppPaths::dataDir() + QStringLiteral("/config.ini"));
        QVERIFY(restored.open(QIODevice::WriteOnly));
        restored.close();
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
        QVERIFY(qAbs(Clock::now().secsTo(QDateTime::currentDateTime())) < 5);
    }

    void versionHasFourParts() {
        const QStringList parts = Version::current().text().split(QLatin1Char('.'));
        QCOMPARE(parts.size(), 4);
        for (const QString& p : parts) {
            bool ok = false;
            p.toInt(&ok);
            QVERIFY(ok);
        }
    }

    void instanceLockIsExclusive() {
        const QString name = QStringLiteral("VelkoraTeste");
        QVERIFY(!InstanceLock::heldElsewhere(name));
        {
            InstanceLock first(name);
            QVERIFY(first.tryLock());
            QVERIFY(InstanceLock::heldElsewhere(name));
            InstanceLock second(name);
            QVERIFY(!second.tryLock());
        }
        QVERIFY(!InstanceLock::heldElsewhere(name));
    }
};

QTEST_GUILESS_MAIN(TestBase)
#include "test_base.moc"
