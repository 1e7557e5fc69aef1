/*
 * Tests the main window against a fresh program folder per test function and data row, numbered
 * under one temporary folder and also made the working folder, with a default LOGO.PNG, a clock
 * fixed at 17/12/2026 09:05 and a scripted prompt that records messages and modal windows instead
 * of showing them. Each window is built with a RecordingLauncher, so programs it asks to start are
 * only listed. Settings files must be written before createWindow, since the window reads them as
 * it is created. logInAs sets the session's user and applies rights directly; the login window is
 * driven only where a test needs it. cleanup closes the main database, resets the clock and
 * program folder, and returns to the original working folder.
 */
#include "../session/session_drivers.h"
#include "recording_launcher.h"

#include "base/app_paths.h"
#include "base/clock.h"
#include "base/program_identity.h"
#include "base/version.h"
#include "data/database.h"
#include "data/profile_file.h"
#include "drawer/drawer_session.h"
#include "service/comanda_window.h"
#include "service/service_settings.h"
#include "session/session_flow.h"
#include "session/user_store.h"
#include "shell/drawer_launcher.h"
#include "shell/main_window.h"
#include "shell/picture_view.h"
#include "support/test_database.h"
#include "support/test_files.h"
#include "ui/scripted_prompt.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>
#include <optional>

using namespace velkora;
using velkora::shell::MainWindow;
using velkora::shell::SaleWindow;
using velkora::ui::Answer;
using velkora::ui::ScriptedPrompt;

namespace {

using Record = ScriptedPrompt::Record;
using velkora::testing::writeFile;

// Object names of the eight tool buttons, left to right. layoutAndCaptions checks captions and
// positions by this index, administratorVisibility uses the whole list as what an administrator
// sees, and shownButtons reports in this order, so its result can be compared to an ordered list.
const QStringList kToolBar = {QStringLiteral("SpeedButton1"), QStringLiteral("SpeedButton4"),
                              QStringLiteral("SpeedButton2"), QStringLiteral("SBfuncionario"),
                              QStringLiteral("SBprodutos"),   QStringLiteral("SBcaixa"),
                              QStringLiteral("SbtConfig"),    QStringLiteral("SpeedButton6")};

// Makes any missing parent folders, then saves a 40x20 dark blue PNG. A failed save fails the
// test, but QVERIFY returns only from this helper, so the caller carries on.
void writePicture(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QVERIFY(image.save(path, "PNG"));
}

// "Menu title" or "Menu title/Item text" for what a user can see.
QStringList visibleMenu(QMenuBar* bar) {
    // Lists only one level below each top menu. A hidden top menu hides its items too, and a
    // submenu gives its own title but not its items: for an administrator "Relatórios/Produtos"
    // appears, while "Cadastrados" and "Consumidos" under it do not.
    QStringList out;
    for (QAction* top : bar->actions()) {
        if (!top->isVisible())
            continue;
        out.append(top->text());
        if (QMenu* menu = top->menu())
            for (QAction* item : menu->actions())
                if (item->isVisible())
                    out.append(top->text() + QLatin1Char('/') + item->text());
    }
    return out;
}

// Uses isHidden rather than isVisible, so it reports what the rights allow even on a window that
// was never shown, as in administratorVisibility.
QStringList shownButtons(MainWindow& w) {
    QStringList out;
    for (const QString& name : kToolBar)
        if (!w.findChild<QToolButton*>(name)->isHidden())
            out.append(name);
    return out;
}

} // namespace

// One object runs every test function; the temporary folder, the prompt, the launcher and the
// counters live across all of them, and init and cleanup reset what each test relies on.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // The scoped prompt is installed once for the whole run, so every message box and modal window
    // from any window lands in m_prompt. The working folder is saved to be restored after each
    // test and at the end.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_scope.emplace(m_prompt);
        m_oldCwd = QDir::currentPath();
    }
    // The prompt scope ends before the working folder is restored, undoing initTestCase in reverse
    // order.
    void cleanupTestCase() {
        m_scope.reset();
        QDir::setCurrent(m_oldCwd);
    }
    // Qt Test runs these around every test function and every data row, so each row gets its own
    // program folder.
    void init();
    void cleanup();

    void defaultsWithoutSettingsFile();
    void settingsReadOnceAtCreation();
    void pictureFailure_data();
    void pictureFailure();
    void pictureFoundFromAnyWorkingFolder();
    void emptyPictureNameMeansNoPicture();
    void layoutAndCaptions();
    void menuStructure();
    void administratorVisibility_data();
    void administratorVisibility();
    void functionKeys_data();
    void functionKeys();
    void salePanel();
    void saleOkOpensTheComandaWindow();
    void saleOkOpensTheDeliveryWindow();
    void unreadableStoreWhenOpeningComandas();
    void cashAndListingsOpen_data();
    void cashAndListingsOpen();
    void drawerItemsFollowTheSetting_data();
    void drawerItemsFollowTheSetting();
    void openDrawerFromTheMenu();
    void ending_data();
    void ending();
    void aboutBox();
    void statusBar();
    void keyStatePanes();
    void sessionInTheMainWindow();
    void settingsOnlyForAdministrators_data();
    void settingsOnlyForAdministrators();
    void backupRightsFollowTheLogin_data();
    void backupRightsFollowTheLogin();

private:
    // Builds a window around the shared launcher. Settings and the picture are read here, so any
    // settings file must already exist.
    std::unique_ptr<MainWindow> createWindow();
    // Makes a user whose ADMIN field holds admin the session's user, as a
    // login would, and lets the window apply the rights (the login window
    // itself is driven in sessionInTheMainWindow).
    void logInAs(MainWindow& w, const QString& admin);

    // Root of every per-test program folder; removed with all of them when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    QString m_program;
    // The working folder before the tests, restored by cleanup so the temporary folders are not
    // left in use.
    QString m_oldCwd;
    // Records captions, texts, icons and buttons of what the windows show, answers questions from
    // a queue and hands modal dialogs to handlers set with onModal.
    ScriptedPrompt m_prompt;
    std::optional<ui::ScopedPrompt> m_scope;
    // Shared by every window. init clears its list of started programs but not their arguments, so
    // backupRightsFollowTheLogin clears those itself.
    RecordingLauncher m_launcher;
    // Raised by init: the first test gets folder "1", the next "2", and so on.
    int m_case = 0;
    // Never reset, so each logInAs in the run gets a new id and login: the first is USUARIO1, the
    // second USUARIO2.
    int m_users = 0;
};

void TestMainWindow::init() {
    // A fresh program folder per test, also the working folder (LOGO.PNG).
    m_program = m_dir.filePath(QString::number(++m_case));
    // Must come before setProgramDir and setCurrent, which expect the folder to exist.
    QVERIFY(QDir().mkpath(m_program));
    AppPaths::setProgramDir(m_program);
    QDir::setCurrent(m_program);
    // Every test starts with the default picture present; pictureFailure removes it to see the
    // missing-picture message.
    writePicture(m_program + QStringLiteral("/LOGO.PNG"));
    // Fixed so the date label reads "17/12/2026" and the status bar clock "09:05" on any day the
    // tests run.
    Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(9, 5)));
    // Drops records, queued answers and handlers from the previous test so counts start at zero.
    m_prompt.clear();
    m_launcher.started.clear();
}

void TestMainWindow::cleanup() {
    // Tests that open the main database close it themselves; this covers those that return early
    // on a failed check.
    data::Database::closeMain();
    // Undoes setFixed from init and any later change such as the one in statusBar.
    Clock::reset();
    AppPaths::resetProgramDir();
    QDir::setCurrent(m_oldCwd);
}

