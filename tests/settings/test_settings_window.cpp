/*
 * Drives the settings window through its real widgets, found by object name, against a settings
 * file and a SQLite database created in a new temporary directory for each test. A ScriptedPrompt,
 * installed through ScopedPrompt, takes the window's message boxes and file dialogs and records
 * them. A ScriptedBackend receives the print jobs. Tests therefore check what the window writes to
 * the profile file and to the printer table, and also what it tells the user. init points the
 * program directory at the temporary directory, opens the database and profile, and installs the
 * prompt scope; cleanup undoes these steps in reverse order.
 */
#include "../printing/scripted_backend.h"
#include "base/app_paths.h"
#include "data/config_keys.h"
#include "data/database.h"
#include "data/dataset.h"
#include "data/profile_file.h"
#include "printing/test_page.h"
#include "settings/settings_window.h"
#include "ui/scripted_prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

using namespace velkora;
using settings::SettingsWindow;

// The settings window on a real settings file and SQLite database.
class TestSettingsWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Kept optional so the profile can be built after init has redirected the program directory,
    // and dropped before that directory is removed.
    std::optional<data::ProfileFile> m_ini;
    ui::ScriptedPrompt m_prompt;
    // While engaged, the window's prompts are recorded in m_prompt instead of being shown. It is
    // reset first in cleanup.
    std::optional<ui::ScopedPrompt> m_scope;

    // Reassigned in init so that scripted states, installed printers and the job counters start
    // over in each test.
    ScriptedBackend m_backend;

    // Every window gets the same profile, main database and backend, and has no parent. It is
    // shown so that visibility and focus checks work.
    std::unique_ptr<SettingsWindow> open() {
        auto w =
            std::make_unique<SettingsWindow>(*m_ini, data::Database::main(), nullptr, &m_backend);
        w->show();
        return w;
    }
    // Returns null when no widget of that type has the name; callers use the result directly.
    static QLineEdit* edit(SettingsWindow& w, const char* name) {
        return w.findChild<QLineEdit*>(QLatin1String(name));
    }
    static QPushButton* button(SettingsWindow& w, const char* name) {
        return w.findChild<QPushButton*>(QLatin1String(name));
    }
    // Searches only the radios inside the rgModelo group and compares captions exactly; returns
    // nullptr when none matches.
    static QRadioButton* model(SettingsWindow& w, const QString& caption) {
        for (QRadioButton* r :
             w.findChild<QGroupBox*>(QStringLiteral("rgModelo"))->findChildren<QRadioButton*>())
            if (r->text() == caption)
                return r;
        return nullptr;
    }
    // Selects everything and deletes it before typing, so the edit ends holding exactly the new
    // text, entered through real key events.
    static void retype(QLineEdit* e, const QString& text) {
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    // Empty when the settings file does not exist yet. Several tests rely on that to show nothing
    // was written.
    QByteArray fileBytes() const {
        QFile f(m_ini->path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Collects the model column of every row of the printer table in table order. An empty list
    // means no row was saved.
    QStringList storedModels() {
        data::Dataset t(QStringLiteral("tbPortaImpressora.DB"));
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out.append(t.asString(QStringLiteral("Daruma")));
        return out;
    }

private slots:
    // The program directory must point at the temporary directory before the database path is
    // built under it and before ProfileFile::config() opens the settings file.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        AppPaths::setProgramDir(m_dir->path());
        data::AliasConfig c;
        c.sqlitePath = m_dir->filePath(QStringLiteral("DADOS/velkora.db"));
        data::Database::openMain(c);
        m_ini.emplace(data::ProfileFile::config());
        m_prompt.clear();
        m_scope.emplace(m_prompt);
        m_backend = ScriptedBackend();
    }
    // Reverse of init: the prompt scope and the profile go first, then the database is closed and
    // the directories restored and removed.
    void cleanup() {
        m_scope.reset();
        m_ini.reset();
        data::Database::closeMain();
        AppPaths::resetProgramDir();
        m_dir.reset();
    }

    // Checks the captions, limits and object names the other tests rely on. On an empty printer
    // table no model radio is checked, btSalvar starts disabled and the automatic-print group is
    // hidden.
    void layout() {
        auto w = open();
        QCOMPARE(w->objectName(), QStringLiteral("TfrmConfig"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Configurações"));
        QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(w->windowFlags() & Qt::WindowMinimizeButtonHint));
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lblTitulo"))->text(),
                 QStringLiteral("Configurações Gerais"));
        // The four tab captions must come in this order; storedPixProblem later finds the Pix tab
        // by its caption.
        auto* pages = w->findChild<QTabWidget*>();
        QStringList titles;
        for (int i = 0; i < pages->count(); ++i)
            titles.append(pages->tabText(i));
        QCOMPARE(titles, (QStringList{QStringLiteral("Geral"), QStringLiteral("Mensagem Cupom"),
                                      QStringLiteral("Impressora"), QStringLiteral("Pix")}));
        QCOMPARE(w->findChild<QGroupBox*>(QStringLiteral("gbPix"))->title(), QStringLiteral("Pix"));
        QCOMPARE(edit(*w, "ePixNome")->maxLength(), 25);
        QCOMPARE(edit(*w, "ePixCidade")->maxLength(), 15);
        QCOMPARE(button(*w, "sbGravar")->text(), QStringLiteral("Salvar"));
        QCOMPARE(button(*w, "sbTeste")->text(), QStringLiteral("Sair"));
        QCOMPARE(button(*w, "btnAlterar")->text(), QStringLiteral("Alterar"));
        QCOMPARE(edit(*w, "msg01")->maxLength(), 50);
        QCOMPARE(edit(*w, "msg02")->maxLength(), 50);
        QCOMPARE(w->findChild<QGroupBox*>(QStringLiteral("rgModelo"))->title(),
                 QStringLiteral("Modelo de Sua Impressora é: "));
        QStringList models;
        for (QRadioButton* r :
             w->findChild<QGroupBox*>(QStringLiteral("rgModelo"))->findChildren<QRadioButton*>()) {
            models.append(r->text());
            QVERIFY(!r->isChecked()); // an empty printer table
        }
        QCOMPARE(models, (QStringList{QStringLiteral("Daruma"), QStringLiteral("Epson TM-T20"),
                                      QStringLiteral("Bematech"), QStringLiteral("Outras")}));
        QVERIFY(!button(*w, "btSalvar")->isEnabled());
        auto* test = button(*w, "SpeedButton1");
        QCOMPARE(test->text(), QStringLiteral("Testar Agora!"));
        QVERIFY(test->isEnabled());
        auto* automatic = w->findChild<QGroupBox*>(QStringLiteral("rgImprimir"));
        QCOMPARE(automatic->title(),
                 QStringLiteral("Imprimir Cupom Não fiscal  Automatico ao fechar a venda?"));
        QVERIFY(automatic->isHidden());
    }

    // Enter in an edit moves on to the next one; it never saves or closes.
    void enterMovesOn() {
        // Focus moves only in an active window, so the test waits for activation before clicking
        // keys.
        auto w = open();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        edit(*w, "eNome")->setFocus();
        QTest::keyClick(edit(*w, "eNome"), Qt::Key_Return);
        QVERIFY(edit(*w, "eEndereco")->hasFocus());
        // The keypad Enter key advances focus just as Return does.
        QTest::keyClick(edit(*w, "eEndereco"), Qt::Key_Enter);
        QVERIFY(edit(*w, "eBairro")->hasFocus());
        QVERIFY(w->isVisible());
        // No settings file exists afterwards, so neither key triggered a save.
        QVERIFY(!QFile::exists(m_ini->path()));
    }

    // With no settings file, every field must show its default. The list pairs each edit's object
    // name with that default text, and the encoding combo defaults to WINDOWS-1252.
    void defaultsAndFirstSave() {
        auto w = open();
        const QList<std::pair<const char*, QString>> expected = {
            {"eNome", QStringLiteral("VELKORA ")},
            {"eEndereco", QStringLiteral("Não informado")},
            {"eBairro", QStringLiteral("Não informado")},
            {"eCidade", QStringLiteral("Não informado")},
            {"eTelefone", QStringLiteral("(00)0000-0000")},
            {"eImagem", QStringLiteral("LOGO.PNG")},
            {"eValor", QStringLiteral("1,00")},
            {"msg01", QStringLiteral("    Agradecemos pela preferencia.")},
            {"msg02", QStringLiteral("  Volte Sempre")},
            {"eBalcao", QStringLiteral("LPT1")},
            {"eCozinha", QStringLiteral("LPT2")},
            {"eEspacamento", QStringLiteral("5")},
        };
        for (const auto& [name, text] : expected)
            QCOMPARE(edit(*w, name)->text(), text);
        QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("cbCodificacao"))->currentText(),
                 QStringLiteral("WINDOWS-1252"));

        QTest::mouseClick(button(*w, "sbGravar"), Qt::LeftButton);
        QVERIFY(w->isVisible()); // no message, the window stays
        QVERIFY(m_prompt.records().isEmpty());
        // The file is decoded as UTF-8, so the accented defaults only match if they were written
        // in that encoding.
        const QString file = QString::fromUtf8(fileBytes());
        for (const QString& line :
             {QStringLiteral("NOME=VELKORA "), QStringLiteral("ENDERECO=Não informado"),
              QStringLiteral("BAIRRO=Não informado"), QStringLiteral("CIDADE=Não informado"),
              QStringLiteral("TELEFONE=(00)0000-0000"), QStringLiteral("IMAGEM=LOGO.PNG"),
              QStringLiteral("COMISSAO=1,00"),
              QStringLiteral("MSG1=    Agradecemos pela preferencia."),
              QStringLiteral("MSG2=  Volte Sempre")})
            QVERIFY2(file.contains(line), qPrintable(line));
        // The printer devices and Pix settings nobody changed stay out of the file.
        QVERIFY(!file.contains(QLatin1String("IMPRESSORAS")));
        QVERIFY(!file.contains(QLatin1String("[PIX]")));
    }

    // Saves the changed values, leaves through sbTeste (captioned Sair), then opens a new window,
    // so what it shows must have come from the file.
    void saveAndReopen() {
        auto w = open();
        retype(edit(*w, "eNome"), QStringLiteral("Pizzaria Bella"));
        retype(edit(*w, "msg01"), QStringLiteral("   Obrigado pela visita"));
        retype(edit(*w, "eValor"), QStringLiteral("2,5"));
        retype(edit(*w, "eCozinha"), QStringLiteral("/dev/usb/lp1"));
        // Set directly, since retype works only on line edits.
        w->findChild<QComboBox*>(QStringLiteral("cbCodificacao"))
            ->setCurrentText(QStringLiteral("PC850"));
        retype(edit(*w, "eImagem"), QStringLiteral("Fotos/Loja.png"));
        QTest::mouseClick(button(*w, "sbGravar"), Qt::LeftButton);
        QVERIFY(m_prompt.records().isEmpty());
        QTest::mouseClick(button(*w, "sbTeste"), Qt::LeftButton);
        QVERIFY(!w->isVisible());

        // Reassigning w destroys the closed window before the new one loads from the file.
        w = open();
        QCOMPARE(edit(*w, "eNome")->text(), QStringLiteral("Pizzaria Bella"));
        // A message saved with leading blanks reads back without them.
        QCOMPARE(edit(*w, "msg01")->text(), QStringLiteral("Obrigado pela visita"));
        QCOMPARE(edit(*w, "eValor")->text(), QStringLiteral("2,5"));
        QCOMPARE(edit(*w, "eCozinha")->text(), QStringLiteral("/dev/usb/lp1"));
        QCOMPARE(edit(*w, "eImagem")->text(), QStringLiteral("Fotos/Loja.png"));
        // Only the changed kitchen device is written under IMPRESSORAS. The untouched counter
        // device has no key at all, while the changed encoding is written.
        QCOMPARE(m_ini->readString(QStringLiteral("IMPRESSORAS"), QStringLiteral("COZINHA")),
                 QStringLiteral("/dev/usb/lp1"));
        QVERIFY(!m_ini->hasKey(QStringLiteral("IMPRESSORAS"), QStringLiteral("BALCAO")));
        QCOMPARE(m_ini->readString(QStringLiteral("IMPRESSORAS"), QStringLiteral("CODIFICACAO")),
                 QStringLiteral("PC850"));
        QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("cbCodificacao"))->currentText(),
                 QStringLiteral("PC850"));

        // Leaving without "Salvar" loses the edits.
        retype(edit(*w, "eNome"), QStringLiteral("Outra"));
        // Closing without saving must leave NOME in the file at the value saved earlier.
        w->close();
        QCOMPARE(m_ini->readString(QStringLiteral("EMPRESA"), QStringLiteral("NOME")),
                 QStringLiteral("Pizzaria Bella"));
    }

    // A picture path typed by hand is kept as typed, case included: on Linux
    // "Logo.png" and "LOGO.PNG" are two files, and the main window must find
    // the one named.
    void picturePathTypedKeepsItsCase_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("file name in small letters") << QStringLiteral("logo.png");
        QTest::newRow("full Linux path, mixed case")
            << QStringLiteral("/home/Pizzaria/Imagens/Logo da Loja.PNG");
        // The backslashes and the drive letter must also survive the save untouched.
        QTest::newRow("Windows path") << QStringLiteral("C:\\Velkora\\Fotos\\fachada.jpg");
        QTest::newRow("capitals stay capitals") << QStringLiteral("LOGO.PNG");
    }

    // The path must come back exactly as typed in three places: in the edit, in the EMPRESA IMAGEM
    // key, and in a reopened window.
    void picturePathTypedKeepsItsCase() {
        QFETCH(QString, typed);
        auto w = open();
        retype(edit(*w, "eImagem"), typed);
        QCOMPARE(edit(*w, "eImagem")->text(), typed);
        QTest::mouseClick(button(*w, "sbGravar"), Qt::LeftButton);
        QVERIFY(m_prompt.records().isEmpty());
        QCOMPARE(m_ini->readString(QStringLiteral("EMPRESA"), QStringLiteral("IMAGEM")), typed);
        QTest::mouseClick(button(*w, "sbTeste"), Qt::LeftButton);
        w = open();
        QCOMPARE(edit(*w, "eImagem")->text(), typed);
    }

    // The commission accepts a comma decimal and zero, but not letters, an empty field or a value
    // above 100. An empty line-spacing edit is refused too.
    void unreadableNumbersRefused_data() {
        QTest::addColumn<QString>("editName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("commission with a comma") << "eValor"
                                                 << "12,5" << true;
        QTest::newRow("commission zero") << "eValor"
                                         << "0" << true;
        QTest::newRow("commission in letters") << "eValor"
                                               << "dez" << false;
        QTest::newRow("commission empty") << "eValor"
                                          << "" << false;
        // 150 parses as a number but is still refused, because it is above 100.
        QTest::newRow("commission over 100") << "eValor"
                                             << "150" << false;
        QTest::newRow("no lines at the end") << "eEspacamento"
                                             << "" << false;
    }

    // A valid name is typed first, so only the edit under test can cause a refusal. An accepted
    // save shows no prompt and creates the file. A refusal shows one error titled Configurações
    // and writes no file.
    void unreadableNumbersRefused() {
        QFETCH(QString, editName);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        auto w = open();
        retype(edit(*w, "eNome"), QStringLiteral("Pizzaria Bella"));
        // qPrintable turns the data column into the char pointer that edit() looks up by.
        retype(edit(*w, qPrintable(editName)), text);
        QTest::mouseClick(button(*w, "sbGravar"), Qt::LeftButton);
        QCOMPARE(m_prompt.records().isEmpty(), accepted);
        QCOMPARE(QFile::exists(m_ini->path()), accepted); // nothing written when refused
        if (!accepted) {
            QCOMPARE(m_prompt.records().constFirst().caption, QStringLiteral("Configurações"));
            QCOMPARE(m_prompt.records().constFirst().icon, ui::Icon::Error);
        }
    }

    // The Pix group: a key of each kind checked for its shape, name and city
    // required with a key and written as the payment code takes them; what
    // is refused writes nothing. Saved values come back when the window opens
    // again.
    void pixGroup_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("stored"); // CHAVE|NOME|CIDADE, or what the refusal says
        // The CPF punctuation is dropped, and the name and city are upper-cased without accents.
        QTest::newRow("CPF") << "529.982.247-25"
                             << "Pizzaria São João"
                             << "São Paulo"
                             << "52998224725|PIZZARIA SAO JOAO|SAO PAULO";
        QTest::newRow("CNPJ") << "11.222.333/0001-81"
                              << "Bella"
                              << "Santos"
                              << "11222333000181|BELLA|SANTOS";
        // Blanks and brackets are dropped from the telephone while the +55 prefix stays.
        QTest::newRow("telephone") << "+55 (13) 98765-4321"
                                   << "Bella"
                                   << "Santos"
                                   << "+5513987654321|BELLA|SANTOS";
        // E-mail keys are stored lower-cased.
        QTest::newRow("e-mail") << "Caixa@Bella.com.br"
                                << "Bella"
                                << "Santos"
                                << "caixa@bella.com.br|BELLA|SANTOS";
        // The random key is lower-cased. The city is upper-cased, stripped of accents and cut to
        // the 15 characters ePixCidade allows: "FLORIANOPOLIS S" is 13 letters, a blank and one
        // more letter.
        QTest::newRow("random key") << "123E4567-E12B-12D1-A456-426655440000"
                                    << "Bella"
                                    << "Florianópolis Sul"
                                    << "123e4567-e12b-12d1-a456-426655440000|BELLA|FLORIANOPOLIS S";
        QTest::newRow("CPF check digits wrong") << "529.982.247-24"
                                                << "Bella"
                                                << "Santos"
                                                << "refused:dígitos verificadores";
        QTest::newRow("telephone without +55") << "+1 415 555 2671"
                                               << "Bella"
                                               << "Santos"
                                               << "refused:+55";
        QTest::newRow("no name") << "52998224725"
                                 << ""
                                 << "Santos"
                                 << "refused:nome e a cidade";
        QTest::newRow("no city") << "52998224725"
                                 << "Bella"
                                 << " "
                                 << "refused:nome e a cidade";
        // With no key the save is accepted, and all three values read back empty.
        QTest::newRow("no key") << ""
                                << ""
                                << ""
                                << "||";
    }
    // Refusal rows carry the "refused:" prefix, and the text after its eight characters must
    // appear in the single error prompt. Accepted rows join the three stored values with "|" and
    // compare that with the expected string. The edits must then show the normalized values right
    // away and after reopening.
    void pixGroup() {
        namespace config = data::config;
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, city);
        QFETCH(QString, stored);
        auto w = open();
        // set, not typed: the test's key clicks know no accented letters
        edit(*w, "ePixChave")->setText(key);
        edit(*w, "ePixNome")->setText(name);
        edit(*w, "ePixCidade")->setText(city);
        QTest::mouseClick(button(*w, "sbGravar"), Qt::LeftButton);
        if (stored.startsWith(QLatin1String("refused:"))) {
            QCOMPARE(m_prompt.records().size(), 1);
            QCOMPARE(m_prompt.records().constFirst().icon, ui::Icon::Error);
            QVERIFY2(m_prompt.records().constFirst().text.contains(stored.mid(8)),
                     qPrintable(m_prompt.records().constFirst().text));
            QVERIFY(!QFile::exists(m_ini->path()));
            return;
        }
        QVERIFY(m_prompt.records().isEmpty());
        // Reads the profile's values once; each config key then picks its own entry from them.
        const auto values = m_ini->read();
        QCOMPARE(QStringList({config::kPixKey.read(values), config::kPixName.read(values),
                              config::kPixCity.read(values)})
                     .join(u'|'),
                 stored);
        // shown as stored, now and when the window opens again
        const QStringList parts = stored.split(u'|');
        QCOMPARE(edit(*w, "ePixChave")->text(), parts.at(0));
        // The old window is destroyed first, so the new one can only show what the file holds.
        w.reset();
        w = open();
        QCOMPARE(edit(*w, "ePixChave")->text(), parts.at(0));
        QCOMPARE(edit(*w, "ePixNome")->text(), parts.at(1));
        QCOMPARE(edit(*w, "ePixCidade")->text(), parts.at(2));
    }

    // A [PIX] written by hand that Pix cannot use: the Pix group says why
    // and that Pix is off, and the tab carries a warning sign, without a
    // message box; a name cut to fit is said without the sign. Saving good
    // values takes both away.
    void storedPixProblem_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("shown"); // in the group; empty: nothing shown
        QTest::addColumn<bool>("off");
        // Nothing is written at all: no text is shown and Pix is not off.
        QTest::newRow("no section") << QString() << QString() << QString() << QString() << false;
        QTest::newRow("good") << "52998224725"
                              << "BELLA"
                              << "SANTOS" << QString() << false;
        QTest::newRow("CPF check digits wrong")
            << "529.982.247-24"
            << "BELLA"
            << "SANTOS"
            << "Chave Pix inválida: o CPF 529.982.247-24 tem dígitos verificadores errados."
            << true;
        QTest::newRow("e-mail without a domain")
            << "caixa@bella"
            << "BELLA"
            << "SANTOS"
            << "Chave Pix inválida: o e-mail \"caixa@bella\"" << true;
        QTest::newRow("telephone without +55") << "+1 415 555 2671"
                                               << "BELLA"
                                               << "SANTOS"
                                               << "o telefone deve ser escrito com +55" << true;
        QTest::newRow("no city") << "52998224725"
                                 << "BELLA" << QString() << "Informe o nome e a cidade" << true;
        // The name has 35 characters, over the limit of 25. The Pix code keeps its first 25
        // upper-cased, "PIZZARIA E CHURRASCARIA G". This is reported, but Pix is not switched off.
        QTest::newRow("name too long")
            << "52998224725"
            << "Pizzaria e Churrascaria Gaúcha Ltda"
            << "SANTOS"
            << "O nome do recebedor \"Pizzaria e Churrascaria Gaúcha Ltda\" tem mais de 25 "
               "caracteres; o código Pix leva só \"PIZZARIA E CHURRASCARIA G\"."
            << false;
    }
    // Writes the values straight into the profile before the window opens; a null value skips its
    // key. The lblPixProblema label must be visible on the Pix page exactly when there is text to
    // show. The tab icon must be set exactly when Pix is off, and no prompt may appear.
    void storedPixProblem() {
        namespace config = data::config;
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, city);
        QFETCH(QString, shown);
        QFETCH(bool, off);
        const QList<std::pair<const config::Key*, QString>> values = {
            {&config::kPixKey, key}, {&config::kPixName, name}, {&config::kPixCity, city}};
        for (const auto& [k, v] : values)
            if (!v.isNull())
                k->write(*m_ini, v);
        auto w = open();
        auto* label = w->findChild<QLabel*>(QStringLiteral("lblPixProblema"));
        QVERIFY(label);
        auto* pages = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        // Finds the Pix tab by its caption instead of assuming an index.
        int pixTab = -1;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == QLatin1String("Pix"))
                pixTab = i;
        QVERIFY(pixTab >= 0);
        QVERIFY(m_prompt.records().isEmpty());
        QCOMPARE(label->isVisibleTo(pages->widget(pixTab)), !shown.isEmpty());
        QVERIFY2(label->text().contains(shown), qPrintable(label->text()));
        QCOMPARE(label->text().contains(QStringLiteral("O Pix está desligado")), off);
        // A non-null tab icon is the warning sign.
        QCOMPARE(!pages->tabIcon(pixTab).isNull(), off);
        if (shown.isEmpty())
            return;

        // corrected and saved: nothing more to say
        edit(*w, "ePixChave")->setText(QStringLiteral("52998224725"));
        edit(*w, "ePixCidade")->setText(QStringLiteral("SANTOS"));
        QTest::mouseClick(button(*w, "sbGravar"), Qt::LeftButton);
        QVERIFY(m_prompt.records().isEmpty());
        QVERIFY(!label->isVisibleTo(pages->widget(pixTab)));
        QVERIFY(pages->tabIcon(pixTab).isNull());
        QCOMPARE(config::kPixKey.read(m_ini->read()), QStringLiteral("52998224725"));
    }

    // Receipts without the code and 58 mm paper are written; the defaults
    // (SIM, 80) are not, until changed.
    void pixPrinting() {
        namespace config = data::config;
        // Both Pix printing options start at their defaults. After changing them and saving, the
        // profile holds NAO and 58, and a reopened window shows them.
        auto w = open();
        auto* receipts = w->findChild<QCheckBox*>(QStringLiteral("cbPixCupom"));
        auto* paper = w->findChild<QComboBox*>(QStringLiteral("cbPixPapel"));
        QVERIFY(receipts->isChecked());
        QCOMPARE(paper->currentText(), QStringLiteral("80 mm"));
        receipts->setChecked(false);
        paper->setCurrentIndex(paper->findText(QStringLiteral("58 mm")));
        QTest::mouseClick(button(*w, "sbGravar"), Qt::LeftButton);
        QVERIFY(m_prompt.records().isEmpty());
        const auto values = m_ini->read();
        QCOMPARE(config::kPixOnReceipts.read(values), QStringLiteral("NAO"));
        QCOMPARE(config::kPixPaper.read(values), QStringLiteral("58"));
        w.reset();
        w = open();
        QVERIFY(!w->findChild<QCheckBox*>(QStringLiteral("cbPixCupom"))->isChecked());
        QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("cbPixPapel"))->currentText(),
                 QStringLiteral("58 mm"));
    }

    // btnAlterar opens a file prompt whose recorded text lists the image filters, and the chosen
    // path goes into eImagem as returned. A null answer is a cancelled dialog.
    void pictureDialog() {
        auto w = open();
        m_prompt.answerFile(m_dir->filePath(QStringLiteral("fotos/Loja.png")));
        QTest::mouseClick(button(*w, "btnAlterar"), Qt::LeftButton);
        // The full path as chosen (the case of a path matters on this system).
        QCOMPARE(edit(*w, "eImagem")->text(), m_dir->filePath(QStringLiteral("fotos/Loja.png")));
        const auto& r = m_prompt.records().constFirst();
        QCOMPARE(r.kind, ui::ScriptedPrompt::Record::Kind::File);
        for (const char* pattern : {"*.gif", "*.png", "*.jpg", "*.jpeg", "*.bmp"})
            QVERIFY(r.text.contains(QLatin1String(pattern)));

        m_prompt.answerFile(std::nullopt); // cancelled: unchanged
        QTest::mouseClick(button(*w, "btnAlterar"), Qt::LeftButton);
        QCOMPARE(edit(*w, "eImagem")->text(), m_dir->filePath(QStringLiteral("fotos/Loja.png")));
    }

    // Clicking a model radio enables btSalvar. Only that button writes the printer table, one
    // single-letter code per model, and after saving it is disabled again. A reopened window shows
    // the stored model checked and the button disabled.
    void printerModel() {
        auto w = open();
        auto* save = button(*w, "btSalvar");
        // An empty table: the first choice appends the row.
        QTest::mouseClick(model(*w, QStringLiteral("Epson TM-T20")), Qt::LeftButton);
        QVERIFY(save->isEnabled());
        QVERIFY(storedModels().isEmpty()); // not before "Salvar"
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(!save->isEnabled());
        QCOMPARE(storedModels(), QStringList{QStringLiteral("E")});

        // The row is changed in place.
        QTest::mouseClick(model(*w, QStringLiteral("Outras")), Qt::LeftButton);
        QTest::mouseClick(save, Qt::LeftButton);
        // "Outras" is saved as "N", replacing the one existing row rather than adding a second.
        QCOMPARE(storedModels(), QStringList{QStringLiteral("N")});

        // A choice not saved is discarded when the window closes.
        QTest::mouseClick(model(*w, QStringLiteral("Bematech")), Qt::LeftButton);
        // sbTeste closes the window; the unsaved choice is not written.
        QTest::mouseClick(button(*w, "sbTeste"), Qt::LeftButton);
        QCOMPARE(storedModels(), QStringList{QStringLiteral("N")});

        w = open();
        QVERIFY(model(*w, QStringLiteral("Outras"))->isChecked());
        QVERIFY(!button(*w, "btSalvar")->isEnabled());
        QVERIFY(m_prompt.records().isEmpty());
    }
    // Each row gives the radio to click, the PrinterModel whose test page is expected, the message
    // the user gets and the bytes the page must end with. With no printer row saved, the window
    // falls back to the Other model.
    void testPage_data() {
        QTest::addColumn<QString>("choice"); // radio item clicked; empty: none
        QTest::addColumn<int>("expectedModel");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("ending");
        const QString cut = QStringLiteral("Impressão Enviada com Sucesso!");
        const QString plain = QStringLiteral("Impressão Padrão Enviada com Sucesso!");
        // Both rows that use the Other model get the plain message, and their pages end in eight
        // CR LF pairs.
        QTest::newRow("empty printer table")
            << "" << int(printing::PrinterModel::Other) << plain << QByteArray("\r\n").repeated(8);
        QTest::newRow("Outras") << "Outras" << int(printing::PrinterModel::Other) << plain
                                << QByteArray("\r\n").repeated(8);
        QTest::newRow("Daruma") << "Daruma" << int(printing::PrinterModel::Daruma) << cut
                                << QByteArray("\r\n\r\n\r\n\r\n\r\n\x1b\x6d");
        QTest::newRow("Epson") << "Epson TM-T20" << int(printing::PrinterModel::Epson) << cut
                               << QByteArray("\x1d\x56\x42\x00", 4);
    }

    // The test page is reported asynchronously, so the test waits up to ten seconds for the one
    // prompt. The backend must hold a single job titled CUPOM DE VENDA whose bytes equal
    // testPageBytes for the expected model.
    void testPage() {
        QFETCH(QString, choice);
        QFETCH(int, expectedModel);
        QFETCH(QString, message);
        QFETCH(QByteArray, ending);
        auto w = open();
        if (!choice.isEmpty())
            QTest::mouseClick(model(*w, choice), Qt::LeftButton);
        w->printTestPage(QStringLiteral("Balcao"));
        QTRY_COMPARE_WITH_TIMEOUT(m_prompt.records().size(), 1, 10000);
        QCOMPARE(m_prompt.texts(), QStringList{message});
        QCOMPARE(m_backend.titles, QStringList{QStringLiteral("CUPOM DE VENDA")});
        QCOMPARE(m_backend.received,
                 printing::testPageBytes(static_cast<printing::PrinterModel>(expectedModel)));
        QVERIFY(m_backend.received.endsWith(ending));
        // The "NAO CORTOU PAPEL" notice is in the page exactly when the user gets the plain
        // message, that is for the rows using the Other model.
        const bool notice = m_backend.received.contains("NAO CORTOU PAPEL");
        QCOMPARE(notice, message != QStringLiteral("Impressão Enviada com Sucesso!"));
        // The notice invents no price or telephone number.
        QVERIFY(!m_backend.received.contains("R$"));
        QVERIFY(!m_backend.received.contains("Fone"));
    }

    // The settings closed while the test page still prints: its outcome is
    // told over the main window.
    void testPageOutcomeOutlivesTheWindow() {
        // The job reports Waiting and then Completed, so the window can be destroyed before the
        // outcome arrives. A plain QWidget serves as the parent it reports over.
        m_backend.states = {{ScriptedBackend::Phase::Waiting, {}},
                            {ScriptedBackend::Phase::Completed, {}}};
        QWidget mainWindow;
        auto w = std::make_unique<SettingsWindow>(*m_ini, data::Database::main(), &mainWindow,
                                                  &m_backend);
        QTest::mouseClick(model(*w, QStringLiteral("Daruma")), Qt::LeftButton);
        w->printTestPage(QStringLiteral("Balcao"));
        // Destroying the window here, while the job is still waiting, must not lose the success
        // message.
        w.reset();
        QTRY_COMPARE_WITH_TIMEOUT(
            m_prompt.texts(), QStringList{QStringLiteral("Impressão Enviada com Sucesso!")}, 10000);
    }

    // "Testar Agora!" with no printer installed, or a print server that does
    // not answer: a message saying why and how to add one, no empty dialog.
    void testPageWithoutPrinters_data() {
        QTest::addColumn<bool>("serverAnswers");
        QTest::addColumn<QString>("says");
        QTest::newRow("no printer installed")
            << true << QStringLiteral("Nenhuma impressora está instalada");
        QTest::newRow("print server silent")
            << false << QStringLiteral("nenhuma impressora pode ser usada agora");
    }
    // installed holds whether the print server answered, together with an empty printer list, so
    // there is nothing to print to in either case. The one prompt must be a message rather than
    // the print dialog, and no job may start.
    void testPageWithoutPrinters() {
        QFETCH(bool, serverAnswers);
        QFETCH(QString, says);
        m_backend.installed = {serverAnswers, {}};
        auto w = open();
        // An Ok answer is queued for the message the click should produce.
        m_prompt.answer(ui::Answer::Ok);
        QTest::mouseClick(button(*w, "SpeedButton1"), Qt::LeftButton);
        QCOMPARE(m_prompt.records().size(), 1);
        QCOMPARE(m_prompt.records().at(0).kind, ui::ScriptedPrompt::Record::Kind::Message);
        QVERIFY2(m_prompt.texts().at(0).contains(says), qPrintable(m_prompt.texts().at(0)));
        QCOMPARE(m_backend.jobsStarted, 0);
    }

    void testPageDialogCancelled() {
        auto w = open();
        // Answers every modal dialog with Rejected, as pressing Cancel in the print dialog would.
        m_prompt.onModal([](QDialog&) { return int(QDialog::Rejected); });
        QTest::mouseClick(button(*w, "SpeedButton1"), Qt::LeftButton);
        QCOMPARE(m_prompt.records().size(), 1); // the print dialog, nothing else
        QCOMPARE(m_backend.jobsStarted, 0);
    }
};

// A full QApplication is needed because the tests show windows, move focus and click widgets.
QTEST_MAIN(TestSettingsWindow)
#include "test_settings_window.moc"
