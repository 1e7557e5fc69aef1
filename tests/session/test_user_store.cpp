/*
 * Exercises the user store against a SQLite database that SessionFixture sets up before each test
 * slot and tears down after it. It covers password hashing, login outcomes, account creation and
 * its refusals, password changes and resets, and the rule that an active administrator must
 * remain. The data-driven slots pair a _data table with a slot that seeds rows through the
 * fixture, calls one store method and compares the outcome. storedPassword reads the SENHA column
 * directly, so tests can check what was actually written instead of relying on the store's own
 * reads.
 */
#include "session_fixture.h"

using namespace velkora;
using velkora::session::LoginOutcome;
using velkora::session::PasswordChangeOutcome;
using velkora::session::PasswordHash;

// Needed so QTest::addColumn can hold these enum outcomes as columns of the data tables.
Q_DECLARE_METATYPE(velkora::session::LoginOutcome)
Q_DECLARE_METATYPE(velkora::session::PasswordChangeOutcome)

// The rules of the user accounts, on a real SQLite database.
class TestUserStore : public QObject {
    Q_OBJECT

    SessionFixture f;

    // Binds the login as a parameter and returns the raw SENHA text, that is the stored hash, so
    // tests can compare it before and after a change or verify it themselves.
    QString storedPassword(const QString& login) {
        data::SqlQuery q;
        q.setSql(QStringLiteral("SELECT SENHA FROM USUARIOS WHERE LOGIN = :l"));
        q.setParam(QStringLiteral("l"), login);
        q.open();
        return q.asString(QStringLiteral("SENHA"));
    }

private slots:
    // init and cleanup run around every test slot, so each slot sees only the rows it inserts
    // itself.
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // Two hashes of the same text must differ and yet both verify; this is how the salting is
    // shown. The stored form carries the argon2id prefix and never the clear text.
    void passwordHashes() {
        const QString a = PasswordHash::hash(QStringLiteral("segredo"));
        const QString b = PasswordHash::hash(QStringLiteral("segredo"));
        QVERIFY(a.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(a != b); // a fresh salt each time
        QVERIFY(!a.contains(QLatin1String("segredo")));
        QVERIFY(PasswordHash::verify(a, QStringLiteral("segredo")));
        QVERIFY(PasswordHash::verify(b, QStringLiteral("segredo")));
        // Verification here is case-sensitive. The case-blind logins the later tests expect must
        // therefore come from the store folding passwords before they reach PasswordHash.
        QVERIFY(!PasswordHash::verify(a, QStringLiteral("Segredo")));
        QVERIFY(!PasswordHash::verify(a, QString()));
        // Not a hash: an empty field, a password kept in clear, a damaged hash.
        QVERIFY(!PasswordHash::verify(QString(), QString()));
        QVERIFY(!PasswordHash::verify(QStringLiteral("segredo"), QStringLiteral("segredo")));
        // A real hash with its last four characters cut off must be refused, not matched.
        QVERIFY(!PasswordHash::verify(a.left(a.size() - 4), QStringLiteral("segredo")));
    }

    void logIn_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<LoginOutcome>("outcome");
        QTest::addColumn<qint64>("id");
        // Rows: 1 MARIA/segredo active admin; 2 JOSE/abc blocked "N"; 3 ANA/abc
        // STATUS empty; 4 and 5 DUP/igual twice; 6 and 7 GEMEO/um and GEMEO/dois;
        // 8 VELHO with a password kept in clear.
        QTest::newRow("cases turned: lower-case name, capitals in the password")
            << "maria"
            << "SeGrEdO" << LoginOutcome::LoggedIn << qint64(1);
        QTest::newRow("wrong password")
            << "MARIA"
            << "segredo1" << LoginOutcome::WrongNameOrPassword << qint64(0);
        QTest::newRow("unknown name")
            << "PEDRO"
            << "segredo" << LoginOutcome::WrongNameOrPassword << qint64(0);
        // A trailing blank is not trimmed from the name at login, unlike addAccount, which trims
        // both the name and the login.
        QTest::newRow("name with a blank")
            << "MARIA "
            << "segredo" << LoginOutcome::WrongNameOrPassword << qint64(0);
        QTest::newRow("STATUS N is blocked") << "JOSE"
                                             << "abc" << LoginOutcome::Blocked << qint64(2);
        QTest::newRow("empty STATUS is blocked") << "ANA"
                                                 << "abc" << LoginOutcome::Blocked << qint64(3);
        // The password is checked before the status. A blocked account with a wrong password
        // reports WrongNameOrPassword and returns no account, so the block is not shown.
        QTest::newRow("blocked with a wrong password is just wrong")
            << "ANA"
            << "xyz" << LoginOutcome::WrongNameOrPassword << qint64(0);
        // Rows 4 and 5 match both name and password. The login is then refused instead of picking
        // one of them.
        QTest::newRow("two rows with the same login and password")
            << "DUP"
            << "igual" << LoginOutcome::WrongNameOrPassword << qint64(0);
        // With duplicate logins the password decides which row is meant. Row 7 carries ADMIN "s"
        // in lower case.
        QTest::newRow("same login, the password tells the row")
            << "GEMEO"
            << "dois" << LoginOutcome::LoggedIn << qint64(7);
        // Row 8 is inserted with SENHA in clear text, and verify never accepts that as a hash.
        QTest::newRow("password kept in clear never matches")
            << "VELHO"
            << "velho" << LoginOutcome::WrongNameOrPassword << qint64(0);
    }