std::unique_ptr<MainWindow> TestMainWindow::createWindow() {
    return std::make_unique<MainWindow>(m_launcher);
}

// User id and login come from m_users, status "S" and ADMIN as given, so access "S " keeps its
// blank. The rights are applied by the explicit call after setUser, not by a login window.
void TestMainWindow::logInAs(MainWindow& w, const QString& admin) {
    session::UserAccount user;
    user.id = ++m_users;
    user.login = QStringLiteral("USUARIO%1").arg(user.id);
    user.status = QStringLiteral("S");
    user.admin = admin;
    w.session().setUser(user);
    w.applyAccessRights();
}

void TestMainWindow::defaultsWithoutSettingsFile() {
    // Checked first, so the defaults below are known to come from no file at all.
    QVERIFY(!QFile::exists(AppPaths::configIniPath()));
    auto w = createWindow();
    const shell::MainSettings& s = w->settings();
    QCOMPARE(s.EmpresaNome, QStringLiteral("WWW.VELKORA.COM.BR"));
    QCOMPARE(s.EmpresaEndereco, QStringLiteral("Não Informado"));
    QCOMPARE(s.EmpresaTelefone, QStringLiteral("(00)0000-0000"));
    QCOMPARE(s.PortaBalcao, QStringLiteral("LPT1"));
    QCOMPARE(s.PortaCozinha, QStringLiteral("LPT2"));
    // With no [MOVIMENTO] DATA, the date label shows the fixed clock's date.
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Label52"))->text(),
             QStringLiteral("17/12/2026"));
    // The picture is LOGO.PNG, written by init, since no IMAGEM names another.
    QVERIFY(!w->findChild<shell::PictureView*>(QStringLiteral("Image1"))->image().isNull());
    QVERIFY(m_prompt.records().isEmpty());
    // Reading the settings must not write a default file as a side effect.
    QVERIFY(!QFile::exists(AppPaths::configIniPath())); // reading creates nothing
}

void TestMainWindow::settingsReadOnceAtCreation() {
    writePicture(m_program + QStringLiteral("/fotos/loja.png"));
    // NOME has blanks round it, CIDADE is missing, and DATA is not a date: "31/02" does not exist
    // and "20x6" is not a year.
    writeFile(AppPaths::configIniPath(),
              "[EMPRESA]\nNOME=  Pizzaria Bella  \nIMAGEM=fotos/loja.png\n"
              "[IMPRESSORAS]\nCOZINHA=/dev/usb/lp1\n[MOVIMENTO]\nDATA= 31/02/20x6 \n");
    auto w = createWindow();
    // Blanks round NOME are dropped.
    QCOMPARE(w->settings().EmpresaNome, QStringLiteral("Pizzaria Bella"));
    // A key missing from the file takes the same default as with no file.
    QCOMPARE(w->settings().EmpresaCidade, QStringLiteral("Não Informado"));
    QCOMPARE(w->settings().PortaCozinha, QStringLiteral("/dev/usb/lp1"));
    // An unparsable business date is shown as it stands.
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Label52"))->text(),
             QStringLiteral("31/02/20x6"));
    QCOMPARE(w->findChild<shell::PictureView*>(QStringLiteral("Image1"))->image().size(),
             QSize(40, 20));
    QVERIFY(m_prompt.records().isEmpty());

    // Rewritten after creation: the window keeps the value it read when it was built.
    writeFile(AppPaths::configIniPath(), "[EMPRESA]\nNOME=Outra\n");
    QCOMPARE(w->settings().EmpresaNome, QStringLiteral("Pizzaria Bella"));
}

void TestMainWindow::pictureFailure_data() {
    // The settings to write; a null array means no settings file.
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QByteArray>("pictureFile"); // written as FOTO.PNG when not null
    // The exact message text, quotes and final full stop included.
    QTest::addColumn<QString>("expected");

    // No file and no LOGO.PNG: the message names the default picture.
    QTest::newRow("default picture missing")
        << QByteArray() << QByteArray()
        << QStringLiteral("Não foi possível abrir a imagem \"LOGO.PNG\": arquivo não encontrado.");
    QTest::newRow("named picture missing")
        << QByteArray("[EMPRESA]\nIMAGEM=FALTA.PNG\n") << QByteArray()
        << QStringLiteral("Não foi possível abrir a imagem \"FALTA.PNG\": arquivo não encontrado.");
    // A file exists under the name but holds text, which gives a different message listing the
    // accepted formats.
    QTest::newRow("not a picture")
        << QByteArray("[EMPRESA]\nIMAGEM=FOTO.PNG\n") << QByteArray("isto não é uma imagem")
        << QStringLiteral("Não foi possível abrir a imagem \"FOTO.PNG\": o arquivo não é uma "
                          "imagem válida (GIF, PNG, JPEG, BMP ou ICO).");
}

void TestMainWindow::pictureFailure() {
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, pictureFile);
    QFETCH(QString, expected);
    // Removed so that only the row's own picture, if any, can be found.
    QFile::remove(m_program + QStringLiteral("/LOGO.PNG"));
    // isNull, not isEmpty: a null array means "write nothing".
    if (!settings.isNull())
        writeFile(AppPaths::configIniPath(), settings);
    if (!pictureFile.isNull())
        writeFile(m_program + QStringLiteral("/FOTO.PNG"), pictureFile);

    auto w = createWindow();
    // Exactly one message per failed picture, with caption "Velkora" and an error icon.
    QCOMPARE(m_prompt.records().size(), 1);
    const Record& r = m_prompt.records().constFirst();
    QCOMPARE(r.caption, QStringLiteral("Velkora"));
    QCOMPARE(r.text, expected);
    QCOMPARE(r.icon, ui::Icon::Error);
    // The window goes on without the picture.
    QVERIFY(w->findChild<shell::PictureView*>(QStringLiteral("Image1"))->image().isNull());
    // The date label and the version hint are still filled in, so a bad picture stops nothing
    // after it.
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Label52"))->text(),
             QStringLiteral("17/12/2026"));
    QVERIFY(w->findChild<QLabel*>(QStringLiteral("stHint"))
                ->text()
                .startsWith(QStringLiteral("Versão ")));
}

// Started from a menu or a terminal elsewhere, the window still finds the
// picture beside the program.
void TestMainWindow::pictureFoundFromAnyWorkingFolder() {
    // A folder outside the program folder; the program folder stays m_program.
    const QString elsewhere = m_dir.filePath(QStringLiteral("outra-pasta"));
    QVERIFY(QDir().mkpath(elsewhere));
    QDir::setCurrent(elsewhere);
    auto w = createWindow();
    // No message and a loaded image show the picture was looked up beside the program, not in the
    // working folder.
    QVERIFY(m_prompt.records().isEmpty());
    QVERIFY(!w->findChild<shell::PictureView*>(QStringLiteral("Image1"))->image().isNull());
}

void TestMainWindow::emptyPictureNameMeansNoPicture() {
    // IMAGEM present but empty, unlike a missing key, which falls back to LOGO.PNG.
    writeFile(AppPaths::configIniPath(), "[EMPRESA]\nIMAGEM=\n");
    auto w = createWindow();
    QVERIFY(w->findChild<shell::PictureView*>(QStringLiteral("Image1"))->image().isNull());
    // An empty name means no picture and no message, although LOGO.PNG exists.
    QVERIFY(m_prompt.records().isEmpty());
}

