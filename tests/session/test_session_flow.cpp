/*
 * Tests the session flow: on start, the first-administrator form when there are no accounts, then
 * the business-date window with a login over it. It also covers the program ending when any of
 * these is cancelled, logging off and on again, changing the date from the menu, and the
 * administrators' users window. Each modal window is answered by a handler queued on the fixture's
 * scripted prompt with onModal. Handlers are used in the order the windows open, so the date
 * handler is queued before the login handler. The date handler waits on m_loginShown, which the
 * login handler sets, before it types and presses its button.
 */
#include "data/profile_file.h"
#include "session/business_date.h"
#include "session/session_flow.h"
#include "session/users_window.h"
#include "session_drivers.h"
#include "session_fixture.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>

using namespace velkora;
using session::SessionFlow;
using session::UsersWindow;
namespace drive = session_drivers;

// The order of first administrator, business date and login; logoff; the
// administrators' users list.
class TestSessionFlow : public QObject {
    Q_OBJECT

    SessionFixture f;
    // Built afresh in each init() with no parent and reset before the fixture is torn down.
    std::unique_ptr<SessionFlow> m_flow;
    // Set by the login handler as it starts; the date handler waits up to five seconds for it
    // before going on.
    bool m_loginShown = false;

    // The captions of modal-window records, in record order; for these windows the caption is the
    // window's object name.
    QStringList modalWindows() const {
        QStringList out;
        for (const auto& r : f.prompt.records())
            if (r.kind == ui::ScriptedPrompt::Record::Kind::Modal)
                out.append(r.caption);
        return out;
    }

    // Business date confirmed (as it stands, or typed) over a login.
    void scriptBusinessDate(const QString& digits, const QString& login, const QString& password) {
        m_loginShown = false;
        f.prompt.onModal([this, digits](QDialog& d) {
            return drive::businessDate(
                d, [this] { return m_loginShown; }, digits, "btnConfirma");
        });
        scriptLogin(login, password);
    }

    void scriptLogin(const QString& login, const QString& password) {
        f.prompt.onModal([this, login, password](QDialog& d) {
            // Set before the login is driven, so the waiting date handler can go on once the login
            // window has its answer.
            m_loginShown = true;
            return drive::logIn(d, login, password);
        });
    }

private slots:
    void init() {
        f.setUp();
        m_loginShown = false;
        m_flow = std::make_unique<SessionFlow>(nullptr);
    }
    void cleanup() {
        m_flow.reset();
        f.tearDown();
    }

