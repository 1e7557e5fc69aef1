// The plain rules behind the main window: key states, status texts, the
// settings it holds, the sale panel's choice and starting other programs.
#include "base/app_paths.h"
#include "base/clock.h"
#include "data/profile_file.h"
#include "shell/key_state.h"
#include "shell/main_settings.h"
#include "shell/program_launcher.h"
#include "shell/sale_choice.h"
#include "shell/status_texts.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace velkora;
using namespace velkora::shell;
using velkora::testing::writeFile;

namespace {

// One key event as the tracker receives it: key code, modifiers and the text it typed.
struct KeyPress {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

// Owner read, write and execute. The locate test shows a file without execute permission beside
// the program is passed over.
const QFile::Permissions kExecutable =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser;

// 0 = off, 1 = on, -1 = unknown
int asInt(std::optional<bool> state) {
    // Maps the tracker's state onto the table's ints, so an unknown state compares as -1.
    return state ? int(*state) : -1;
}

} // namespace

// Needed for QList<KeyPress> to serve as a QTest data column.
Q_DECLARE_METATYPE(QList<KeyPress>)

class TestShellRules : public QObject {
    Q_OBJECT

private slots:
    // Cases move the program folder and may fix the clock; both are undone after every case.
    void cleanup() {
        AppPaths::resetProgramDir();
        Clock::reset();
    }

