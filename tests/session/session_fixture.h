#pragma once

#include "../data/test_server.h"
#include "base/app_paths.h"
#include "base/clock.h"
#include "data/database.h"
#include "data/sql_query.h"
#include "session/password_hash.h"
#include "session/user_store.h"
#include "ui/scripted_prompt.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

// A program folder of its own (also the working folder) with a fresh SQLite
// database as the main connection, a fixed clock and a scripted prompt.
class SessionFixture {
public:
    void setUp() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_oldCwd = QDir::currentPath();
        velkora::AppPaths::setProgramDir(m_dir->path());
        QDir::setCurrent(m_dir->path());
        // The company picture a new installation carries.
        QImage logo(8, 8, QImage::Format_RGB32);
        logo.fill(Qt::white);
        QVERIFY(logo.save(m_dir->filePath(QStringLiteral("LOGO.PNG"))));
#ifdef VELKORA_SESSION_ON_POSTGRES
        if (!velkora::data::test::serverConfig())
            QSKIP("VELKORA_TEST_PG names no PostgreSQL server");
        const QString error = velkora::data::test::emptyServer();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const velkora::data::AliasConfig c = *velkora::data::test::serverConfig();
#else
        velkora::data::AliasConfig c;
        c.sqlitePath = m_dir->filePath(QStringLiteral("DADOS/velkora.db"));
#endif
        velkora::data::Database::openMain(c);
        velkora::Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(9, 5)));
        prompt.clear();
        m_scope.emplace(prompt);
        users = std::make_unique<velkora::session::UserStore>(velkora::data::Database::main());
    }

    void tearDown() {
        users.reset();
        m_scope.reset();
        velkora::Clock::reset();
        velkora::data::Database::closeMain();
        velkora::AppPaths::resetProgramDir();
        QDir::setCurrent(m_oldCwd);
        m_dir.reset();
    }

    QString path(const QString& name) const {
        return m_dir->filePath(name);
    }

    // A row written as is, for cases the store itself would refuse (a
    // duplicate login, a lower-case flag).
    void insertRow(qint64 id, const QString& login, const QString& password, const QString& status,
                   const QString& admin) {
        velkora::data::SqlQuery q;
        q.setSql(QStringLiteral("INSERT INTO USUARIOS (ID, LOGIN, SENHA, STATUS, ADMIN) "
                                "VALUES (:id, :login, :senha, :status, :admin)"));
        q.setParam(QStringLiteral("id"), id);
        q.setParam(QStringLiteral("login"), login);
        // Hashing is slow on purpose; a test needs each password's hash once.
        static QHash<QString, QString> hashes;
        if (!hashes.contains(password))
            hashes.insert(password, velkora::session::PasswordHash::hash(password));
        q.setParam(QStringLiteral("senha"), hashes.value(password));
        q.setParam(QStringLiteral("status"), status);
        q.setParam(QStringLiteral("admin"), admin);
        QCOMPARE(q.exec(), 1);
    }

    // An active account through the store.
    void addUser(const QString& login, const QString& password, bool admin) {
        const auto refusal =
            users->addAccount(QStringLiteral("Nome de ") + login, login, password, password, admin);
        QVERIFY2(!refusal, qPrintable(refusal.value_or(QString())));
    }

    velkora::ui::ScriptedPrompt prompt;
    std::unique_ptr<velkora::session::UserStore> users;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::optional<velkora::ui::ScopedPrompt> m_scope;
    QString m_oldCwd;
};

// Finds a child by object name, failing the test when it is missing.
template <typename T> T* child(QObject& parent, const char* name) {
    T* found = parent.findChild<T*>(QLatin1String(name));
    if (!found)
        qWarning("no child named %s", name);
    return found;
}

// Types text into an edit the way a user does, key by key (ASCII only).
inline void type(QWidget* widget, const QString& text) {
    QTest::keyClicks(widget, text);
}