void TestMainWindow::layoutAndCaptions() {
    auto w = createWindow();
    QCOMPARE(w->objectName(), QStringLiteral("TfrmPrincipal"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Velkora 1.0"));
    // The main window can be minimized but not maximized.
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);

    auto* bar = w->findChild<QWidget*>(QStringLiteral("PANINICIO"));
    // The tool bar panel's height and its dark blue background.
    QCOMPARE(bar->height(), 169);
    QCOMPARE(bar->palette().color(QPalette::Window), QColor(0x00, 0x2E, 0x5B));
    // Captions parallel to kToolBar by index, ampersands marking the shortcut letters.
    const QStringList captions = {QStringLiteral("&Clientes (F2)"), QStringLiteral("&Vendas (F3)"),
                                  QStringLiteral("&Entregas (F4)"), QStringLiteral("F&uncionários"),
                                  QStringLiteral("&Produtos"),      QStringLiteral("C&aixa Diário"),
                                  QStringLiteral("C&onfiguções"),   QStringLiteral("&Sair")};
    // Logged in as administrator so none of the buttons are hidden; then shown so the buttons have
    // real positions to compare.
    logInAs(*w, QStringLiteral("S"));
    w->show();
    int lastX = -1;
    for (int i = 0; i < kToolBar.size(); ++i) {
        auto* b = w->findChild<QToolButton*>(kToolBar.at(i));
        QVERIFY2(b, qPrintable(kToolBar.at(i)));
        QCOMPARE(b->parentWidget(), bar);
        QCOMPARE(b->text(), captions.at(i));
        QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(b->font().bold());
        // Each button lies further right than the one before it.
        QVERIFY(b->x() > lastX); // left to right in this order
        lastX = b->x();
        // Only the last button, SpeedButton6 ("&Sair"), has red text; all others blue.
        const QColor expected = i == kToolBar.size() - 1 ? QColor(Qt::red) : QColor(Qt::blue);
        QCOMPARE(b->palette().color(QPalette::Active, QPalette::ButtonText), expected);
    }
    // Buttons whose windows come later are disabled.
    QStringList enabled;
    for (const QString& name : kToolBar)
        if (w->findChild<QToolButton*>(name)->isEnabled())
            enabled.append(name);
    QCOMPARE(enabled, (QStringList{QStringLiteral("SpeedButton1"), QStringLiteral("SpeedButton4"),
                                   QStringLiteral("SpeedButton2"), QStringLiteral("SBfuncionario"),
                                   QStringLiteral("SBprodutos"), QStringLiteral("SBcaixa"),
                                   QStringLiteral("SbtConfig"), QStringLiteral("SpeedButton6")}));

    auto* panel4 = w->findChild<QWidget*>(QStringLiteral("Panel4"));
    QCOMPARE(panel4->palette().color(QPalette::Window), QColor(Qt::white));
    QVERIFY(w->findChild<QLabel*>(QStringLiteral("lblDataCaixa"))->font().underline());
    // Panel5 is shown while the tables panel and the access label start hidden.
    QVERIFY(!w->findChild<QWidget*>(QStringLiteral("Panel5"))->isHidden());
    QVERIFY(w->findChild<QWidget*>(QStringLiteral("pnlMesas"))->isHidden());
    QVERIFY(w->findChild<QLabel*>(QStringLiteral("LabAcesso"))->isHidden());

    // The sale choice panel starts hidden, with a fixed 281x190 size.
    auto* sale = w->findChild<QWidget*>(QStringLiteral("pnlEntrega"));
    QVERIFY(sale->isHidden());
    QCOMPARE(sale->size(), QSize(281, 190));
    auto* rb1 = w->findChild<QRadioButton*>(QStringLiteral("RadioButton1"));
    auto* rb2 = w->findChild<QRadioButton*>(QStringLiteral("RadioButton2"));
    QCOMPARE(rb1->text(), QStringLiteral("Pedidos Entregas"));
    QCOMPARE(rb2->text(), QStringLiteral("Mesas/Balcão"));
    // The two options have different parents, so Qt's auto-exclusive grouping, which works per
    // parent, cannot be what keeps one checked; salePanel checks they still exclude each other.
    QVERIFY(rb1->parentWidget() != rb2->parentWidget());
    QVERIFY(!rb1->isChecked());
    // "Mesas/Balcão" is the option checked at first.
    QVERIFY(rb2->isChecked());
    QCOMPARE(w->findChild<QPushButton*>(QStringLiteral("Button1"))->text(), QStringLiteral("Ok"));
    QVERIFY(w->findChild<QPushButton*>(QStringLiteral("Button1"))->isEnabled());
    QCOMPARE(w->findChild<QPushButton*>(QStringLiteral("Button2"))->text(),
             QStringLiteral("Cancela"));
}

void TestMainWindow::menuStructure() {
    // USAR=SIM makes the drawer items exist, so the full Financeiro menu is listed.
    writeFile(AppPaths::configIniPath(), "[CAIXA]\nUSAR=SIM\n");
    auto w = createWindow();
    // As administrator every item is enabled; the list below fixes names, captions and order.
    logInAs(*w, QStringLiteral("S"));
    // "name=Caption" per item, in order; "+" marks the items that work now.
    const QStringList expected = {
        QStringLiteral("Arquivos1=Arquivos"),
        QStringLiteral("  Logoffde1=Logoff (F12):+"),
        QStringLiteral("  A2=Alterar Senha+"),
        QStringLiteral("  Sa9r1=Sair+"),
        QStringLiteral("Cadastros1=Cadastros"),
        QStringLiteral("  Clientes1=Clientes+"),
        QStringLiteral("  Fornecedores1=Fornecedores+"),
        QStringLiteral("  Entregadores1=Funcionários+"),
        QStringLiteral("  Grupos1=Grupos+"),
        QStringLiteral("  Produtos1=Produtos+"),
        QStringLiteral("Consultas1=Consultas"),
        QStringLiteral("  Entregas1=Entregas+"),
        QStringLiteral("  Produtos3=Produtos+"),
        QStringLiteral("F1=Ferramentas"),
        QStringLiteral("  B1=Backup+"),
        QStringLiteral("  A1=Checar Atualização+"),
        QStringLiteral("Configuraes1=Configurações"),
        QStringLiteral("  ConfiguraesGerais1=Configurações Gerais+"),
        QStringLiteral("  DatadoSistema1=Data do Sistema+"),
        QStringLiteral("  Usuarios1=Usuários+"),
        QStringLiteral("Financeiro1=Financeiro"),
        QStringLiteral("  CaixaDirio1=Caixa Diário+"),
        QStringLiteral("  AbrirCaixa1=Abrir Caixa+"),
        QStringLiteral("  Sangria1=Sangria+"),
        QStringLiteral("  Suprimento1=Suprimento+"),
        QStringLiteral("  FecharCaixa1=Fechar Caixa+"),
        QStringLiteral("  SegundaVia1=2ª Via do Fechamento+"),
        QStringLiteral("Relatrios1=Relatórios"),
        QStringLiteral("  Clientes2=Clientes+"),
        QStringLiteral("  Fornecedores2=Fornecedores+"),
        QStringLiteral("  Funcionrios1=Funcionários+"),
        QStringLiteral("  Grupos2=Grupos+"),
        QStringLiteral("  Produtos2=Produtos"),
        QStringLiteral("    abela1=Cadastrados+"),
        QStringLiteral("    Consumidos1=Consumidos+"),
        QStringLiteral("Ajuda1=Sobre Velkora+"),
    };
    QStringList actual;
    // A std::function rather than a plain lambda so the walk can call itself for each submenu.
    const std::function<void(const QList<QAction*>&, const QString&)> walk =
        [&](const QList<QAction*>& actions, const QString& indent) {
            for (QAction* a : actions) {
                QMenu* menu = a->menu();
                const QString name = menu ? menu->objectName() : a->objectName();
                // Only enabled actions that open no submenu count as working.
                const bool works = !menu && a->isEnabled();
                actual.append(indent + name + QLatin1Char('=') + a->text() +
                              (works ? QStringLiteral("+") : QString()));
                if (menu)
                    walk(menu->actions(), indent + QStringLiteral("  "));
            }
        };
    // Starts at the menu bar with no indent; each level down adds two spaces.
    walk(w->menuBar()->actions(), QString());
    QCOMPARE(actual, expected);
}

void TestMainWindow::administratorVisibility_data() {
    // ADMIN value given to logInAs, then the expected buttons and visible menu entries.
    QTest::addColumn<QString>("access");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("menu");

    // What anyone sees: Clientes, Vendas, Entregas and Sair.
    const QStringList userButtons = {QStringLiteral("SpeedButton1"), QStringLiteral("SpeedButton4"),
                                     QStringLiteral("SpeedButton2"),
                                     QStringLiteral("SpeedButton6")};
    // Without administrator rights only Arquivos, Consultas/Entregas and the about item remain.
    const QStringList userMenu = {QStringLiteral("Arquivos"),
                                  QStringLiteral("Arquivos/Logoff (F12):"),
                                  QStringLiteral("Arquivos/Alterar Senha"),
                                  QStringLiteral("Arquivos/Sair"),
                                  QStringLiteral("Consultas"),
                                  QStringLiteral("Consultas/Entregas"),
                                  QStringLiteral("Sobre Velkora")};
    const QStringList adminMenu = {QStringLiteral("Arquivos"),
                                   QStringLiteral("Arquivos/Logoff (F12):"),
                                   QStringLiteral("Arquivos/Alterar Senha"),
                                   QStringLiteral("Arquivos/Sair"),
                                   QStringLiteral("Cadastros"),
                                   QStringLiteral("Cadastros/Clientes"),
                                   QStringLiteral("Cadastros/Fornecedores"),
                                   QStringLiteral("Cadastros/Funcionários"),
                                   QStringLiteral("Cadastros/Grupos"),
                                   QStringLiteral("Cadastros/Produtos"),
                                   QStringLiteral("Consultas"),
                                   QStringLiteral("Consultas/Entregas"),
                                   QStringLiteral("Consultas/Produtos"),
                                   QStringLiteral("Ferramentas"),
                                   QStringLiteral("Ferramentas/Backup"),
                                   QStringLiteral("Ferramentas/Checar Atualização"),
                                   QStringLiteral("Configurações"),
                                   QStringLiteral("Configurações/Configurações Gerais"),
                                   QStringLiteral("Configurações/Data do Sistema"),
                                   QStringLiteral("Configurações/Usuários"),
                                   QStringLiteral("Financeiro"),
                                   QStringLiteral("Financeiro/Caixa Diário"),
                                   QStringLiteral("Financeiro/Abrir Caixa"),
                                   QStringLiteral("Financeiro/Sangria"),
                                   QStringLiteral("Financeiro/Suprimento"),
                                   QStringLiteral("Financeiro/Fechar Caixa"),
                                   QStringLiteral("Financeiro/2ª Via do Fechamento"),
                                   QStringLiteral("Relatórios"),
                                   QStringLiteral("Relatórios/Clientes"),
                                   QStringLiteral("Relatórios/Fornecedores"),
                                   QStringLiteral("Relatórios/Funcionários"),
                                   QStringLiteral("Relatórios/Grupos"),
                                   QStringLiteral("Relatórios/Produtos"),
                                   QStringLiteral("Sobre Velkora")};
    // Only exactly "S" grants administrator rights; "s", "" and "S " fall back to the ordinary
    // view.
    QTest::newRow("administrator") << "S" << kToolBar << adminMenu;
    QTest::newRow("ordinary user") << "N" << userButtons << userMenu;
    QTest::newRow("lower-case s is not an administrator") << "s" << userButtons << userMenu;
    QTest::newRow("empty") << "" << userButtons << userMenu;
    QTest::newRow("S with a blank") << "S " << userButtons << userMenu;
}

void TestMainWindow::administratorVisibility() {
    QFETCH(QString, access);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, menu);
    // Drawer items on, so the administrator's menu includes all Financeiro items.
    writeFile(AppPaths::configIniPath(), "[CAIXA]\nUSAR=SIM\n");
    auto w = createWindow();
    // Nobody logged in yet: the administrator's functions are hidden.
    QCOMPARE(shownButtons(*w).size(), 4);
    // After an administrator, the next user's rights replace them.
    logInAs(*w, QStringLiteral("S"));
    logInAs(*w, access);
    // The access level is kept as the user's field holds it, blank and case included.
    QCOMPARE(w->accessLevel(), access);
    QCOMPARE(shownButtons(*w), buttons);
    QCOMPARE(visibleMenu(w->menuBar()), menu);
}

