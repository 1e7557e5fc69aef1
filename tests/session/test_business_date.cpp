/*
 * Tests the business-date rule (which texts pass as a date, and what is read when none is stored)
 * and the window that asks for that date with a login over it. Every test runs on a fresh
 * SessionFixture, whose clock is fixed at 17/12/2026, and on the settings file from
 * ProfileFile::config(). The window gets a login callback that counts its calls in m_logins and
 * returns m_loginAnswer. The callback lets the tests check when the login runs and what a refused
 * login does. The window is driven through its named controls: "mskData" for the date,
 * "btnConfirma" and "btnCancela" for the buttons.
 */
#include "data/profile_file.h"
#include "session/business_date.h"
#include "session/business_date_window.h"
#include "session_drivers.h"
#include "session_fixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using namespace velkora;
using session::BusinessDate;
using session::BusinessDateWindow;

// The business date: its rule, and its window with the login over it.
class TestBusinessDate : public QObject {
    Q_OBJECT

    SessionFixture f;
    // Optional so it can be made only after f.setUp() has pointed the program folder at the
    // temporary one, and dropped in cleanup() before that folder goes.
    std::optional<data::ProfileFile> m_ini;
    // How many times the window has called its login callback; tests expect 0 before the window is
    // shown and 1 after each showing.
    int m_logins = 0;
    // What the login callback answers; false stands for a cancelled login, which
    // cancelledLoginEndsTheProgram expects to end the program.
    bool m_loginAnswer = true;

    // Each call builds a new window over the same settings file and the counting callback, so
    // tests that make it after changing the file see those changes.
    std::unique_ptr<BusinessDateWindow> makeWindow() {
        return std::make_unique<BusinessDateWindow>(*m_ini, [this] {
            ++m_logins;
            return m_loginAnswer;
        });
    }

    // A 20x10 picture; layout checks the pixmap against this size, telling it apart from the
    // fixture's own 8x8 logo.
    void writePicture(const QString& name) {
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        QVERIFY(image.save(f.path(name), "PNG"));
    }

    // Shows the window and lets its login run.
    void showAndLogIn(BusinessDateWindow& w) {
        w.show();
        // The login runs at some point after show() returns, so the count is polled until it
        // reaches 1 rather than compared at once.
        QTRY_COMPARE(m_logins, 1);
    }

    // The box is emptied and the cursor put at its start so the digits fill it from the day on;
    // eight digits such as 16122026 come out as 16/12/2026.
    void typeDate(BusinessDateWindow& w, const QString& digits) {
        auto* box = child<QLineEdit>(w, "mskData");
        box->clear();
        box->setCursorPosition(0);
        QTest::keyClicks(box, digits);
    }

private slots:
    // The fixture must be set up first, because the settings file is found through the program
    // folder it sets.
    void init() {
        f.setUp();
        m_ini.emplace(data::ProfileFile::config());
        m_logins = 0;
        m_loginAnswer = true;
        // Overwrites the LOGO.PNG the fixture saved, so the window shows the 20x10 picture.
        writePicture(QStringLiteral("LOGO.PNG"));
    }
    void cleanup() {
        m_ini.reset();
        f.tearDown();
    }