    void firstStartCreatesTheAdministrator() {
        QSignalSpy loggedIn(m_flow.get(), &SessionFlow::loggedIn);
        QSignalSpy dated(m_flow.get(), &SessionFlow::businessDateConfirmed);
        QSignalSpy ended(m_flow.get(), &SessionFlow::endRequested);
        QString formTitle;
        // Answers the first-administrator form; the title is captured by reference and checked
        // after start().
        f.prompt.onModal([&formTitle](QDialog& d) {
            formTitle = d.windowTitle();
            // A mistyped repetition is refused and the form stays.
            d.show();
            QTest::keyClicks(drive::edit(d, "edtNome"), QStringLiteral("Dona Rosa"));
            QTest::keyClicks(drive::edit(d, "edtLogin"), QStringLiteral("rosa"));
            QTest::keyClicks(drive::edit(d, "edtSenha"), QStringLiteral("segredo"));
            // A repetition that differs from the password, which the form must refuse.
            QTest::keyClicks(drive::edit(d, "edtRepetirSenha"), QStringLiteral("segredx"));
            drive::click(d, "btnOK");
            // If the refused form had closed, Rejected is returned so that start() fails.
            if (!d.isVisible())
                return int(QDialog::Rejected);
            // Only the repetition box is retyped; the other fields keep their text.
            drive::edit(d, "edtRepetirSenha")->clear();
            QTest::keyClicks(drive::edit(d, "edtRepetirSenha"), QStringLiteral("segredo"));
            drive::click(d, "btnOK");
            return d.result();
        });
        scriptBusinessDate(QStringLiteral("16122026"), QStringLiteral("rosa"),
                           QStringLiteral("segredo"));

        // start() returns true once the form, the login and the date have all been completed.
        QVERIFY(m_flow->start());
        QCOMPARE(formTitle, QStringLiteral("Primeiro Administrador"));
        // The login is listed before the date window it opens over.
        QCOMPARE(modalWindows(),
                 (QStringList{QStringLiteral("TfrmUsuario"), QStringLiteral("TFLogin"),
                              QStringLiteral("TfrmData")}));
        // The only message is the refusal of the mistyped repetition.
        QCOMPARE(f.prompt.texts(), QStringList{QStringLiteral("A Senha não confere com Repetir "
                                                              "Senha!")});
        QVERIFY(!f.prompt.hasUnexpected());
        QCOMPARE(loggedIn.count(), 1);
        // loggedIn carries the login upper-cased and the administrator flag as "S".
        QCOMPARE(loggedIn.constFirst(),
                 (QVariantList{QStringLiteral("ROSA"), QStringLiteral("S")}));
        QCOMPARE(dated.constFirst().constFirst().toString(), QStringLiteral("16/12/2026"));
        QCOMPARE(ended.count(), 0);
        QVERIFY(m_flow->isAdministrator());
        // The form created exactly one account, an administrator allowed to log in.
        const auto accounts = f.users->accounts();
        QCOMPARE(accounts.size(), 1);
        QVERIFY(accounts.constFirst().isAdministrator());
        QVERIFY(accounts.constFirst().mayLogIn());
    }

    // Each row names the step that is cancelled.
    void cancelledStepsEndTheProgram_data() {
        QTest::addColumn<QString>("step");
        QTest::newRow("first administrator") << "first";
        QTest::newRow("login") << "login";
        QTest::newRow("business date") << "date";
    }

    void cancelledStepsEndTheProgram() {
        QFETCH(QString, step);
        // Outside the first-administrator case an account exists, so the flow skips the form and
        // goes to the date and login.
        if (step != QLatin1String("first"))
            f.addUser(QStringLiteral("ROSA"), QStringLiteral("a"), true);
        QSignalSpy ended(m_flow.get(), &SessionFlow::endRequested);
        QSignalSpy dated(m_flow.get(), &SessionFlow::businessDateConfirmed);
        if (step == QLatin1String("first")) {
            f.prompt.onModal([](QDialog& d) {
                d.show();
                drive::click(d, "btnCancelar");
                return d.result();
            });
        } else {
            f.prompt.onModal([this, step](QDialog& d) {
                // In the "date" row the date window is cancelled after a good login; in the
                // "login" row it is set to confirm, but the cancelled login takes it down first.
                return drive::businessDate(
                    d, [this] { return m_loginShown; }, QString(),
                    step == QLatin1String("date") ? "btnCancela" : "btnConfirma");
            });
            f.prompt.onModal([this, step](QDialog& d) {
                m_loginShown = true;
                if (step == QLatin1String("date"))
                    return drive::logIn(d, QStringLiteral("rosa"), QStringLiteral("a"));
                d.show();
                drive::click(d, "btnCancelar");
                return d.result();
            });
        }
        // Any cancelled step makes start() fail, asks once for the program to end, confirms no
        // date and writes no settings file.
        QVERIFY(!m_flow->start());
        QCOMPARE(ended.count(), 1);
        QCOMPARE(dated.count(), 0);
        QVERIFY(!QFile::exists(data::ProfileFile::config().path()));
        // A cancelled first-administrator form leaves no account behind.
        QCOMPARE(f.users->hasUsers(), step != QLatin1String("first"));
    }