// Key and the object name it must reach; F12 reaches a menu action, the others tool buttons.
void TestMainWindow::functionKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("target");
    QTest::newRow("F2 Clientes") << int(Qt::Key_F2) << "SpeedButton1";
    QTest::newRow("F3 Vendas") << int(Qt::Key_F3) << "SpeedButton4";
    QTest::newRow("F4 Entregas") << int(Qt::Key_F4) << "SpeedButton2";
    QTest::newRow("F12 Logoff") << int(Qt::Key_F12) << "Logoffde1";
}

void TestMainWindow::functionKeys() {
    QFETCH(int, key);
    QFETCH(QString, target);
    auto w = createWindow();
    // An ordinary user still has all four targets.
    logInAs(*w, QStringLiteral("N")); // the keys work for every user
    // A line edit inside the main window holds focus, so the key comes from a child control.
    auto* edit = new QLineEdit(w->findChild<QWidget*>(QStringLiteral("Panel4")));
    w->show();
    edit->show();
    edit->setFocus();

    QObject* object = w->findChild<QObject*>(target);
    QVERIFY(object);
    auto* button = qobject_cast<QAbstractButton*>(object);
    auto* action = qobject_cast<QAction*>(object);
    // Enables or disables the target, whichever type it is.
    const auto setAvailable = [&](bool on) {
        if (button)
            button->setEnabled(on);
        else
            action->setEnabled(on);
    };
    // Counts clicks on a button or triggers on an action, picked by the target's type.
    QSignalSpy spy(object, button ? SIGNAL(clicked(bool)) : SIGNAL(triggered(bool)));
    // Only the key's route is tested here: what the item does (the login
    // after a logoff) is the session's tests' subject.
    object->disconnect(w.get());

    setAvailable(true);
    // With the target enabled, one key gives one click or trigger, and the edit receives no text.
    QTest::keyClick(edit, Qt::Key(key));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(edit->text(), QString()); // the control never saw the key

    setAvailable(false); // a window not available: the key does nothing
    // With the target disabled the count stays at 1.
    QTest::keyClick(edit, Qt::Key(key));
    QCOMPARE(spy.count(), 1);

    // Keys typed in another window are not the main window's.
    setAvailable(true);
    // A separate top-level window with focus; its key must not reach the target.
    QWidget other;
    auto* otherEdit = new QLineEdit(&other);
    other.show();
    QTest::keyClick(otherEdit, Qt::Key(key));
    QCOMPARE(spy.count(), 1);
}

