// Files in a data folder shared by a group: a database made by one user is
// written by another, restored files are the group's, and a user outside the
// group is told why he cannot work there.
#include "backup/actions/backup_actions.h"
#include "backup/engine/backup_archive.h"
#include "base/shared_data_folder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>
#include <sqlite3.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velkora;

namespace {

// Users and a group that need not exist on the machine: the kernel only
// sees numbers.
constexpr gid_t kGroup = 64123;
constexpr uid_t kFirstCashier = 64001;
constexpr uid_t kSecondCashier = 64002;
constexpr uid_t kStranger = 64003;

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

gid_t groupOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_gid : gid_t(-1);
}

// What a program of one user does with the database: prepares for the data
// folder as Velkora does at start, writes a row in log mode, and (when told to
// hold) keeps the connection open until its input ends.
int writer(const QString& folder, bool hold) {
    QTextStream out(stdout);
    if (const auto problem = SharedDataFolder::accessProblem(folder)) {
        out << "sem acesso: " << *problem << Qt::endl;
        return 3;
    }
    SharedDataFolder::prepare(folder);
    SharedDataFolder::prepareDatabase(folder + QStringLiteral("/velkora.db"));
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/velkora.db"));
    int rc = sqlite3_open(path.constData(), &db);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db,
                          "PRAGMA journal_mode=WAL; CREATE TABLE IF NOT EXISTS pedidos(n);"
                          "INSERT INTO pedidos VALUES (1);",
                          nullptr, nullptr, nullptr);
    out << (rc == SQLITE_OK ? QStringLiteral("gravou") : QString::fromUtf8(sqlite3_errmsg(db)))
        << Qt::endl;
    if (hold)
        QTextStream(stdin).readLine(); // until the test lets go
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : 1;
}

// Starts this test program as a writer, as user uid with the given groups.
void startWriter(QProcess& process, const QString& folder, bool hold, uid_t uid,
                 std::vector<gid_t> groups) {
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments({QStringLiteral("--escritor"), folder,
                          hold ? QStringLiteral("segura") : QStringLiteral("solta")});
    process.setChildProcessModifier([uid, groups] {
        const gid_t primary = groups.empty() ? gid_t(uid) : groups.front();
        if (::setgroups(groups.size(), groups.data()) != 0 ||
            ::setresgid(primary, primary, primary) != 0 || ::setresuid(uid, uid, uid) != 0)
            ::_exit(99);
    });
    process.start();
}