    // Each row is a text and whether the rule accepts it: only an existing day written as
    // dd/mm/aaaa with every digit passes.
    void rule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("a real date") << "16/12/2026" << true;
        QTest::newRow("leap day") << "29/02/2028" << true;
        QTest::newRow("31st of February") << "31/02/2026" << false;
        // 2027 is a common year, so 29 February does not exist; 2028 above is a leap year.
        QTest::newRow("29th of February, common year") << "29/02/2027" << false;
        QTest::newRow("month 13") << "01/13/2026" << false;
        QTest::newRow("day zero") << "00/12/2026" << false;
        QTest::newRow("blank day digit") << "1/12/2026" << false;
        QTest::newRow("all blank") << "//" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("letters") << "ab/cd/efgh" << false;
        // The rule takes the text as it is: a leading blank makes it invalid, unlike read(), which
        // trims.
        QTest::newRow("with blanks around") << " 16/12/2026" << false;
    }

    void rule() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // problem() returns a message when the text is refused and nothing when it is valid, so an
        // empty optional means valid.
        QCOMPARE(!BusinessDate::problem(text).has_value(), valid);
    }

    // With no stored date, read() gives today from the fixed clock, 17/12/2026. A value written
    // under lower-case section and key names is still found, and the blanks around it are dropped.
    void readWithDefault() {
        QCOMPARE(BusinessDate::read(*m_ini), QStringLiteral("17/12/2026"));
        m_ini->writeString(QStringLiteral("movimento"), QStringLiteral("data"),
                           QStringLiteral("  02/01/2026 "));
        QCOMPARE(BusinessDate::read(*m_ini), QStringLiteral("02/01/2026"));
    }

    // The window is only built, not shown, so everything checked here comes from its constructor.
    void layout() {
        auto w = makeWindow();
        QCOMPARE(w->objectName(), QStringLiteral("TfrmData"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Data do Movimento"));
        // Without a close button or system menu the window can be left only through its buttons
        // (see leftOnlyByItsButtons).
        QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(w->windowFlags() & Qt::WindowSystemMenuHint));
        QStringList boxes;
        for (QGroupBox* g : w->findChildren<QGroupBox*>())
            boxes.append(g->title());
        QCOMPARE(boxes, (QStringList{QStringLiteral("Hoje é Dia:"),
                                     QStringLiteral("Data do Movimento:")}));
        QCOMPARE(child<QLabel>(*w, "lblHoje")->text(), QStringLiteral("17/12/2026"));
        auto* date = child<QLineEdit>(*w, "mskData");
        QCOMPARE(date->text(), QStringLiteral("17/12/2026")); // no DATA key: today
        QCOMPARE(date->maxLength(), 10);
        QCOMPARE(child<QPushButton>(*w, "btnConfirma")->text(), QStringLiteral("Confirma"));
        QCOMPARE(child<QPushButton>(*w, "btnCancela")->text(), QStringLiteral("Cancela"));
        auto* picture = child<QLabel>(*w, "Image1");
        // The label keeps its fixed 412x81 size and scales the 20x10 picture into it.
        QCOMPARE(picture->size(), QSize(412, 81));
        QVERIFY(picture->hasScaledContents());
        QCOMPARE(picture->pixmap().size(), QSize(20, 10));
        // Building the window asks nothing and does not log in.
        QVERIFY(f.prompt.records().isEmpty());
        QCOMPARE(m_logins, 0); // the login comes when the window is shown
    }

    // Each row is the start of a settings file, the one message expected when the window is built,
    // and whether a picture ends up in "Image1".
    void picture_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("message"); // empty: no message
        QTest::addColumn<bool>("shown");
        // IMAGEM names a file that exists in the program folder, so it is loaded with no message.
        QTest::newRow("named picture") << QByteArray("[EMPRESA]\nIMAGEM=outra.png\n") << "" << true;
        QTest::newRow("named picture missing")
            << QByteArray("[EMPRESA]\nIMAGEM=FALTA.PNG\n")
            << "Não foi possível abrir a imagem \"FALTA.PNG\": arquivo não encontrado." << false;
        // An empty IMAGEM means no picture is wanted, so none is shown and nothing is said.
        QTest::newRow("no picture wanted") << QByteArray("[EMPRESA]\nIMAGEM=\n") << "" << false;
    }

    void picture() {
        QFETCH(QByteArray, settings);
        QFETCH(QString, message);
        QFETCH(bool, shown);
        // outra.png is always present, so only the setting decides whether a picture is loaded.
        writePicture(QStringLiteral("outra.png"));
        // DADOS is created before the settings file is written at m_ini->path().
        QDir().mkpath(f.path(QStringLiteral("DADOS")));
        QFile file(m_ini->path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Every row adds a stored date of 03/03/2026, which the date box must show however the
        // picture went.
        file.write(settings + "[MOVIMENTO]\nDATA=03/03/2026\n");
        file.close();
        auto w = makeWindow();
        // The message is already given while the window is only built, before it is shown.
        QCOMPARE(f.prompt.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(!child<QLabel>(*w, "Image1")->pixmap().isNull(), shown);
        // The dates are filled in either way.
        QCOMPARE(child<QLineEdit>(*w, "mskData")->text(), QStringLiteral("03/03/2026"));
    }

    // Confirming a valid date closes the window accepted, stores the date under [MOVIMENTO] DATA,
    // keeps the program going and says nothing.
    void confirmWritesTheDate() {
        auto w = makeWindow();
        showAndLogIn(*w);
        typeDate(*w, QStringLiteral("16122026"));
        QCOMPARE(child<QLineEdit>(*w, "mskData")->text(), QStringLiteral("16/12/2026"));
        QTest::mouseClick(child<QPushButton>(*w, "btnConfirma"), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(w->confirmedDate(), QStringLiteral("16/12/2026"));
        QVERIFY(!w->endsProgram());
        QCOMPARE(m_ini->readString(QStringLiteral("MOVIMENTO"), QStringLiteral("DATA")),
                 QStringLiteral("16/12/2026"));
        QCOMPARE(BusinessDate::read(*m_ini), QStringLiteral("16/12/2026"));
        QVERIFY(f.prompt.records().isEmpty());
        QCOMPARE(m_logins, 1);
    }

    // Each row is the digits typed and the one error message expected.
    void impossibleDateRefused_data() {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("message");
        const QString incomplete =
            QStringLiteral("Data do Movimento incompleta: informe dia, mês e ano com todos "
                           "os dígitos (dd/mm/aaaa).");
        QTest::newRow("31st of February") << "31022026"
                                          << "A data 31/02/2026 não existe: confira o dia e o mês.";
        QTest::newRow("month 13") << "01132026"
                                  << "A data 01/13/2026 não existe: confira o "
                                     "dia e o mês.";
        // With nothing typed the box holds no digits, which counts as incomplete rather than as an
        // impossible date.
        QTest::newRow("day and month blank") << "" << incomplete;
        QTest::newRow("one digit of the day") << "1" << incomplete;
    }

    void impossibleDateRefused() {
        QFETCH(QString, digits);
        QFETCH(QString, message);
        // A stored date lets the test show that a refused date leaves the file as it was.
        m_ini->writeString(QStringLiteral("MOVIMENTO"), QStringLiteral("DATA"),
                           QStringLiteral("15/12/2026"));
        auto w = makeWindow();
        showAndLogIn(*w);
        typeDate(*w, digits);
        QTest::mouseClick(child<QPushButton>(*w, "btnConfirma"), Qt::LeftButton);
        // A refused date keeps the window up for another try.
        QVERIFY(w->isVisible());
        QCOMPARE(f.prompt.texts(), QStringList{message});
        QCOMPARE(f.prompt.records().constFirst().caption, QStringLiteral("Data do Movimento"));
        QCOMPARE(f.prompt.records().constFirst().icon, ui::Icon::Error);
        QCOMPARE(m_ini->readString(QStringLiteral("MOVIMENTO"), QStringLiteral("DATA")),
                 QStringLiteral("15/12/2026"));

        // Mended, it goes through.
        typeDate(*w, QStringLiteral("28022026"));
        QTest::mouseClick(child<QPushButton>(*w, "btnConfirma"), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QCOMPARE(BusinessDate::read(*m_ini), QStringLiteral("28/02/2026"));
    }

    // A settings file that cannot be read or written: told, nothing lost,
    // the window stays for another try.
    void unwritableSettingsFile() {
        // A folder at the settings file's path makes the file impossible to read or write.
        QVERIFY(QDir().mkpath(m_ini->path())); // a folder where the file should be
        auto w = makeWindow();
        // With the file unreadable, the box falls back to today's date from the fixed clock.
        QCOMPARE(child<QLineEdit>(*w, "mskData")->text(), QStringLiteral("17/12/2026"));
        showAndLogIn(*w);
        typeDate(*w, QStringLiteral("16122026"));
        // Told when the window opens, and again when the date cannot be
        // stored.
        QCOMPARE(f.prompt.records().size(), 1);
        QTest::mouseClick(child<QPushButton>(*w, "btnConfirma"), Qt::LeftButton);
        QVERIFY(w->isVisible());
        QCOMPARE(f.prompt.records().size(), 2);
        for (const auto& r : f.prompt.records()) {
            QCOMPARE(r.icon, ui::Icon::Error);
            QVERIFY(r.text.contains(QLatin1String("CONFIG.INI")));
        }
        // Nothing counts as confirmed while the date could not be stored.
        QCOMPARE(w->confirmedDate(), QString());

        // Once the folder is gone the file can be written, so the same window accepts the date
        // still typed.
        QVERIFY(QDir(m_ini->path()).removeRecursively());
        QTest::mouseClick(child<QPushButton>(*w, "btnConfirma"), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QCOMPARE(BusinessDate::read(*m_ini), QStringLiteral("16/12/2026"));
    }

    // Enter moves from the date to "Confirma", and presses it there.
    void enterMovesOnToConfirm() {
        auto w = makeWindow();
        showAndLogIn(*w);
        // The window is made active and waited on so focus moves and key presses reach its
        // controls.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto* date = child<QLineEdit>(*w, "mskData");
        date->setFocus();
        typeDate(*w, QStringLiteral("15122026"));
        // The first Return in the date box only moves the focus; the window stays.
        QTest::keyClick(date, Qt::Key_Return);
        QVERIFY(w->isVisible());
        auto* confirm = child<QPushButton>(*w, "btnConfirma");
        QVERIFY(confirm->hasFocus());
        // Return on "Confirma" presses it, closing the window with the typed date.
        QTest::keyClick(confirm, Qt::Key_Return);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->confirmedDate(), QStringLiteral("15/12/2026"));
    }

    // Cancelling closes the window and asks the program to end, even with a date typed.
    void cancelEndsTheProgram() {
        auto w = makeWindow();
        showAndLogIn(*w);
        typeDate(*w, QStringLiteral("16122026"));
        QTest::mouseClick(child<QPushButton>(*w, "btnCancela"), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QVERIFY(w->endsProgram());
        QCOMPARE(w->confirmedDate(), QString());
        QVERIFY(!QFile::exists(m_ini->path())); // nothing written
        QVERIFY(f.prompt.records().isEmpty());  // nothing asked
    }

    void leftOnlyByItsButtons() {
        auto w = makeWindow();
        showAndLogIn(*w);
        // close() returns false: the window refuses a close request.
        QVERIFY(!w->close());
        // Escape in the date box does not close the window and does not end the program.
        QTest::keyClick(child<QLineEdit>(*w, "mskData"), Qt::Key_Escape);
        QVERIFY(w->isVisible());
        QVERIFY(!w->endsProgram());
    }

    // The login comes once for each showing of the window, not each time it becomes active.
    void loginOncePerOpening() {
        auto w = makeWindow();
        showAndLogIn(*w);
        // Becoming active again (after a message box) does not log in again.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // The activation is handled; run whatever it may have posted.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(m_logins, 1);
        // Confirming closes the window, so the next show() is a new opening and brings a second
        // login.
        QTest::mouseClick(child<QPushButton>(*w, "btnConfirma"), Qt::LeftButton);
        // Opened again: the login again.
        w->show();
        QTRY_COMPARE(m_logins, 2);
    }

    // A login callback answering false closes the window and asks the program to end, without
    // writing the settings file.
    void cancelledLoginEndsTheProgram() {
        m_loginAnswer = false;
        auto w = makeWindow();
        w->show();
        // The window hides only after the callback has run, so visibility is polled.
        QTRY_VERIFY(!w->isVisible());
        QVERIFY(w->endsProgram());
        QVERIFY(!QFile::exists(m_ini->path()));
    }
};

// Runs every private slot as a test, calling init() before each and cleanup() after.
QTEST_MAIN(TestBusinessDate)
#include "test_business_date.moc"