void TestMainWindow::salePanel() {
    auto w = createWindow();
    w->show();
    auto* panel = w->findChild<QWidget*>(QStringLiteral("pnlEntrega"));
    auto* rb1 = w->findChild<QRadioButton*>(QStringLiteral("RadioButton1"));
    auto* rb2 = w->findChild<QRadioButton*>(QStringLiteral("RadioButton2"));

    // F3 with nobody logged in shows the sale panel, defaulting to the counter comanda choice.
    QTest::keyClick(w.get(), Qt::Key_F3);
    QVERIFY(panel->isVisible());
    QCOMPARE(w->chosenSaleWindow(), SaleWindow::CounterComanda);

    // "Pedidos Entregas" selects the delivery window.
    QTest::mouseClick(rb1, Qt::LeftButton);
    QVERIFY(rb1->isChecked());
    QVERIFY(!rb2->isChecked());
    QCOMPARE(w->chosenSaleWindow(), SaleWindow::Delivery);
    QTest::mouseClick(rb1, Qt::LeftButton); // clicking the checked option keeps it
    QVERIFY(rb1->isChecked());
    // Choosing "Mesas/Balcão" again unchecks the other option and returns the choice.
    QTest::mouseClick(rb2, Qt::LeftButton);
    QVERIFY(rb2->isChecked());
    QVERIFY(!rb1->isChecked());
    QCOMPARE(w->chosenSaleWindow(), SaleWindow::CounterComanda);

    // "Cancela" hides the panel; the Vendas button shows it again, like F3.
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
    QVERIFY(!panel->isVisible());
    QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("SpeedButton4")), Qt::LeftButton);
    QVERIFY(panel->isVisible());
    // Showing and choosing raise no messages.
    QVERIFY(m_prompt.records().isEmpty());
}

void TestMainWindow::saleOkOpensTheComandaWindow() {
    QTemporaryDir data;
    // A new SQLite store in a temporary folder becomes the main database.
    data::Database::openMain(testing::sqliteConfig(data.filePath(QStringLiteral("velkora.db"))));
    auto w = createWindow();
    w->show();
    QTest::keyClick(w.get(), Qt::Key_F3);
    auto* ok = w->findChild<QPushButton*>(QStringLiteral("Button1"));
    // Clicked explicitly, though it is the default, so this test never depends on the starting
    // state.
    QTest::mouseClick(w->findChild<QRadioButton*>(QStringLiteral("RadioButton2")), Qt::LeftButton);
    QString status;
    // The handler takes the modal dialog instead of running it, reads the status new comandas get,
    // and closes it rejected.
    m_prompt.onModal([&](QDialog& dialog) {
        status = static_cast<service::ComandaWindow&>(dialog).newComandaStatus();
        return int(QDialog::Rejected);
    });
    // "Ok" opens the chosen window modally.
    QTest::mouseClick(ok, Qt::LeftButton);
    // Closed before the checks, so the store's file is closed before its folder goes even if a
    // check returns early.
    data::Database::closeMain();
    QCOMPARE(m_prompt.records().size(), 1);
    // A modal window is recorded under its object name: here TfrmBalcao, with status "A" for new
    // comandas.
    QCOMPARE(m_prompt.records().first().caption, QStringLiteral("TfrmBalcao"));
    QCOMPARE(status, QStringLiteral("A"));
    // The panel hides once the window is chosen.
    QVERIFY(!w->findChild<QWidget*>(QStringLiteral("pnlEntrega"))->isVisible());
}

