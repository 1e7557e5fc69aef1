/*
 * Tests the login window and the password-change window by typing and clicking as a user would.
 * Before each test, init() sets up a fresh SessionFixture and writes two accounts straight into
 * USUARIOS: MARIA with password "segredo", flags "S" and "S", who logs in as an administrator;
 * JOSE with "abc", flags "N" and "N", who is refused as blocked. It then opens a LoginWindow over
 * the fixture's store, keeps pointers to its four controls, and waits until it is on screen.
 * Messages the windows give are read back from the fixture's scripted prompt, with caption, text
 * and icon.
 */
#include "session/login_window.h"
#include "session/password_change_window.h"
#include "session_drivers.h"
#include "session_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace velkora;
using session::LoginWindow;
using session::PasswordChangeWindow;
using Record = ui::ScriptedPrompt::Record;

namespace {
// The same refusal text is expected for a wrong password and for an unknown user.
const QString kWrong = QStringLiteral("Nome ou senha do usuário inválidos.\n\n"
                                      "Se você esqueceu sua senha, consulte\n"
                                      "o administrador do sistema.");
// The refusal text for an account whose status is "N".
const QString kBlocked =
    QStringLiteral("Você foi Bloqueado!\nConsulte o administrador do sistema.");
} // namespace

// The login and password-change windows, driven through their controls.
class TestLoginWindow : public QObject {
    Q_OBJECT

    SessionFixture f;
    // Owns the window; the four control pointers below are its children, so they are valid only
    // until it is reset.
    std::unique_ptr<LoginWindow> m_window;
    QComboBox* m_name = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;