    // Seeds the same eight rows for every case. insertRow takes id, login, password, STATUS and
    // then ADMIN, matching the columns of the raw insert below.
    void logIn() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(LoginOutcome, outcome);
        QFETCH(qint64, id);
        f.insertRow(1, QStringLiteral("MARIA"), QStringLiteral("segredo"), "S", "S");
        f.insertRow(2, QStringLiteral("JOSE"), QStringLiteral("abc"), "N", "N");
        f.insertRow(3, QStringLiteral("ANA"), QStringLiteral("abc"), "", "N");
        f.insertRow(4, QStringLiteral("DUP"), QStringLiteral("igual"), "S", "N");
        f.insertRow(5, QStringLiteral("DUP"), QStringLiteral("igual"), "S", "N");
        f.insertRow(6, QStringLiteral("GEMEO"), QStringLiteral("um"), "S", "N");
        f.insertRow(7, QStringLiteral("GEMEO"), QStringLiteral("dois"), "S", "s");
        {
            // Goes around insertRow so the password is stored unhashed, as an old clear-text row
            // would be.
            data::SqlQuery q;
            q.setSql(QStringLiteral("INSERT INTO USUARIOS (ID, LOGIN, SENHA, STATUS, ADMIN) "
                                    "VALUES (8, 'VELHO', 'velho', 'S', 'S')"));
            q.exec();
        }