// "Pedidos Entregas" and "Ok": the delivery window, with the shop's details
// for its printouts.
void TestMainWindow::saleOkOpensTheDeliveryWindow() {
    QTemporaryDir data;
    data::Database::openMain(testing::sqliteConfig(data.filePath(QStringLiteral("velkora.db"))));
    auto w = createWindow();
    w->show();
    QTest::keyClick(w.get(), Qt::Key_F3);
    // "Pedidos Entregas" selects the delivery window.
    QTest::mouseClick(w->findChild<QRadioButton*>(QStringLiteral("RadioButton1")), Qt::LeftButton);
    QString title;
    m_prompt.onModal([&](QDialog& dialog) {
        title = dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    // Closed before the checks for the same reason as in the comanda test.
    data::Database::closeMain();
    QCOMPARE(m_prompt.records().size(), 1);
    // Recorded as TfrmVendas, with the title the handler saw.
    QCOMPARE(m_prompt.records().first().caption, QStringLiteral("TfrmVendas"));
    QCOMPARE(title, QStringLiteral("Terminal de Vendas"));
    QVERIFY(!w->findChild<QWidget*>(QStringLiteral("pnlEntrega"))->isVisible());
}

// A store that fails while the comanda window opens is told, and the main
// window goes on.
void TestMainWindow::unreadableStoreWhenOpeningComandas() {
    QTemporaryDir data;
    data::Database::openMain(testing::sqliteConfig(data.filePath(QStringLiteral("velkora.db"))));
    QSqlQuery drop(data::Database::main().sql());
    // Removing the orders table makes opening the comandas fail.
    QVERIFY(drop.exec(QStringLiteral("DROP TABLE pedidos")));
    auto w = createWindow();
    w->show();
    QTest::keyClick(w.get(), Qt::Key_F3);
    bool shown = false;
    m_prompt.onModal([&](QDialog&) {
        shown = true;
        return int(QDialog::Rejected);
    });
    // "Ok" with the default counter choice, which reaches the comanda window.
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    data::Database::closeMain();
    // The comanda window is never shown; one error message starting with the fixed sentence takes
    // its place.
    QVERIFY(!shown);
    QCOMPARE(m_prompt.records().size(), 1);
    QCOMPARE(m_prompt.records().first().icon, ui::Icon::Error);
    QVERIFY(m_prompt.records().first().text.startsWith(
        QStringLiteral("Não foi possível abrir as comandas.")));
    // The main window is still up after the failure.
    QVERIFY(w->isVisible());
}

void TestMainWindow::cashAndListingsOpen_data() {
    // Row names are the caption or menu path a user would use.
    QTest::addColumn<QString>("trigger"); // a tool button or a menu item
    // Compared with the class name from the meta-object, namespace included, or the Qt class name
    // for print previews.
    QTest::addColumn<QString>("window");  // the modal window's class
    QTest::newRow("&Entregas (F4)") << "SpeedButton2"
                                    << "velkora::delivery::OpenDeliveriesWindow";
    QTest::newRow("Consultas > Entregas") << "Entregas1"
                                          << "velkora::delivery::OpenDeliveriesWindow";
    QTest::newRow("C&aixa Diário") << "SBcaixa"
                                   << "velkora::cash::DailyCashWindow";
    QTest::newRow("Financeiro > Caixa Diário") << "CaixaDirio1"
                                               << "velkora::cash::DailyCashWindow";
    QTest::newRow("Relatórios > Clientes") << "Clientes2"
                                           << "QPrintPreviewDialog";
    QTest::newRow("Relatórios > Grupos") << "Grupos2"
                                         << "QPrintPreviewDialog";
    QTest::newRow("Relatórios > Produtos > Cadastrados") << "abela1"
                                                         << "QPrintPreviewDialog";
    QTest::newRow("Relatórios > Produtos > Consumidos") << "Consumidos1"
                                                        << "velkora::cash::ConsumedPeriodDialog";
}

// The daily cash and the listings open, modally, for an administrator.
void TestMainWindow::cashAndListingsOpen() {
    QFETCH(QString, trigger);
    QFETCH(QString, window);
    QTemporaryDir data;
    data::Database::openMain(testing::sqliteConfig(data.filePath(QStringLiteral("velkora.db"))));
    auto w = createWindow();
    // An administrator, since the menu items and the cash button are not available to everyone.
    logInAs(*w, QStringLiteral("S"));
    w->show();
    QString shown;
    m_prompt.onModal([&](QDialog& dialog) {
        shown = QString::fromLatin1(dialog.metaObject()->className());
        return int(QDialog::Rejected);
    });
    // A tool button of that name is clicked; otherwise the name is a menu action and is triggered.
    if (auto* button = w->findChild<QToolButton*>(trigger))
        QTest::mouseClick(button, Qt::LeftButton);
    else
        w->findChild<QAction*>(trigger)->trigger();
    // Closed before the checks for the same reason as in the sale tests.
    data::Database::closeMain();
    QCOMPARE(shown, window);
    // Anything shown that no handler or answer expected fails the test, with all recorded texts as
    // the message.
    QVERIFY2(!m_prompt.hasUnexpected(), qPrintable(m_prompt.texts().join(QLatin1Char('|'))));
}

void TestMainWindow::drawerItemsFollowTheSetting_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("shown");
    // USAR is matched without regard to case: "sim" counts like "SIM".
    QTest::newRow("SIM") << QByteArray("[CAIXA]\nUSAR=SIM\n") << true;
    QTest::newRow("sim") << QByteArray("[CAIXA]\nUSAR=sim\n") << true;
    QTest::newRow("NAO") << QByteArray("[CAIXA]\nUSAR=NAO\n") << false;
    // A settings file without USAR, as older data has, leaves the drawer items out.
    QTest::newRow("key missing: existing data") << QByteArray("[EMPRESA]\nNOME=X\n") << false;
    QTest::newRow("no settings file") << QByteArray() << false;
}

// The drawer's items are in the Financeiro menu only when the drawer is used.
void TestMainWindow::drawerItemsFollowTheSetting() {
    QFETCH(QByteArray, settings);
    QFETCH(bool, shown);
    // The empty "no settings file" row writes nothing.
    if (!settings.isEmpty())
        writeFile(AppPaths::configIniPath(), settings);
    auto w = createWindow();
    logInAs(*w, QStringLiteral("S"));
    const QStringList menu = visibleMenu(w->menuBar());
    // All five drawer items follow the setting together.
    for (const QString& item :
         {QStringLiteral("Abrir Caixa"), QStringLiteral("Sangria"), QStringLiteral("Suprimento"),
          QStringLiteral("Fechar Caixa"), QStringLiteral("2ª Via do Fechamento")})
        QCOMPARE(menu.contains(QStringLiteral("Financeiro/") + item), shown);
    // "Caixa Diário" is there whatever the setting.
    QVERIFY(menu.contains(QStringLiteral("Financeiro/Caixa Diário")));
}

// "Abrir Caixa" opens this computer's drawer with the logged user as the
// operator; "Sangria" then finds it open.
void TestMainWindow::openDrawerFromTheMenu() {
    // Drawer used, business date set to 17/12/2026.
    writeFile(AppPaths::configIniPath(), "[CAIXA]\nUSAR=SIM\n[MOVIMENTO]\nDATA=17/12/2026\n");
    QTemporaryDir data;
    data::Database::openMain(testing::sqliteConfig(data.filePath(QStringLiteral("velkora.db"))));
    auto w = createWindow();
    logInAs(*w, QStringLiteral("S"));
    // Login made by logInAs, e.g. USUARIO1 for the first login of the run.
    const QString user = w->session().user()->login;
    QString operatorShown;
    // Opening dialog: read the operator field, enter a fund of 80,00, press Ok and hand back the
    // dialog's own result.
    m_prompt.onModal([&](QDialog& dialog) {
        operatorShown = dialog.findChild<QLineEdit*>(QStringLiteral("EdOperador"))->text();
        dialog.findChild<QLineEdit*>(QStringLiteral("EdFundo"))->setText(QStringLiteral("80,00"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton);
        return dialog.result();
    });
    // Opens this computer's drawer through the dialog above.
    w->findChild<QAction*>(QStringLiteral("AbrirCaixa1"))->trigger();
    QString movementWindow;
    // Replaced after the opening, so the next modal window is the cash withdrawal one.
    m_prompt.onModal([&](QDialog& dialog) {
        movementWindow = dialog.objectName();
        return int(QDialog::Rejected);
    });
    w->findChild<QAction*>(QStringLiteral("Sangria1"))->trigger();
    // Read before closing the store: the drawer session open for this terminal, if any.
    const auto open =
        drawer::drawer_session::openAt(data::Database::main(), shell::drawerTerminal());
    data::Database::closeMain();
    QVERIFY2(!m_prompt.hasUnexpected(), qPrintable(m_prompt.texts().join(QLatin1Char('|'))));
    // The dialog offered the logged user as operator, and the stored session has it too.
    QCOMPARE(operatorShown, user);
    QVERIFY(open.has_value());
    QCOMPARE(open->operatorName, user);
    // "80,00" is stored as 8000 cents.
    QCOMPARE(open->fund.cents(), qint64(8000));
    // The session starts on 17/12/2026, the date written in [MOVIMENTO].
    QCOMPARE(open->since, QDate(2026, 12, 17));
    // "Sangria" found the drawer open and showed its window.
    QCOMPARE(movementWindow, QStringLiteral("Sangria"));
}

void TestMainWindow::ending_data() {
    // "close" means the close box; otherwise a tool button or menu action name.
    QTest::addColumn<QString>("trigger"); // "close", a button or a menu item
    // Answers queued before the trigger, one per question expected.
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("questions"); // "caption|text"
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<bool>("ended");

    // Asked on the close box and the Sair button.
    const QString backupQuestion = QStringLiteral("Back-Up|Deseja Fazer Backup da Base de Dados?");
    // Asked by the Sair menu item; its text ends with a blank.
    const QString exitQuestion = QStringLiteral("Sair|Deseja Encerrar o programa realmente? ");
    const QStringList backup = {QStringLiteral("Back-Up")};
    // Closing ends the program either way; only "Yes" starts Back-Up.
    QTest::newRow("close box, no backup") << "close" << QList<int>{int(Answer::No)}
                                          << QStringList{backupQuestion} << QStringList{} << true;
    QTest::newRow("close box, backup")
        << "close" << QList<int>{int(Answer::Yes)} << QStringList{backupQuestion} << backup << true;
    QTest::newRow("Sair button, backup") << "SpeedButton6" << QList<int>{int(Answer::Yes)}
                                         << QStringList{backupQuestion} << backup << true;
    QTest::newRow("Sair button, no backup") << "SpeedButton6" << QList<int>{int(Answer::No)}
                                            << QStringList{backupQuestion} << QStringList{} << true;
    QTest::newRow("menu Sair, yes") << "Sa9r1" << QList<int>{int(Answer::Yes)}
                                    << QStringList{exitQuestion} << QStringList{} << true;
    // "No" to the menu's question keeps the program running.
    QTest::newRow("menu Sair, no") << "Sa9r1" << QList<int>{int(Answer::No)}
                                   << QStringList{exitQuestion} << QStringList{} << false;
    // Backup asks nothing, starts Back-Up and ends the program.
    QTest::newRow("menu Backup") << "B1" << QList<int>{} << QStringList{} << backup << true;
    // Checking for updates starts the updater and leaves the program running.
    QTest::newRow("menu Checar Atualização") << "A1" << QList<int>{} << QStringList{}
                                             << QStringList{QStringLiteral("Atualizar")} << false;
}

void TestMainWindow::ending() {
    QFETCH(QString, trigger);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, started);
    QFETCH(bool, ended);
    auto w = createWindow();
    logInAs(*w, QStringLiteral("S"));
    w->show();
    // Waits until the window is on screen, so isVisible reflects what the trigger does.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Counts each time the window reports that the program ended.
    QSignalSpy endSpy(w.get(), &MainWindow::programEnded);
    for (int a : answers)
        m_prompt.answer(Answer(a));

    if (trigger == QLatin1String("close"))
        w->close();
    else if (auto* button = w->findChild<QToolButton*>(trigger))
        QTest::mouseClick(button, Qt::LeftButton);
    else
        w->findChild<QAction*>(trigger)->trigger();

    QStringList asked;
    for (const Record& r : m_prompt.records()) {
        // Every question here offers Yes and No.
        QCOMPARE(r.buttons, ui::Buttons::YesNo);
        asked.append(r.caption + QLatin1Char('|') + r.text);
    }
    QCOMPARE(asked, questions);
    // No question beyond the queued answers was asked.
    QVERIFY(!m_prompt.hasUnexpected());
    QCOMPARE(m_launcher.started, started);
    // The end signal fires exactly once when the program ends and never when it goes on.
    QCOMPARE(endSpy.count(), ended ? 1 : 0);
    QCOMPARE(w->isVisible(), !ended);

    if (ended) { // a closed window stays closed without asking again
        w->close();
        QCOMPARE(endSpy.count(), 1);
        // No new question was recorded by the second close.
        QCOMPARE(m_prompt.records().size(), questions.size());
    }
}

void TestMainWindow::aboutBox() {
    auto w = createWindow();
    // An ordinary user may open the about box.
    logInAs(*w, QStringLiteral("N"));
    QString title;
    Qt::WindowFlags flags;
    QColor background;
    // Captures the title label, window flags and background, then closes it rejected.
    m_prompt.onModal([&](QDialog& dialog) {
        title = dialog.findChild<QLabel*>(QStringLiteral("lblTitulo"))->text();
        flags = dialog.windowFlags();
        background = dialog.palette().color(QPalette::Window);
        return int(QDialog::Rejected);
    });
    w->findChild<QAction*>(QStringLiteral("Ajuda1"))->trigger();

    QCOMPARE(m_prompt.records().size(), 1);
    const Record& r = m_prompt.records().constFirst();
    // Recorded as a modal window under its object name TfrmSobre.
    QCOMPARE(r.kind, Record::Kind::Modal);
    QCOMPARE(r.caption, QStringLiteral("TfrmSobre"));
    QCOMPARE(r.text, QStringLiteral("Sobre"));
    // The title holds the current version, which must have four numeric parts such as 1.0.0.0.
    QCOMPARE(title, QStringLiteral("Velkora- Versão ") + Version::current().text());
    QVERIFY(QRegularExpression(QStringLiteral("^Velkora- Versão \\d+\\.\\d+\\.\\d+\\.\\d+$"))
                .match(title)
                .hasMatch());
    // Only a close button; no minimize, maximize or help button.
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
    QCOMPARE(background, QColor(Qt::white));
}

void TestMainWindow::statusBar() {
    auto w = createWindow();
    // Wide enough for every pane to have a position and width.
    w->resize(1200, 700);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const auto pane = [&](const char* name) { return w->findChild<QLabel*>(QLatin1String(name)); };
    // Clock and date panes come from the fixed clock: 09:05 and the date spelled out in
    // Portuguese.
    QCOMPARE(pane("stClock")->text(), QStringLiteral("09:05"));
    QCOMPARE(pane("stData")->text(), QStringLiteral("Data Atual: 17 de dezembro de 2026"));
    QCOMPARE(pane("stCaps")->text(), QStringLiteral("CAPS"));
    QCOMPARE(pane("stNum")->text(), QStringLiteral("NUM"));
    // Nobody logged in: the user pane is empty but keeps its width of 201.
    QCOMPARE(pane("stUser")->text(), QString());
    QCOMPARE(pane("stUser")->width(), 201);
    // The hint shows the date the test program's file was last modified.
    const QDate built = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date();
    QCOMPARE(pane("stHint")->text(), QStringLiteral("Versão ") + built.toString(u"dd/MM/yyyy"));

    // Right to left: clock, date, Caps Lock, Num Lock, user, hint.
    const QStringList rightToLeft = {QStringLiteral("stClock"), QStringLiteral("stData"),
                                     QStringLiteral("stCaps"),  QStringLiteral("stNum"),
                                     QStringLiteral("stUser"),  QStringLiteral("stHint")};
    // Each pane in the list lies left of the one before it.
    for (int i = 1; i < rightToLeft.size(); ++i)
        QVERIFY2(pane(qPrintable(rightToLeft.at(i)))->x() <
                     pane(qPrintable(rightToLeft.at(i - 1)))->x(),
                 qPrintable(rightToLeft.at(i)));
    // The hint pane takes the space the others leave.
    QVERIFY(pane("stHint")->width() > pane("stData")->width()); // fills the rest

    // Moves the fixed clock past midnight; the panes refresh on their own, so QTRY_COMPARE waits
    // for the change.
    Clock::setFixed(QDateTime(QDate(2026, 12, 18), QTime(0, 1)));
    QTRY_COMPARE(pane("stClock")->text(), QStringLiteral("00:01"));
    // The date pane moves to the next day together with the clock.
    QCOMPARE(pane("stData")->text(), QStringLiteral("Data Atual: 18 de dezembro de 2026"));
}

void TestMainWindow::keyStatePanes() {
    auto w = createWindow();
    auto* panel4 = w->findChild<QWidget*>(QStringLiteral("Panel4"));
    auto* edit = new QLineEdit(panel4);
    auto* caption = w->findChild<QLabel*>(QStringLiteral("lblPainelMesas"));
    w->show();
    edit->setFocus();
    auto* caps = w->findChild<QLabel*>(QStringLiteral("stCaps"));
    auto* num = w->findChild<QLabel*>(QStringLiteral("stNum"));
    // Both key state panes start disabled until a key shows the state.
    QVERIFY(!caps->isEnabled()); // unknown until a key tells
    QVERIFY(!num->isEnabled());

    // After a plain "A", the Caps Lock pane is enabled.
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_A, QStringLiteral("A"), Qt::NoModifier);
    QVERIFY(caps->isEnabled());
    // A Caps Lock press that travels up from a label to its parents flips once.
    QTest::sendKeyEvent(QTest::Click, caption, Qt::Key_CapsLock, QString(), Qt::NoModifier);
    QVERIFY(!caps->isEnabled());
    QTest::sendKeyEvent(QTest::Click, caption, Qt::Key_CapsLock, QString(), Qt::NoModifier);
    QVERIFY(caps->isEnabled());
    // A keypad digit turns the Num Lock pane on; a keypad Home with no text turns it off.
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_7, QStringLiteral("7"), Qt::KeypadModifier);
    QVERIFY(num->isEnabled());
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_Home, QString(), Qt::KeypadModifier);
    QVERIFY(!num->isEnabled());
}