QString runWriter(const QString& folder, uid_t uid, std::vector<gid_t> groups) {
    QProcess process;
    startWriter(process, folder, false, uid, std::move(groups));
    process.waitForFinished(30'000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

class TestSharedDataFolder : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        QVERIFY(QFile::setPermissions(m_root->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ExeOwner | QFile::ReadGroup |
                                                          QFile::ExeGroup | QFile::ReadOther |
                                                          QFile::ExeOther));
        m_folder = m_root->filePath(QStringLiteral("DADOS"));
        QVERIFY(QDir().mkpath(m_folder));
    }

    // A folder prepared as the package prepares it: set-group-ID, the
    // group's, closed to others.
    void makeShared(gid_t group) {
        QCOMPARE(::chown(QFile::encodeName(m_folder).constData(), uid_t(-1), group), 0);
        QCOMPARE(::chmod(QFile::encodeName(m_folder).constData(), 02770), 0);
    }

    void groupUsersShareOneDatabase() {
        if (::geteuid() != 0)
            QSKIP("needs the superuser to act as three users (CI runs as root)");
        {
            // The test program lives in a folder other users may be denied.
            QProcess probe;
            startWriter(probe, QStringLiteral("--sonda"), false, kStranger, {kStranger});
            if (!probe.waitForFinished(30'000) || probe.exitStatus() != QProcess::NormalExit ||
                probe.exitCode() != 0)
                QSKIP("the test program cannot be run by another user here (a folder on its "
                      "path is closed to others)");
        }
        makeShared(kGroup);
        // The first cashier opens the database and keeps it open, so its log
        // and index files stay, made by him.
        QProcess first;
        startWriter(first, m_folder, true, kFirstCashier, {kGroup});
        QVERIFY(first.waitForReadyRead(30'000));
        QCOMPARE(first.readLine().trimmed(), QByteArray("gravou"));
        // The second cashier writes to the same database meanwhile.
        QCOMPARE(runWriter(m_folder, kSecondCashier, {kGroup}), QStringLiteral("gravou"));
        first.closeWriteChannel();
        QVERIFY(first.waitForFinished(30'000));
        QCOMPARE(first.exitCode(), 0);
        // And again after the first has gone.
        QCOMPARE(runWriter(m_folder, kSecondCashier, {kGroup}), QStringLiteral("gravou"));

        for (const QString& name : QDir(m_folder).entryList(QDir::Files)) {
            const QString path = m_folder + QLatin1Char('/') + name;
            QCOMPARE(modeOf(path), mode_t(0660));
            QCOMPARE(groupOf(path), kGroup);
        }

        // Someone outside the group is told why, in Portuguese, and reads nothing.
        const QString stranger = runWriter(m_folder, kStranger, {kStranger});
        QVERIFY2(stranger.startsWith(QStringLiteral("sem acesso: Este usuário (64003) não tem "
                                                    "permissão para usar os dados do Velkora")),
                 qPrintable(stranger));
        QVERIFY2(stranger.contains(QStringLiteral("grupo \"64123\"")), qPrintable(stranger));
    }

    void createdDatabaseIsTheGroups() {
        makeShared(::getegid());
        QCOMPARE(runWriter(m_folder, ::geteuid(), {::getegid()}), QStringLiteral("gravou"));
        QCOMPARE(modeOf(m_folder + QStringLiteral("/velkora.db")), mode_t(0660));
    }

    void databaseOfAnEarlierBuildBecomesTheGroups() {
        makeShared(::getegid());
        const QString db = m_folder + QStringLiteral("/velkora.db");
        QFile old(db);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        QCOMPARE(::chmod(QFile::encodeName(db).constData(), 0644), 0);
        QCOMPARE(runWriter(m_folder, ::geteuid(), {::getegid()}), QStringLiteral("gravou"));
        QCOMPARE(modeOf(db), mode_t(0660));
    }

    void restoredDatabaseIsTheGroups() {
        // The archive of a database made elsewhere, 0644.
        QTemporaryDir source;
        const QString made = source.filePath(QStringLiteral("velkora.db"));
        QCOMPARE(runWriter(source.path(), ::geteuid(), {::getegid()}), QStringLiteral("gravou"));
        QCOMPARE(::chmod(QFile::encodeName(made).constData(), 0644), 0);
        backup::BackupArchive engine;
        const QString archive = source.filePath(QStringLiteral("copia.bck"));
        QVERIFY(engine.backup({source.filePath(QStringLiteral("*.db"))}, archive));

        makeShared(::getegid());
        // The database it replaces was made 0644 by an earlier build.
        const QString db = m_folder + QStringLiteral("/velkora.db");
        QFile old(db);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        QCOMPARE(::chmod(QFile::encodeName(db).constData(), 0644), 0);

        backup::DataLocation data{m_folder + QLatin1Char('/'), db, std::nullopt};
        backup::BackupArchive restorer;
        QVERIFY(backup::BackupActions(restorer).restore(data, archive));
        QCOMPARE(modeOf(db), mode_t(0660));
        QCOMPARE(groupOf(db), ::getegid());
    }

    void folderNotSharedIsLeftAlone() {
        QCOMPARE(::chmod(QFile::encodeName(m_folder).constData(), 0755), 0);
        QVERIFY(!SharedDataFolder::isShared(m_folder));
        QCOMPARE(runWriter(m_folder, ::geteuid(), {::getegid()}), QStringLiteral("gravou"));
        // As the user's own umask makes it (0644 under the usual 022).
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(modeOf(m_folder + QStringLiteral("/velkora.db")), mode_t(0666 & ~mask));
    }

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_folder;
};

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[2], "--sonda") == 0)
        return 0;
    if (argc == 4 && qstrcmp(argv[1], "--escritor") == 0) {
        QCoreApplication app(argc, argv);
        return writer(QString::fromLocal8Bit(argv[2]), qstrcmp(argv[3], "segura") == 0);
    }
    QCoreApplication app(argc, argv);
    TestSharedDataFolder test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_shared_data_folder.moc"