        const auto attempt = f.users->logIn(name, password);
        QCOMPARE(attempt.outcome, outcome);
        // An id of 0 in the table means no account is returned; any other id must be the id of the
        // account found.
        QCOMPARE(attempt.account.has_value(), id != 0);
        if (id != 0)
            QCOMPARE(attempt.account->id, id);
        if (id == 7)
            QVERIFY(!attempt.account->isAdministrator()); // "s" is not "S"
    }

    // Checks hasUsers and loginNames on an empty table and again after two addUser calls. The
    // names come back upper-cased in no promised order, hence the sort before comparing.
    void loginNamesAndEmptyTable() {
        QVERIFY(!f.users->hasUsers());
        QVERIFY(f.users->loginNames().isEmpty());
        f.addUser(QStringLiteral("maria"), QStringLiteral("um"), true);
        f.addUser(QStringLiteral("ze"), QStringLiteral("dois"), false);
        QVERIFY(f.users->hasUsers());
        QStringList names = f.users->loginNames();
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("MARIA"), QStringLiteral("ZE")}));
    }

    // addAccount returns an empty string on success and a message otherwise, so !addAccount means
    // accepted. The name is trimmed, and the login is trimmed and upper-cased. "SeGredo" against
    // the repetition "segredo" is accepted and stored as the hash of "segredo".
    void addAccount() {
        QVERIFY(!f.users->addAccount(QStringLiteral("  Maria da Silva "), QStringLiteral(" maria"),
                                     QStringLiteral("SeGredo"), QStringLiteral("segredo"), true));
        const auto accounts = f.users->accounts();
        QCOMPARE(accounts.size(), 1);
        const auto& a = accounts.constFirst();
        QCOMPARE(a.login, QStringLiteral("MARIA"));
        QCOMPARE(a.name, QStringLiteral("Maria da Silva"));
        QVERIFY(a.mayLogIn());
        QVERIFY(a.isAdministrator());
        QVERIFY(PasswordHash::verify(storedPassword(QStringLiteral("MARIA")),
                                     QStringLiteral("segredo")));
        QCOMPARE(f.users->logIn(QStringLiteral("maria"), QStringLiteral("SEGREDO")).outcome,
                 LoginOutcome::LoggedIn);

        data::SqlQuery q;
        // The caller passes neither DT_INC nor ID: the store fills in the insert date, and on an
        // empty table the first ID is 1.
        q.setSql(QStringLiteral("SELECT DT_INC, ID FROM USUARIOS"));
        q.open();
        QCOMPARE(q.asDate(QStringLiteral("DT_INC")), QDate(2026, 12, 17));
        QCOMPARE(q.asInt(QStringLiteral("ID")), 1);

        // The second account is found under ID 2 with its login upper-cased, and the accented name
        // is accepted.
        QVERIFY(!f.users->addAccount(QStringLiteral("Zé"), QStringLiteral("ze"),
                                     QStringLiteral("x"), QStringLiteral("x"), false));
        QCOMPARE(f.users->account(2)->login, QStringLiteral("ZE"));
        QVERIFY(!f.users->account(2)->isAdministrator());
    }

    void addAccountRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << " "
                                 << "novo"
                                 << "a"
                                 << "a"
                                 << "Informe o nome do usuário.";
        QTest::newRow("no login") << "Novo"
                                  << ""
                                  << "a"
                                  << "a"
                                  << "Informe o login do usuário.";
        // The taken-login check ignores case: "Maria" collides with the fixture's MARIA, and the
        // message names the login upper-cased.
        QTest::newRow("login taken, in another case") << "Outra Maria"
                                                      << "Maria"
                                                      << "a"
                                                      << "a"
                                                      << "O login \"MARIA\" já está cadastrado.";
        // Sixteen characters, one over the limit of 15 the message states. The too-long password
        // row uses the same length.
        QTest::newRow("login too long") << "Novo"
                                        << "abcdefghijklmnop"
                                        << "a"
                                        << "a"
                                        << "O login deve ter no máximo 15 caracteres.";
        QTest::newRow("no password") << "Novo"
                                     << "novo"
                                     << ""
                                     << ""
                                     << "Informe a senha.";
        QTest::newRow("password too long") << "Novo"
                                           << "novo"
                                           << "1234567890123456"
                                           << "1234567890123456"
                                           << "A senha deve ter no máximo 15 caracteres.";
        QTest::newRow("repetition differs") << "Novo"
                                            << "novo"
                                            << "abc"
                                            << "abd"
                                            << "A Senha não confere com Repetir Senha!";
    }

    // One MARIA is added first so the duplicate row has something to collide with. Every refusal
    // must return its message and leave the table at that single account.
    void addAccountRefused() {
        QFETCH(QString, name);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(QString, message);
        f.addUser(QStringLiteral("MARIA"), QStringLiteral("um"), true);
        QCOMPARE(f.users->addAccount(name, login, password, repeat, false), message);
        QCOMPARE(f.users->accounts().size(), 1);
    }

    void changePassword_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<PasswordChangeOutcome>("outcome");
        // "VELHA" still matches "velha", and "Nova" against "nova" counts as equal, so both
        // comparisons ignore case.
        QTest::newRow("changed, typed in capitals") << "VELHA"
                                                    << "Nova"
                                                    << "nova" << PasswordChangeOutcome::Changed;
        QTest::newRow("wrong current") << "errada"
                                       << "nova"
                                       << "nova" << PasswordChangeOutcome::WrongCurrent;
        // With a wrong current password and also a mismatched repetition, WrongCurrent is
        // reported, so the current password is checked first.
        QTest::newRow("wrong current is told first")
            << "errada"
            << "nova"
            << "outra" << PasswordChangeOutcome::WrongCurrent;
        QTest::newRow("repetition differs") << "velha"
                                            << "nova"
                                            << "novo" << PasswordChangeOutcome::Mismatch;
        QTest::newRow("empty new password would lock the user out")
            << "velha"
            << ""
            << "" << PasswordChangeOutcome::EmptyNew;
    }

    // Compares the raw SENHA before and after, which shows that a refused change writes nothing.
    // Then checks that "velha" stops working only when the change succeeded. Id 99 has no row and
    // reports NoSuchUser whatever passwords are given.
    void changePassword() {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, repeat);
        QFETCH(PasswordChangeOutcome, outcome);
        f.addUser(QStringLiteral("MARIA"), QStringLiteral("velha"), false);
        const QString before = storedPassword(QStringLiteral("MARIA"));

        QCOMPARE(f.users->changePassword(1, current, next, repeat), outcome);
        const bool changed = outcome == PasswordChangeOutcome::Changed;
        QCOMPARE(storedPassword(QStringLiteral("MARIA")) != before, changed);
        QCOMPARE(f.users->logIn(QStringLiteral("MARIA"), QStringLiteral("velha")).outcome,
                 changed ? LoginOutcome::WrongNameOrPassword : LoginOutcome::LoggedIn);
        if (changed)
            QCOMPARE(f.users->logIn(QStringLiteral("MARIA"), QStringLiteral("nova")).outcome,
                     LoginOutcome::LoggedIn);
        QCOMPARE(f.users->changePassword(99, current, next, repeat),
                 PasswordChangeOutcome::NoSuchUser);
    }

    // setBlocked and setAdministrator return an empty string when done, and lastAdministratorText
    // when the change would leave no active administrator.
    void administrationKeepsAnAdministrator() {
        f.addUser(QStringLiteral("CHEFE"), QStringLiteral("a"), true);
        f.addUser(QStringLiteral("GARCOM"), QStringLiteral("b"), false);
        const QString last = session::UserStore::lastAdministratorText();
        // The only active administrator can be neither blocked nor unmade.
        QCOMPARE(f.users->setBlocked(1, true), last);
        QCOMPARE(f.users->setAdministrator(1, false), last);
        QVERIFY(f.users->account(1)->mayLogIn());
        QVERIFY(f.users->account(1)->isAdministrator());

        // An ordinary user is blocked and unblocked freely.
        QVERIFY(!f.users->setBlocked(2, true));
        QCOMPARE(f.users->logIn(QStringLiteral("GARCOM"), QStringLiteral("b")).outcome,
                 LoginOutcome::Blocked);
        // A blocked administrator does not count as one who can step in.
        QVERIFY(!f.users->setAdministrator(2, true));
        // GARCOM is now an administrator but blocked, so blocking CHEFE would still leave no
        // active one.
        QCOMPARE(f.users->setBlocked(1, true), last);
        QVERIFY(!f.users->setBlocked(2, false));
        // After GARCOM is unblocked he is an active administrator, so CHEFE can now be blocked.
        QVERIFY(!f.users->setBlocked(1, true));
        QCOMPARE(f.users->logIn(QStringLiteral("CHEFE"), QStringLiteral("a")).outcome,
                 LoginOutcome::Blocked);
        // GARCOM is now the only active administrator, so removing his role is refused.
        QCOMPARE(f.users->setAdministrator(2, false), last);
    }

    // resetPassword asks for no current password. Its repetition check ignores case, as "NOVA"
    // against "nova" is accepted, and its mismatch message is passwordMismatchText.
    void resetPassword() {
        f.addUser(QStringLiteral("GARCOM"), QStringLiteral("esqueci"), false);
        QCOMPARE(f.users->resetPassword(1, QStringLiteral("nova"), QStringLiteral("novo")),
                 session::UserStore::passwordMismatchText());
        QVERIFY(!f.users->resetPassword(1, QStringLiteral("NOVA"), QStringLiteral("nova")));
        QCOMPARE(f.users->logIn(QStringLiteral("GARCOM"), QStringLiteral("nova")).outcome,
                 LoginOutcome::LoggedIn);
        QCOMPARE(f.users->logIn(QStringLiteral("GARCOM"), QStringLiteral("esqueci")).outcome,
                 LoginOutcome::WrongNameOrPassword);
    }

    // A login name that looks like SQL is only a name.
    void namesAreValuesNotSql() {
        // The quoted text is looked up as a literal login and matches nothing. A login holding a
        // quote and a semicolon is stored as an ordinary second account.
        f.addUser(QStringLiteral("MARIA"), QStringLiteral("a"), true);
        QCOMPARE(f.users->logIn(QStringLiteral("' OR '1'='1"), QStringLiteral("a")).outcome,
                 LoginOutcome::WrongNameOrPassword);
        QVERIFY(!f.users->addAccount(QStringLiteral("X"), QStringLiteral("A';DROP"),
                                     QStringLiteral("a"), QStringLiteral("a"), false));
        QCOMPARE(f.users->accounts().size(), 2);
    }
};

// Runs without a GUI application, since only the database is exercised.
QTEST_GUILESS_MAIN(TestUserStore)
#include "test_user_store.moc"