// Logins change what the main window offers; the administrator reaches the
// settings and the business date from it.
void TestMainWindow::sessionInTheMainWindow() {
    {
        // Two accounts: Dona Rosa with login rosa as administrator, Ze with login ze not. Each
        // addAccount must give an empty result.
        session::UserStore users(data::Database::main());
        QVERIFY(!users.addAccount(QStringLiteral("Dona Rosa"), QStringLiteral("rosa"),
                                  QStringLiteral("a"), QStringLiteral("a"), true));
        QVERIFY(!users.addAccount(QStringLiteral("Ze"), QStringLiteral("ze"), QStringLiteral("b"),
                                  QStringLiteral("b"), false));
    }
    auto w = createWindow();
    w->show();
    auto* logoff = w->findChild<QAction*>(QStringLiteral("Logoffde1"));
    auto* settingsButton = w->findChild<QToolButton*>(QStringLiteral("SbtConfig"));
    auto* dateLabel = w->findChild<QLabel*>(QStringLiteral("Label52"));

    // F12: the login; an administrator.
    m_prompt.onModal([](QDialog& d) {
        // F12 leads to the login window, which this driver fills in as rosa.
        return session_drivers::logIn(d, QStringLiteral("rosa"), QStringLiteral("a"));
    });
    QTest::keyClick(w.get(), Qt::Key_F12);
    // The logoff item shows the login in capitals, and rosa's rights are those of "S".
    QCOMPARE(logoff->text(), QStringLiteral("Logoff de: ROSA"));
    QCOMPARE(w->accessLevel(), QStringLiteral("S"));
    QVERIFY(!settingsButton->isHidden());

    // The settings window, from the tool bar.
    m_prompt.onModal([](QDialog& d) { return d.objectName() == QLatin1String("TfrmConfig"); });
    QTest::mouseClick(settingsButton, Qt::LeftButton);

    // "Data do Sistema": the login first, then the date; the new date shows.
    bool loginShown = false;
    // The date driver is given a check that becomes true once the login handler below has run,
    // then types 16122026 and confirms with btnConfirma.
    m_prompt.onModal([&](QDialog& d) {
        return session_drivers::businessDate(
            d, [&] { return loginShown; }, QStringLiteral("16122026"), "btnConfirma");
    });
    m_prompt.onModal([&](QDialog& d) {
        loginShown = true;
        return session_drivers::logIn(d, QStringLiteral("rosa"), QStringLiteral("a"));
    });
    w->findChild<QAction*>(QStringLiteral("DatadoSistema1"))->trigger();
    // The new business date shows in the date label.
    QCOMPARE(dateLabel->text(), QStringLiteral("16/12/2026"));
    // A comanda window opened now dates its orders with it; the computer's
    // date stays.
    QCOMPARE(service::ServiceSettings::load(data::ProfileFile::config().read()).businessDate(),
             QDate(2026, 12, 16));
    // The fixed clock still says 17/12/2026: only the business date changed.
    QCOMPARE(Clock::today(), QDate(2026, 12, 17));

    // Logoff and an ordinary user: the administrator's functions go.
    m_prompt.onModal([](QDialog& d) {
        return session_drivers::logIn(d, QStringLiteral("ze"), QStringLiteral("b"));
    });
    // Logoff leads straight to a login, here as ze.
    logoff->trigger();
    QCOMPARE(logoff->text(), QStringLiteral("Logoff de: ZE"));
    QCOMPARE(w->accessLevel(), QStringLiteral("N"));
    // With ze's "N" access the settings button is hidden again.
    QVERIFY(settingsButton->isHidden());

    // Modal windows in the order shown: a login before the settings, a login before the date
    // window, and the login after logoff.
    QStringList windows;
    for (const auto& r : m_prompt.records())
        windows.append(r.caption);
    QCOMPARE(windows, (QStringList{QStringLiteral("TFLogin"), QStringLiteral("TfrmConfig"),
                                   QStringLiteral("TFLogin"), QStringLiteral("TfrmData"),
                                   QStringLiteral("TFLogin")}));
    QVERIFY(!m_prompt.hasUnexpected());
    QVERIFY(w->isVisible());
}