    void logOffAndOnAgain() {
        f.addUser(QStringLiteral("ROSA"), QStringLiteral("a"), true);
        f.addUser(QStringLiteral("ZE"), QStringLiteral("b"), false);
        // Null digits keep the date the window shows, today's.
        scriptBusinessDate(QString(), QStringLiteral("rosa"), QStringLiteral("a"));
        QVERIFY(m_flow->start());
        QVERIFY(m_flow->isAdministrator());

        QSignalSpy loggedIn(m_flow.get(), &SessionFlow::loggedIn);
        // The login window cannot be dismissed: a wrong password keeps it up,
        // a close request is refused, and only a login lets the flow go on.
        f.prompt.onModal([](QDialog& d) {
            d.show();
            // If the close request were accepted, Rejected is returned so that logOff() fails.
            if (d.close())
                return int(QDialog::Rejected);
            QTest::keyClicks(d.findChild<QComboBox*>(QStringLiteral("ValorNome"))->lineEdit(),
                             QStringLiteral("ze"));
            // The wrong password empties the password box but keeps "ZE", so only the password is
            // retyped.
            QTest::keyClicks(drive::edit(d, "ValorSenha"), QStringLiteral("errada"));
            drive::click(d, "btnOK");
            QTest::keyClicks(drive::edit(d, "ValorSenha"), QStringLiteral("b"));
            drive::click(d, "btnOK");
            return d.result();
        });
        // Logging back on through the same login window makes logOff() return true.
        QVERIFY(m_flow->logOff());
        QCOMPARE(loggedIn.count(), 1);
        // ZE's administrator flag comes through as "N", so the flow no longer counts as an
        // administrator.
        QCOMPARE(loggedIn.constFirst(), (QVariantList{QStringLiteral("ZE"), QStringLiteral("N")}));
        QVERIFY(!m_flow->isAdministrator());
        QCOMPARE(f.prompt.texts().size(), 1); // the wrong password's message

        // An ordinary user does not reach the users' list.
        f.prompt.clear();
        // For an ordinary user manageUsers() only gives a message and opens no window.
        m_flow->manageUsers();
        QCOMPARE(f.prompt.texts(),
                 QStringList{QStringLiteral("Somente administradores cadastram usuários.")});
        QVERIFY(modalWindows().isEmpty());
    }

    void businessDateFromTheMenu() {
        f.addUser(QStringLiteral("ROSA"), QStringLiteral("a"), true);
        scriptBusinessDate(QString(), QStringLiteral("rosa"), QStringLiteral("a"));
        QVERIFY(m_flow->start());
        // The first start confirmed today's date and stored it in the settings file.
        QCOMPARE(session::BusinessDate::read(data::ProfileFile::config()),
                 QStringLiteral("17/12/2026"));

        // Yesterday, over a new login; what dates the next orders changes,
        // the computer's date does not.
        QSignalSpy dated(m_flow.get(), &SessionFlow::businessDateConfirmed);
        // Queues a new date handler and a new login, since changing the date asks for the login
        // again.
        scriptBusinessDate(QStringLiteral("16122026"), QStringLiteral("rosa"), QStringLiteral("a"));
        QVERIFY(m_flow->changeBusinessDate());
        QCOMPARE(dated.constFirst().constFirst().toString(), QStringLiteral("16/12/2026"));
        QCOMPARE(session::BusinessDate::read(data::ProfileFile::config()),
                 QStringLiteral("16/12/2026"));
        // The fixed clock is untouched; only the stored business date changes.
        QCOMPARE(Clock::today(), QDate(2026, 12, 17));
        QVERIFY(!f.prompt.hasUnexpected());
    }