    // Controls are found by object name; child() only warns when one is missing, so a renamed
    // control shows up as a null pointer.
    void openLogin() {
        m_window = std::make_unique<LoginWindow>(*f.users);
        m_name = child<QComboBox>(*m_window, "ValorNome");
        m_password = child<QLineEdit>(*m_window, "ValorSenha");
        m_ok = child<QPushButton>(*m_window, "btnOK");
        m_cancel = child<QPushButton>(*m_window, "btnCancelar");
        m_window->show();
        // Waiting until the window is exposed lets the focus and key checks that follow reach its
        // controls.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

private slots:
    void init() {
        f.setUp();
        // Inserted directly rather than through the store, so the flags are set exactly as given.
        f.insertRow(1, QStringLiteral("MARIA"), QStringLiteral("segredo"), "S", "S");
        f.insertRow(2, QStringLiteral("JOSE"), QStringLiteral("abc"), "N", "N");
        openLogin();
    }
    void cleanup() {
        m_window.reset();
        f.tearDown();
    }

    // Checks the window's name, title, size, flags, captions, limits and tab order.
    void layout() {
        QCOMPARE(m_window->objectName(), QStringLiteral("TFLogin"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Login do Sistema"));
        QCOMPARE(m_window->size(), QSize(391, 205));
        const Qt::WindowFlags flags = m_window->windowFlags();
        QVERIFY(!(flags & Qt::WindowCloseButtonHint));
        QVERIFY(!(flags & Qt::WindowSystemMenuHint));
        // The window must stay on top of the others.
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        // Labels with no text are left out, so only the captions are compared, in the order
        // findChildren returns them.
        QStringList labels;
        for (QLabel* l : m_window->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                labels.append(l->text());
        QCOMPARE(labels, (QStringList{QStringLiteral("Logando no Sistema..."),
                                      QStringLiteral("Usuário :"), QStringLiteral("Senha :")}));
        QCOMPARE(m_ok->text(), QStringLiteral("OK"));
        QCOMPARE(m_cancel->text(), QStringLiteral("Cancelar"));
        QVERIFY(m_name->isEditable());
        QCOMPARE(m_password->echoMode(), QLineEdit::Password);
        QCOMPARE(m_password->maxLength(), 15);
        // Tab order: password, user, OK, Cancelar.
        QCOMPARE(m_password->nextInFocusChain(), static_cast<QWidget*>(m_name));
        QVERIFY(m_name->hasFocus());
        QTest::keyClick(m_name, Qt::Key_Tab);
        QVERIFY(m_ok->hasFocus());
        QTest::keyClick(m_ok, Qt::Key_Tab);
        QVERIFY(m_cancel->hasFocus());
    }

    // The name is upper-cased and the password lower-cased as they are typed, and the password is
    // cut at 15 characters: the 18 typed, SeGrEdO-1234567890, keep segredo-1234567.
    void casesAsTyped() {
        QTest::keyClicks(m_name->lineEdit(), QStringLiteral("mar"));
        QTest::keyClicks(m_name, QStringLiteral("ia")); // the focus is on the box
        QTest::keyClicks(m_password, QStringLiteral("SeGrEdO-1234567890"));
        QCOMPARE(m_name->currentText(), QStringLiteral("MARIA"));
        QCOMPARE(m_password->text(), QStringLiteral("segredo-1234567")); // 15 at most
    }

    // Each row is what is typed, the refusal expected (empty when the login succeeds) and what
    // both boxes hold afterwards.
    void logIn_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message"); // empty: logged in
        QTest::addColumn<QString>("nameAfter");
        QTest::addColumn<QString>("passwordAfter");
        // The password is lower-cased as typed, so SEGREDO matches the stored segredo.
        QTest::newRow("lower-case name, capitals in the password") << "maria"
                                                                   << "SEGREDO"
                                                                   << ""
                                                                   << "MARIA"
                                                                   << "segredo";
        // After a wrong password only the password box is emptied; the name stays, upper-cased.
        QTest::newRow("wrong password: the password box is emptied")
            << "maria"
            << "errada" << kWrong << "MARIA"
            << "";
        QTest::newRow("unknown user") << "pedro"
                                      << "abc" << kWrong << "PEDRO"
                                      << "";
        // A blocked account is refused with its own message and both boxes keep their text.
        QTest::newRow("blocked: both boxes keep their text") << "jose"
                                                             << "abc" << kBlocked << "JOSE"
                                                             << "abc";
    }

    void logIn() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, nameAfter);
        QFETCH(QString, passwordAfter);
        QTest::keyClicks(m_name->lineEdit(), name);
        QTest::keyClicks(m_password, password);
        QTest::mouseClick(m_ok, Qt::LeftButton);

        // The window is logged in exactly when no message came, and is hidden exactly then.
        QCOMPARE(m_window->isLoggedIn(), message.isEmpty());
        QCOMPARE(m_window->isVisible(), !message.isEmpty());
        QCOMPARE(m_name->currentText(), nameAfter);
        QCOMPARE(m_password->text(), passwordAfter);
        if (message.isEmpty()) {
            QVERIFY(f.prompt.records().isEmpty());
            QCOMPARE(m_window->result(), int(QDialog::Accepted));
            // The account logged in is the row with ID 1, whose "S" admin flag makes it an
            // administrator.
            QCOMPARE(m_window->loggedInName(), QStringLiteral("MARIA"));
            QCOMPARE(m_window->account()->id, qint64(1));
            QVERIFY(m_window->account()->isAdministrator());
            return;
        }
        // A refusal gives exactly one message, with this caption and an error icon.
        QCOMPARE(f.prompt.records().size(), 1);
        const Record& r = f.prompt.records().constFirst();
        QCOMPARE(r.caption, QStringLiteral("Login não autorizado"));
        QCOMPARE(r.text, message);
        QCOMPARE(r.icon, ui::Icon::Error);
        // After a wrong name or password the focus goes back to the user box.
        if (message == kWrong)
            QVERIFY(m_name->hasFocus());
    }

    // Each row leaves the name, the password or both empty.
    void emptyBoxesDoNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::newRow("both empty") << ""
                                    << "";
        QTest::newRow("no password") << "maria"
                                     << "";
        QTest::newRow("no name") << ""
                                 << "segredo";
    }