void TestMainWindow::settingsOnlyForAdministrators_data() {
    QTest::addColumn<QString>("route"); // a tool bar button or a menu action
    QTest::addColumn<QString>("access");
    QTest::addColumn<bool>("opens");
    // Every case runs once through the tool button and once through the menu item.
    for (const char* route : {"SbtConfig", "ConfiguraesGerais1"}) {
        QTest::addRow("%s, administrator", route) << route << "S" << true;
        QTest::addRow("%s, ordinary user", route) << route << "N" << false;
        QTest::addRow("%s, lower-case s", route) << route << "s" << false;
        // A null access skips logInAs, leaving nobody logged in.
        QTest::addRow("%s, nobody logged in", route) << route << QString() << false;
    }
}

// The settings window opens for an administrator only, whichever way it is
// asked for: a hidden button or menu still refuses when clicked or
// triggered by other means.
void TestMainWindow::settingsOnlyForAdministrators() {
    QFETCH(QString, route);
    QFETCH(QString, access);
    QFETCH(bool, opens);
    auto w = createWindow();
    if (!access.isNull())
        logInAs(*w, access);
    w->show();
    // Accepts only the settings window; any other modal window is recorded but rejected.
    m_prompt.onModal([](QDialog& d) { return int(d.objectName() == u"TfrmConfig"); });
    // click() works on a hidden button, and trigger() on a hidden action, so the refusal must come
    // from the window's own check.
    if (auto* button = w->findChild<QToolButton*>(route))
        button->click();
    else
        w->findChild<QAction*>(route)->trigger();
    QStringList windows;
    for (const Record& r : m_prompt.records())
        windows.append(r.caption);
    // The settings window is recorded only for an administrator; otherwise nothing is shown at
    // all.
    QCOMPARE(windows, opens ? QStringList{QStringLiteral("TfrmConfig")} : QStringList{});
}

// Back-Up started as the program ends offers the restore only to an
// administrator's session; anyone else's Back-Up makes backups only.
void TestMainWindow::backupRightsFollowTheLogin_data() {
    QTest::addColumn<QString>("login"); // empty: nobody logged in
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("arguments");
    // A single argument that limits Back-Up to making backups.
    const QStringList backupOnly{kBackupOnlyArgument};
    // An administrator's Back-Up starts without arguments, so the restore stays available.
    QTest::newRow("administrator") << "rosa"
                                   << "a" << QStringList{};
    QTest::newRow("cashier") << "caixa"
                             << "b" << backupOnly;
    QTest::newRow("nobody logged in") << QString() << QString() << backupOnly;
}

void TestMainWindow::backupRightsFollowTheLogin() {
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QStringList, arguments);
    {
        session::UserStore users(data::Database::main());
        QVERIFY(!users.addAccount(QStringLiteral("Dona Rosa"), QStringLiteral("rosa"),
                                  QStringLiteral("a"), QStringLiteral("a"), true));
        QVERIFY(!users.addAccount(QStringLiteral("Caixa"), QStringLiteral("caixa"),
                                  QStringLiteral("b"), QStringLiteral("b"), false));
    }
    auto w = createWindow();
    w->show();
    // Logs in through F12 only when the row names a login; the logoff text confirms who is in.
    if (!login.isEmpty()) {
        m_prompt.onModal([&](QDialog& d) { return session_drivers::logIn(d, login, password); });
        QTest::keyClick(w.get(), Qt::Key_F12);
        QCOMPARE(w->findChild<QAction*>(QStringLiteral("Logoffde1"))->text(),
                 QStringLiteral("Logoff de: ") + login.toUpper());
    }
    // Arguments from the login step or earlier tests are dropped, so only the close is checked.
    m_launcher.arguments.clear();
    // "Yes" to the backup question the close will ask.
    m_prompt.answer(Answer::Yes);
    w->close();
    QCOMPARE(m_launcher.started, QStringList{QStringLiteral("Back-Up")});
    // Exactly one start request, with the row's arguments.
    QCOMPARE(m_launcher.arguments, QList<QStringList>{arguments});
    QVERIFY(!m_prompt.hasUnexpected());
}

// Creates the QApplication the widgets need and runs every test slot in declaration order.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