    void usersWindow() {
        f.addUser(QStringLiteral("ROSA"), QStringLiteral("a"), true);
        UsersWindow w(*f.users);
        w.show();
        // Columns used here: 0 holds the login, 2 the status and 3 whether the account is an
        // administrator.
        auto* grid = child<QTableWidget>(w, "grdUsuarios");
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("ROSA"));
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("Ativo"));
        QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("Sim"));

        // A new waiter.
        bool adminOffered = true;
        f.prompt.onModal([&adminOffered](QDialog& d) {
            d.show();
            QTest::keyClicks(drive::edit(d, "edtNome"), QStringLiteral("Jose Garcom"));
            QTest::keyClicks(drive::edit(d, "edtLogin"), QStringLiteral("ze"));
            QTest::keyClicks(drive::edit(d, "edtSenha"), QStringLiteral("b"));
            QTest::keyClicks(drive::edit(d, "edtRepetirSenha"), QStringLiteral("b"));
            // Read before "OK" is pressed, while the form still shows its defaults.
            adminOffered = d.findChild<QCheckBox*>(QStringLiteral("chkAdmin"))->isChecked();
            drive::click(d, "btnOK");
            return d.result();
        });
        // "btnNovo" opens the account form, answered by the handler above; the new account is then
        // selected.
        QTest::mouseClick(child<QPushButton>(w, "btnNovo"), Qt::LeftButton);
        QVERIFY(!adminOffered); // an ordinary user unless ticked
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(w.selected()->login, QStringLiteral("ZE"));
        QCOMPARE(grid->item(1, 3)->text(), QStringLiteral("Não"));

        // Block and unblock him.
        auto* block = child<QPushButton>(w, "btnBloquear");
        // Blocking flips the button to "&Desbloquear" and makes ZE's login come back as Blocked; a
        // second click unblocks him.
        QTest::mouseClick(block, Qt::LeftButton);
        QCOMPARE(grid->item(1, 2)->text(), QStringLiteral("Bloqueado"));
        QCOMPARE(block->text(), QStringLiteral("&Desbloquear"));
        QCOMPARE(f.users->logIn(QStringLiteral("ZE"), QStringLiteral("b")).outcome,
                 session::LoginOutcome::Blocked);
        QTest::mouseClick(block, Qt::LeftButton);
        QCOMPARE(grid->item(1, 2)->text(), QStringLiteral("Ativo"));

        // A new password for him.
        f.prompt.onModal([](QDialog& d) {
            d.show();
            QTest::keyClicks(drive::edit(d, "edtSenha"), QStringLiteral("nova"));
            QTest::keyClicks(drive::edit(d, "edtRepetirSenha"), QStringLiteral("nova"));
            drive::click(d, "btnOK");
            return d.result();
        });
        // "btnSenha" sets a new password for the selected account, ZE, through the queued handler.
        QTest::mouseClick(child<QPushButton>(w, "btnSenha"), Qt::LeftButton);
        QCOMPARE(f.users->logIn(QStringLiteral("ZE"), QStringLiteral("nova")).outcome,
                 session::LoginOutcome::LoggedIn);

        // The only administrator keeps her rights.
        QVERIFY(w.select(QStringLiteral("ROSA")));
        auto* admin = child<QPushButton>(w, "btnAdmin");
        QCOMPARE(admin->text(), QStringLiteral("Retirar &Administrador"));
        // ROSA is the only administrator, so both removing her rights and blocking her are refused
        // with the same message, and her row stays "Sim" and "Ativo".
        QTest::mouseClick(admin, Qt::LeftButton);
        QTest::mouseClick(block, Qt::LeftButton);
        // The first text is the confirmation of ZE's new password.
        QCOMPARE(f.prompt.texts(), (QStringList{QStringLiteral("Senha de ZE alterada com sucesso!"),
                                                session::UserStore::lastAdministratorText(),
                                                session::UserStore::lastAdministratorText()}));
        QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("Sim"));
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("Ativo"));
        QVERIFY(!f.prompt.hasUnexpected());
    }
};

// Runs every private slot as a test, calling init() before each and cleanup() after.
QTEST_MAIN(TestSessionFlow)
#include "test_session_flow.moc"