    // Pressing "OK" with either box empty does nothing: the window stays, nobody is logged in and
    // nothing is said.
    void emptyBoxesDoNothing() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QTest::keyClicks(m_name->lineEdit(), name);
        QTest::keyClicks(m_password, password);
        QTest::mouseClick(m_ok, Qt::LeftButton);
        QVERIFY(m_window->isVisible());
        QVERIFY(!m_window->isLoggedIn());
        QVERIFY(f.prompt.records().isEmpty());
    }

    void enterMovesInTabOrder() {
        // Enter in the user box goes to "OK", not to the password box.
        QTest::keyClicks(m_name->lineEdit(), QStringLiteral("maria"));
        // Return in the user box moves the focus to "OK" instead of logging in.
        QTest::keyClick(m_name, Qt::Key_Return);
        QVERIFY(m_ok->hasFocus());
        QVERIFY(m_window->isVisible());
        // A second Enter presses "OK" with an empty password: nothing happens.
        QTest::keyClick(m_ok, Qt::Key_Return);
        QVERIFY(m_window->isVisible());
        QVERIFY(f.prompt.records().isEmpty());
        // Enter in the password box moves on to the user box.
        m_password->setFocus();
        QTest::keyClicks(m_password, QStringLiteral("segredo"));
        // Key_Enter is the keypad key; it moves on from the password box like Return and keeps
        // what was typed.
        QTest::keyClick(m_password, Qt::Key_Enter);
        QVERIFY(m_name->hasFocus());
        QCOMPARE(m_password->text(), QStringLiteral("segredo"));
        // With both boxes filled, Return on the user box reaches "OK" and Enter there logs in and
        // hides the window.
        QTest::keyClick(m_name, Qt::Key_Return);
        QTest::keyClick(m_ok, Qt::Key_Enter);
        QVERIFY(m_window->isLoggedIn());
        QVERIFY(!m_window->isVisible());
    }

    // Neither a close request, Escape nor a direct reject() takes the window down; only "Cancelar"
    // does.
    void cannotBeDismissed() {
        QVERIFY(!m_window->close());
        QTest::keyClick(m_name, Qt::Key_Escape);
        m_window->reject();
        QVERIFY(m_window->isVisible());
        QVERIFY(!m_window->isCancelled());

        QTest::mouseClick(m_cancel, Qt::LeftButton);
        QVERIFY(m_window->isCancelled());
        QVERIFY(!m_window->isVisible());
        // Cancelling leaves the window rejected and marks it as cancelled.
        QCOMPARE(m_window->result(), int(QDialog::Rejected));
    }

    // After a logoff the same window is shown again: empty, and closed only
    // by another login.
    void shownAgainAfterLogoff() {
        // The driver types, presses "OK" and returns the window's result, which must be Accepted
        // here.
        QVERIFY(session_drivers::logIn(*m_window, QStringLiteral("maria"),
                                       QStringLiteral("segredo")) == QDialog::Accepted);
        // Shown again, the same window starts logged out with both boxes empty.
        m_window->show();
        QVERIFY(!m_window->isLoggedIn());
        QCOMPARE(m_name->currentText(), QString());
        QCOMPARE(m_password->text(), QString());
        // The reshown window still refuses to be closed without a login.
        QVERIFY(!m_window->close());
        QVERIFY(m_window->isVisible());
    }

    // The list of logins is read the first time it opens, once per run.
    void loginListReadOnce() {
        // No logins are listed before the list is first opened.
        QCOMPARE(m_name->count(), 0);
        QTest::keyClicks(m_name->lineEdit(), QStringLiteral("ma"));
        // Opening the list reads the logins; they are sorted here since their order is not
        // checked.
        m_name->showPopup();
        QStringList items;
        for (int i = 0; i < m_name->count(); ++i)
            items.append(m_name->itemText(i));
        items.sort();
        QCOMPARE(items, (QStringList{QStringLiteral("JOSE"), QStringLiteral("MARIA")}));
        QCOMPARE(m_name->currentText(), QStringLiteral("MA")); // what was typed stays
        m_name->hidePopup();

        // An account added after the first read does not appear: reopening the list keeps the same
        // two entries.
        f.addUser(QStringLiteral("NOVO"), QStringLiteral("x"), false);
        m_name->showPopup();
        m_name->hidePopup();
        QCOMPARE(m_name->count(), 2);
    }

    // Each row is what is typed into the three boxes, the one message expected, and the object
    // name of the box that should then have the focus; an empty focus means the password was
    // changed.
    void passwordChangeWindow_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // SEGREDO is accepted as the current password and Nova equals nova, because both are
        // compared lower-cased; the later login with "nova" proves it.
        QTest::newRow("changed") << "SEGREDO"
                                 << "Nova"
                                 << "nova"
                                 << "Senha Alterada com Sucesso!"
                                 << "";
        QTest::newRow("wrong current") << "errada"
                                       << "nova"
                                       << "nova"
                                       << "Senha Atual Incorreta"
                                       << "edtSenhaAtual";
        // A repetition that differs puts the focus back on the new-password box.
        QTest::newRow("repetition differs") << "segredo"
                                            << "nova"
                                            << "novo"
                                            << "A Nova Senha não confere com Repetir Nova Senha!"
                                            << "edtNovaSenha";
        // An empty new password is refused with the focus on the new-password box.
        QTest::newRow("empty new password")
            << "segredo"
            << ""
            << ""
            << "A Nova Senha não pode ficar em branco: sem senha não é possível entrar no "
               "sistema."
            << "edtNovaSenha";
    }

    void passwordChangeWindow() {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, repeat);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // The login window is dropped first; the change window is built alone over the store for
        // account ID 1, MARIA.
        m_window.reset(); // the change is made later, by the logged-in user
        PasswordChangeWindow w(*f.users, 1);
        QCOMPARE(w.objectName(), QStringLiteral("TFAlteraSenha"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Alteração de Senha"));
        QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(child<QPushButton>(w, "btnOK")->text(), QStringLiteral("&OK"));
        QCOMPARE(child<QPushButton>(w, "btnCancelar")->text(), QStringLiteral("&Cancelar"));
        w.show();
        // The window is made active so that the focus check on the current-password box holds.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* currentBox = child<QLineEdit>(w, "edtSenhaAtual");
        QVERIFY(currentBox->hasFocus());
        QTest::keyClicks(currentBox, current);
        QTest::keyClicks(child<QLineEdit>(w, "edtNovaSenha"), next);
        QTest::keyClicks(child<QLineEdit>(w, "edtRepetirSenha"), repeat);
        QTest::mouseClick(child<QPushButton>(w, "btnOK"), Qt::LeftButton);

        // Exactly one message is given either way.
        QCOMPARE(f.prompt.texts(), QStringList{message});
        const Record& r = f.prompt.records().constFirst();
        const bool changed = focus.isEmpty();
        // Success shows an information message under its own caption; every refusal shows an error
        // under "Erro".
        QCOMPARE(r.caption, changed ? QStringLiteral("Confiração") : QStringLiteral("Erro"));
        QCOMPARE(r.icon, changed ? ui::Icon::Information : ui::Icon::Error);
        QCOMPARE(w.isVisible(), !changed);
        // Logging in with "nova" succeeds only when the change went through; otherwise the old
        // password is still in force.
        QCOMPARE(f.users->logIn(QStringLiteral("MARIA"), QStringLiteral("nova")).outcome,
                 changed ? session::LoginOutcome::LoggedIn
                         : session::LoginOutcome::WrongNameOrPassword);
        if (!changed) {
            // After a refusal the window stays up with the focus on the box named in the row, and
            // "Cancelar" then closes it.
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
            QTest::mouseClick(child<QPushButton>(w, "btnCancelar"), Qt::LeftButton);
            QVERIFY(!w.isVisible());
        }
        // Leaving forgets what was typed.
        for (QLineEdit* box : w.findChildren<QLineEdit*>())
            QCOMPARE(box->text(), QString());
    }
};

// Runs every private slot as a test, calling init() before each and cleanup() after.
QTEST_MAIN(TestLoginWindow)
#include "test_login_window.moc"