    void keyStates_data();
    void keyStates();
    void statusTexts();
    void settingsDefaults();
    void settingsFromFile();
    void saleChoice();
    void locateProgram();
    void startProgram();

private:
    // Shared by all cases; each one uses its own subfolder.
    QTemporaryDir m_dir;
};

// The tracker infers lock states only from evidence. A capital without Shift, or a small letter
// with it, means Caps Lock is on. A keypad digit means Num Lock is on and keypad Home means it is
// off. A toggle key flips a state only once it is known.
void TestShellRules::keyStates_data() {
    QTest::addColumn<QList<KeyPress>>("presses");
    QTest::addColumn<int>("caps");
    QTest::addColumn<int>("num");

    const KeyPress upperA{Qt::Key_A, Qt::NoModifier, QStringLiteral("A")};
    const KeyPress lowerA{Qt::Key_A, Qt::NoModifier, QStringLiteral("a")};
    const KeyPress capsKey{Qt::Key_CapsLock, Qt::NoModifier, QString()};
    const KeyPress numKey{Qt::Key_NumLock, Qt::NoModifier, QString()};
    const KeyPress pad7{Qt::Key_7, Qt::KeypadModifier, QStringLiteral("7")};
    const KeyPress padHome{Qt::Key_Home, Qt::KeypadModifier, QString()};
    QTest::newRow("nothing seen") << QList<KeyPress>{} << -1 << -1;
    QTest::newRow("toggle before anything is known")
        << QList<KeyPress>{capsKey, numKey} << -1 << -1;
    QTest::newRow("capital without Shift") << QList<KeyPress>{upperA} << 1 << -1;
    QTest::newRow("small letter without Shift") << QList<KeyPress>{lowerA} << 0 << -1;
    QTest::newRow("capital with Shift")
        << QList<KeyPress>{{Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A")}} << 0 << -1;
    QTest::newRow("small letter with Shift")
        << QList<KeyPress>{{Qt::Key_A, Qt::ShiftModifier, QStringLiteral("a")}} << 1 << -1;
    QTest::newRow("accented capital")
        << QList<KeyPress>{{0, Qt::NoModifier, QStringLiteral("Ç")}} << 1 << -1;
    QTest::newRow("Ctrl+letter tells nothing")
        << QList<KeyPress>{{Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01")}} << -1 << -1;
    QTest::newRow("digit tells nothing")
        << QList<KeyPress>{{Qt::Key_1, Qt::NoModifier, QStringLiteral("1")}} << -1 << -1;
    // Known on from "A", then flipped once, so off: 0.
    QTest::newRow("Caps Lock flips a known state") << QList<KeyPress>{upperA, capsKey} << 0 << -1;
    // Off from "a", flipped twice, so off again.
    QTest::newRow("Caps Lock twice") << QList<KeyPress>{lowerA, capsKey, capsKey} << 0 << -1;
    QTest::newRow("keypad digit") << QList<KeyPress>{pad7} << -1 << 1;
    QTest::newRow("keypad Home") << QList<KeyPress>{padHome} << -1 << 0;
    QTest::newRow("Home off the keypad tells nothing")
        << QList<KeyPress>{{Qt::Key_Home, Qt::NoModifier, QString()}} << -1 << -1;
    QTest::newRow("Num Lock flips a known state") << QList<KeyPress>{pad7, numKey} << -1 << 0;
    // Each state comes from its own evidence: Num Lock from the keypad 7 and Caps Lock from the
    // small "a".
    QTest::newRow("keypad digit is not a letter") << QList<KeyPress>{pad7, lowerA} << 0 << 1;
}

// Presses are fed in table order, since a toggle only acts on a state already learned.
void TestShellRules::keyStates() {
    QFETCH(QList<KeyPress>, presses);
    QFETCH(int, caps);
    QFETCH(int, num);
    KeyStateTracker tracker;
    for (const KeyPress& p : presses)
        tracker.observe(p.key, p.modifiers, p.text);
    QCOMPARE(asInt(tracker.capsLock()), caps);
    QCOMPARE(asInt(tracker.numLock()), num);
}

// The clock drops seconds and zero-pads the hour. The day is zero-padded and the month is written
// out in Portuguese. The version hint uses only the date of its QDateTime.
void TestShellRules::statusTexts() {
    QCOMPARE(clockText(QTime(9, 5, 59)), QStringLiteral("09:05"));
    QCOMPARE(clockText(QTime(23, 0)), QStringLiteral("23:00"));
    QCOMPARE(todayText(QDate(2026, 12, 17)), QStringLiteral("Data Atual: 17 de dezembro de 2026"));
    QCOMPARE(todayText(QDate(2024, 3, 1)), QStringLiteral("Data Atual: 01 de março de 2024"));
    QCOMPARE(versionHintText(QDateTime(QDate(2026, 1, 5), QTime(23, 59))),
             QStringLiteral("Versão 05/01/2026"));
    QCOMPARE(dateText(QDate(2026, 2, 3)), QStringLiteral("03/02/2026"));
}

// The file's folder does not exist, so every field takes its default; the date default is the
// clock's date, fixed to 17/12/2026.
void TestShellRules::settingsDefaults() {
    Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    const MainSettings s =
        MainSettings::load(data::ProfileFile(m_dir.filePath(QStringLiteral("none/CONFIG.INI"))));
    QCOMPARE(s.EmpresaNome, QStringLiteral("WWW.VELKORA.COM.BR"));
    QCOMPARE(s.EmpresaEndereco, QStringLiteral("Não Informado"));
    QCOMPARE(s.EmpresaBairro, QStringLiteral("Não Informado"));
    QCOMPARE(s.EmpresaCidade, QStringLiteral("Não Informado"));
    QCOMPARE(s.EmpresaTelefone, QStringLiteral("(00)0000-0000"));
    QCOMPARE(s.PortaBalcao, QStringLiteral("LPT1"));
    QCOMPARE(s.PortaCozinha, QStringLiteral("LPT2"));
    QCOMPARE(s.imagem, QStringLiteral("LOGO.PNG"));
    QCOMPARE(s.dataMovimento, QStringLiteral("17/12/2026"));
}

// The lower-case [empresa] header still supplies its keys, NOME comes back trimmed, and the
// impossible date 31/02 is passed through as text.
void TestShellRules::settingsFromFile() {
    const QString path = m_dir.filePath(QStringLiteral("set/CONFIG.INI"));
    writeFile(path, "[empresa]\nNOME= Pizzaria Bella \nENDERECO=Rua das Flores, 10\n"
                    "BAIRRO=Centro\nCIDADE=Recife\nTELEFONE=(81)3333-4444\nIMAGEM=fotos/a.png\n"
                    "[IMPRESSORAS]\nBALCAO=/dev/usb/lp0\nCOZINHA=cozinha\n"
                    "[MOVIMENTO]\nDATA=31/02/2026\n");
    const MainSettings s = MainSettings::load(data::ProfileFile(path));
    QCOMPARE(s.EmpresaNome, QStringLiteral("Pizzaria Bella"));
    QCOMPARE(s.EmpresaEndereco, QStringLiteral("Rua das Flores, 10"));
    QCOMPARE(s.EmpresaBairro, QStringLiteral("Centro"));
    QCOMPARE(s.EmpresaCidade, QStringLiteral("Recife"));
    QCOMPARE(s.EmpresaTelefone, QStringLiteral("(81)3333-4444"));
    QCOMPARE(s.PortaBalcao, QStringLiteral("/dev/usb/lp0"));
    QCOMPARE(s.PortaCozinha, QStringLiteral("cozinha"));
    QCOMPARE(s.imagem, QStringLiteral("fotos/a.png"));
    QCOMPARE(s.dataMovimento, QStringLiteral("31/02/2026")); // kept as it stands
}

void TestShellRules::saleChoice() {
    QCOMPARE(saleWindowFor(true), SaleWindow::Delivery);
    QCOMPARE(saleWindowFor(false), SaleWindow::CounterComanda);
    QCOMPARE(kCounterComandaStatus, QStringLiteral("A"));
}

// PATH is replaced by one folder so the search is fully controlled. Nothing is found at first,
// then the PATH copy is found. A non-executable copy beside the program is skipped, and an
// executable one there wins. A name with ".exe" is not found, since no such file exists.
void TestShellRules::locateProgram() {
    const QString program = m_dir.filePath(QStringLiteral("locate/prog"));
    const QString onPath = m_dir.filePath(QStringLiteral("locate/path"));
    QDir().mkpath(program);
    QDir().mkpath(onPath);
    AppPaths::setProgramDir(program);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(onPath));

    QCOMPARE(ProcessLauncher::locate(kBackupProgram), QString());
    writeFile(onPath + QStringLiteral("/Back-Up"), "#!/bin/sh\n", kExecutable);
    QCOMPARE(ProcessLauncher::locate(kBackupProgram), onPath + QStringLiteral("/Back-Up"));
    // Beside the program wins over the search path, but only if it can run.
    writeFile(program + QStringLiteral("/Back-Up"), "#!/bin/sh\n");
    QCOMPARE(ProcessLauncher::locate(kBackupProgram), onPath + QStringLiteral("/Back-Up"));
    writeFile(program + QStringLiteral("/Back-Up"), "#!/bin/sh\n", kExecutable);
    QCOMPARE(ProcessLauncher::locate(kBackupProgram), program + QStringLiteral("/Back-Up"));
    QCOMPARE(ProcessLauncher::locate(QStringLiteral("Back-Up.exe")), QString());

    qputenv("PATH", oldPath);
}

// The script writes its argument count and working folder, then renames the temporary file, so the
// marker only appears once complete. The current folder is moved elsewhere, so "0 " plus the
// program folder proves the launcher passes no arguments and runs the script from the program
// folder.
void TestShellRules::startProgram() {
    const QString program = m_dir.filePath(QStringLiteral("start"));
    const QString workDir = m_dir.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(workDir);
    AppPaths::setProgramDir(program);
    const QString marker = program + QStringLiteral("/ran.txt");
    // Records its arguments count and working folder, then exits.
    writeFile(program + QStringLiteral("/Atualizar"),
              "#!/bin/sh\necho \"$# $(pwd)\" > ran.tmp && mv ran.tmp ran.txt\n", kExecutable);
    const QString oldDir = QDir::currentPath();
    QDir::setCurrent(workDir);

    ProcessLauncher launcher;
    QVERIFY(launcher.start(kUpdaterProgram));
    // The script runs on its own, so the marker is polled until it shows up or the wait times out.
    QTRY_VERIFY(QFile::exists(marker));
    QFile f(marker);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Compared with the canonical path so that symbolic links in the temporary folder's path
    // cannot cause a mismatch with what pwd prints.
    QCOMPARE(QString::fromLocal8Bit(f.readAll()).trimmed(),
             QStringLiteral("0 ") + QDir(program).canonicalPath());
    // A name with no file behind it must make start return false.
    QVERIFY(!launcher.start(QStringLiteral("NaoExiste")));
    QDir::setCurrent(oldDir);
}

QTEST_GUILESS_MAIN(TestShellRules)
#include "test_shell_rules.moc"
