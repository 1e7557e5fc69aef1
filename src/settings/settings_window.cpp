/*
 * Builds the settings dialog from one load of the settings file and shows the values in four tabs
 * of line edits, combo boxes, radio buttons and a checkbox. The main Salvar gathers the edits
 * through values(), checks them, normalizes the Pix fields and writes them. It then makes them the
 * new baseline in m_loaded, so later saves compare against what was last written. The printer
 * model takes another path: each radio click edits the printer-model row at once, its own Salvar
 * posts it, and closing the dialog cancels any pending choice. The test page takes the model from
 * that row and the code page from the file.
 */
#include "settings/settings_window.h"

#include "data/data_error.h"
#include "data/database.h"
#include "data/profile_file.h"
#include "pix/br_code.h"
#include "printing/code_page.h"
#include "printing/printer_settings.h"
#include "printing/test_page.h"
#include "printing/text_encoder.h"
#include "printing/ui/printer_choice.h"
#include "printing/ui/receipt_sender.h"
#include "settings/printer_model_row.h"
#include "ui/enter_moves_on.h"
#include "ui/prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velkora::settings {

namespace {

// Title of the window and of every error box it shows.
const QString kCaption = QStringLiteral("Configurações");
// Radio items of the printer model, in order, and the codes they store.
const QStringList kModelCaptions = {QStringLiteral("Daruma"), QStringLiteral("Epson TM-T20"),
                                    QStringLiteral("Bematech"), QStringLiteral("Outras")};
// Kept in step with kModelCaptions: radio button id i stores kModelCodes[i], so both lists must
// keep the same order and length.
const QStringList kModelCodes = {QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("B"),
                                 QStringLiteral("N")};

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Copies the label's own font before bolding it, so the heading keeps the inherited family and
    // size.
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // With auto-default off, a focused button never becomes the dialog's default, so Enter in the
    // dialog does not click it.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// SettingsValues::load throws data::DataError when the file cannot be read, and that escapes the
// constructor before any page exists; every build*Page method fills its edits from m_loaded, so it
// must be loaded first.
SettingsWindow::SettingsWindow(data::ProfileFile& ini, data::Database& db, QWidget* parent,
                               printing::PrinterBackend* backend)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_ini(ini), m_backend(backend ? backend : &printing::PrinterBackend::platform()),
      m_loaded(SettingsValues::load(ini)), m_model(std::make_unique<PrinterModelRow>(db)) {
    setObjectName(QStringLiteral("TfrmConfig"));
    setWindowTitle(kCaption);
    resize(472, 403);

    auto* column = new QVBoxLayout(this);
    auto* title = heading(QStringLiteral("Configurações Gerais"), this);
    title->setObjectName(QStringLiteral("lblTitulo"));
    column->addWidget(title);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(buildGeneralPage(), QStringLiteral("Geral"));
    m_pages->addTab(buildMessagesPage(), QStringLiteral("Mensagem Cupom"));
    m_pages->addTab(buildPrinterPage(), QStringLiteral("Impressora"));
    m_pages->addTab(buildPixPage(), QStringLiteral("Pix"));
    // Called again once all four tabs are added, because showPixProblem finds the Pix tab through
    // indexOf(m_pixPage); during buildPixPage that page is not yet a tab, so its icon could not be
    // set then.
    showPixProblem(m_loaded.pixSettings());
    column->addWidget(m_pages, 1);

    auto* save = button(QStringLiteral("Salvar"), "sbGravar", this);
    auto* leave = button(QStringLiteral("Sair"), "sbTeste", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(leave);
    column->addLayout(buttons);
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    column->addWidget(status);

    ui::enterMovesOn(this);
    connect(save, &QPushButton::clicked, this, &SettingsWindow::onSaveClicked);
    // Sair goes through accept() into the overridden done(), which drops an unsaved model choice;
    // the main settings are not saved on leaving.
    connect(leave, &QPushButton::clicked, this, &QDialog::accept);
}

SettingsWindow::~SettingsWindow() = default;

QLineEdit* SettingsWindow::edit(QWidget* parent, const char* name, const QString& text) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    // The cursor is put at the start so a long loaded value shows its beginning rather than its
    // end.
    e->setCursorPosition(0);
    return e;
}

QWidget* SettingsWindow::buildGeneralPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* form = new QFormLayout(page);
    form->addRow(heading(QStringLiteral("EMPRESA"), page));
    m_nome = edit(page, "eNome", m_loaded.nome);
    m_endereco = edit(page, "eEndereco", m_loaded.endereco);
    m_bairro = edit(page, "eBairro", m_loaded.bairro);
    m_cidade = edit(page, "eCidade", m_loaded.cidade);
    m_telefone = edit(page, "eTelefone", m_loaded.telefone);
    form->addRow(QStringLiteral("Razão Social"), m_nome);
    form->addRow(QStringLiteral("Endereço"), m_endereco);
    form->addRow(QStringLiteral("Bairro"), m_bairro);
    form->addRow(QStringLiteral("Cidade"), m_cidade);
    form->addRow(QStringLiteral("Telefone"), m_telefone);

    form->addRow(heading(QStringLiteral("COMISSÕES"), page));
    // No validator here; the commission is checked only by problem() when Salvar is pressed.
    m_comissao = edit(page, "eValor", m_loaded.comissao);
    auto* percent = new QHBoxLayout;
    percent->addWidget(m_comissao);
    percent->addWidget(new QLabel(QStringLiteral("%"), page));
    percent->addStretch(1);
    form->addRow(QStringLiteral("Comissão Funcionário"), percent);

    form->addRow(heading(QStringLiteral("IMAGEM (TELA PRINCIPAL)"), page));
    // A file path keeps its case as typed: file names differ by case on Linux.
    m_imagem = edit(page, "eImagem", m_loaded.imagem);
    auto* change = button(QStringLiteral("Alterar"), "btnAlterar", page);
    connect(change, &QPushButton::clicked, this, &SettingsWindow::onPictureClicked);
    auto* picture = new QHBoxLayout;
    picture->addWidget(m_imagem, 1);
    picture->addWidget(change);
    form->addRow(QStringLiteral("Arquivo"), picture);
    return page;
}

QWidget* SettingsWindow::buildMessagesPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto* form = new QFormLayout(page);
    m_msg1 = edit(page, "msg01", m_loaded.msg1);
    m_msg2 = edit(page, "msg02", m_loaded.msg2);
    for (QLineEdit* e : {m_msg1, m_msg2})
        e->setMaxLength(50);
    form->addRow(QStringLiteral("Mensagem Cupom 01 "), m_msg1);
    form->addRow(QStringLiteral("Mensagem Cupom 02 "), m_msg2);
    return page;
}

QWidget* SettingsWindow::buildPrinterPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet3"));
    auto* column = new QVBoxLayout(page);

    auto* models = new QGroupBox(QStringLiteral("Modelo de Sua Impressora é: "), page);
    models->setObjectName(QStringLiteral("rgModelo"));
    auto* modelColumn = new QVBoxLayout(models);
    m_models = new QButtonGroup(models);
    // current() returns the pending or stored code; a code not in kModelCodes, or an empty table,
    // leaves no radio checked.
    const QString current = m_model->current();
    for (int i = 0; i < kModelCaptions.size(); ++i) {
        auto* radio = new QRadioButton(kModelCaptions.at(i), models);
        radio->setChecked(kModelCodes.at(i) == current);
        m_models->addButton(radio, i);
        modelColumn->addWidget(radio);
    }
    // idClicked comes from user clicks, not from setChecked, so checking a radio in the loop above
    // does not start an edit of the model row.
    connect(m_models, &QButtonGroup::idClicked, this, &SettingsWindow::onModelChosen);
    column->addWidget(models);

    // Stored only; nothing reads it, so it stays out of sight.
    auto* automatic = new QGroupBox(
        QStringLiteral("Imprimir Cupom Não fiscal  Automatico ao fechar a venda?"), page);
    automatic->setObjectName(QStringLiteral("rgImprimir"));
    auto* automaticRow = new QHBoxLayout(automatic);
    automaticRow->addWidget(new QRadioButton(QStringLiteral("Sim"), automatic));
    automaticRow->addWidget(new QRadioButton(QStringLiteral("Não"), automatic));
    automatic->hide();
    column->addWidget(automatic);

    m_modelSaveButton = button(QStringLiteral("Salvar"), "btSalvar", page);
    // Enabled by onModelChosen once a choice is written to the pending row, and disabled again
    // after it is posted.
    m_modelSaveButton->setEnabled(false);
    connect(m_modelSaveButton, &QPushButton::clicked, this, &SettingsWindow::onModelSaveClicked);
    m_testButton = button(QStringLiteral("Testar Agora!"), "SpeedButton1", page);
    connect(m_testButton, &QPushButton::clicked, this, &SettingsWindow::onTestClicked);
    auto* modelButtons = new QHBoxLayout;
    modelButtons->addWidget(m_modelSaveButton);
    modelButtons->addWidget(m_testButton);
    modelButtons->addStretch(1);
    column->addLayout(modelButtons);

    auto* devices =
        new QGroupBox(QStringLiteral("Impressoras (valem a partir do próximo início)"), page);
    devices->setObjectName(QStringLiteral("gbImpressoras"));
    auto* form = new QFormLayout(devices);
    m_balcao = edit(devices, "eBalcao", m_loaded.balcao);
    m_cozinha = edit(devices, "eCozinha", m_loaded.cozinha);
    m_espacamento = edit(devices, "eEspacamento", m_loaded.espacamento);
    // The validator limits typing to 0 to 99, the same range problem() checks; setText does not
    // pass through the validator, and an empty field is allowed while typing, so both still reach
    // the check at save time.
    m_espacamento->setValidator(new QIntValidator(0, 99, m_espacamento));
    form->addRow(QStringLiteral("Impressora Balcão"), m_balcao);
    form->addRow(QStringLiteral("Impressora Cozinha"), m_cozinha);
    form->addRow(QStringLiteral("Linhas ao final"), m_espacamento);
    m_codificacao = new QComboBox(devices);
    m_codificacao->setObjectName(QStringLiteral("cbCodificacao"));
    for (const printing::CodePage page :
         {printing::CodePage::Windows1252, printing::CodePage::Pc850, printing::CodePage::Pc860})
        m_codificacao->addItem(printing::codePageName(page));
    // A value the program does not know stays on offer as it is written.
    const auto known = printing::codePageFromText(m_loaded.codificacao);
    if (!known)
        m_codificacao->addItem(m_loaded.codificacao);
    // A recognised value is shown under the name codePageName gives it; an unknown one was added
    // just above, so setCurrentText finds it and values() writes it back unchanged.
    m_codificacao->setCurrentText(known ? printing::codePageName(*known) : m_loaded.codificacao);
    form->addRow(QStringLiteral("Codificação"), m_codificacao);
    column->addWidget(devices);
    column->addStretch(1);
    return page;
}

QWidget* SettingsWindow::buildPixPage() {
    auto* page = new QWidget;
    m_pixPage = page;
    page->setObjectName(QStringLiteral("TabSheet4"));
    auto* column = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("Pix"), page);
    group->setObjectName(QStringLiteral("gbPix"));
    auto* form = new QFormLayout(group);
    // The Pix edits start empty and are filled by showPixValues at the end of this build, the same
    // routine onSaveClicked uses to show the normalized values.
    m_pixChave = edit(group, "ePixChave", QString());
    m_pixChave->setPlaceholderText(
        QStringLiteral("CPF, CNPJ, +55 DDD telefone, e-mail ou chave aleatória"));
    m_pixNome = edit(group, "ePixNome", QString());
    // The same length constants that normalizePix passes to receiverText, so typing cannot go past
    // what the code keeps.
    m_pixNome->setMaxLength(pix::kNameLength);
    m_pixCidade = edit(group, "ePixCidade", QString());
    m_pixCidade->setMaxLength(pix::kCityLength);
    m_pixCupom = new QCheckBox(QStringLiteral("Imprimir o código Pix no cupom e na conta"), group);
    m_pixCupom->setObjectName(QStringLiteral("cbPixCupom"));
    m_pixPapel = new QComboBox(group);
    m_pixPapel->setObjectName(QStringLiteral("cbPixPapel"));
    // The item data, not the caption, is what values() stores in pixPapel.
    m_pixPapel->addItem(QStringLiteral("80 mm"), QStringLiteral("80"));
    m_pixPapel->addItem(QStringLiteral("58 mm"), QStringLiteral("58"));
    form->addRow(QStringLiteral("Chave Pix"), m_pixChave);
    form->addRow(QStringLiteral("Nome do recebedor"), m_pixNome);
    form->addRow(QStringLiteral("Cidade do recebedor"), m_pixCidade);
    form->addRow(m_pixCupom);
    form->addRow(QStringLiteral("Largura do papel"), m_pixPapel);
    auto* note = new QLabel(QStringLiteral("Sem chave, o Pix não é oferecido no pagamento. Nome e "
                                           "cidade vão em maiúsculas, sem acentos."),
                            group);
    note->setWordWrap(true);
    form->addRow(note);
    m_pixProblem = new QLabel(group);
    m_pixProblem->setObjectName(QStringLiteral("lblPixProblema"));
    m_pixProblem->setWordWrap(true);
    form->addRow(m_pixProblem);
    column->addWidget(group);
    column->addStretch(1);
    showPixValues(m_loaded);
    return page;
}

void SettingsWindow::showPixValues(const SettingsValues& v) {
    m_pixChave->setText(v.pixChave);
    m_pixNome->setText(v.pixNome);
    m_pixCidade->setText(v.pixCidade);
    // Compared without case, so sim or Sim in the file also ticks the box; values() writes back
    // SIM or NAO in either case.
    m_pixCupom->setChecked(v.pixCupom.compare(u"SIM", Qt::CaseInsensitive) == 0);
    // Only an exact 58 selects the second item; any other stored value, empty included, shows 80
    // mm, so a later save writes 80 because it differs from what was loaded.
    m_pixPapel->setCurrentIndex(v.pixPapel == u"58" ? 1 : 0);
    showPixProblem(v.pixSettings());
}

void SettingsWindow::showPixProblem(const pix::PixSettings& pix) {
    // A key written by hand into the file that Pix cannot use turns Pix off
    // everywhere; the group says why, and the tab carries a warning sign.
    const bool off = !pix.problem.isEmpty();
    // With a problem, the label shows it plus the warning text in red; with none, it shows
    // pix.cut, which says what the code cuts of the name or city, and the label is hidden when
    // that text is empty.
    m_pixProblem->setText(
        off ? pix.problem + QStringLiteral("\nO Pix está desligado: o pagamento não oferece PIX e "
                                           "os cupons saem sem o código até a chave ser "
                                           "corrigida e salva.")
            : pix.cut);
    m_pixProblem->setStyleSheet(off ? QStringLiteral("color: #b00000;") : QString());
    m_pixProblem->setVisible(!m_pixProblem->text().isEmpty());
    if (const int tab = m_pages->indexOf(m_pixPage); tab >= 0)
        m_pages->setTabIcon(tab,
                            off ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon());
}

// Reads every widget into a new SettingsValues without trimming; the checkbox and the paper combo
// are turned into the codes the file uses.
SettingsValues SettingsWindow::values() const {
    SettingsValues v;
    v.nome = m_nome->text();
    v.endereco = m_endereco->text();
    v.bairro = m_bairro->text();
    v.cidade = m_cidade->text();
    v.telefone = m_telefone->text();
    v.imagem = m_imagem->text();
    v.comissao = m_comissao->text();
    v.msg1 = m_msg1->text();
    v.msg2 = m_msg2->text();
    v.balcao = m_balcao->text();
    v.cozinha = m_cozinha->text();
    v.espacamento = m_espacamento->text();
    v.codificacao = m_codificacao->currentText();
    v.pixChave = m_pixChave->text();
    v.pixNome = m_pixNome->text();
    v.pixCidade = m_pixCidade->text();
    v.pixCupom = m_pixCupom->isChecked() ? QStringLiteral("SIM") : QStringLiteral("NAO");
    v.pixPapel = m_pixPapel->currentData().toString();
    return v;
}

// The raw values are checked before anything else, then the Pix fields are normalized and shown
// back before writing, so the user sees what goes to the file. m_loaded changes only after a full
// write, so after a failure the next save still compares against the values first shown.
void SettingsWindow::onSaveClicked() {
    SettingsValues v = values();
    if (const auto problem = v.problem()) {
        ui::Prompt::error(this, kCaption, *problem);
        return;
    }
    v.normalizePix();
    showPixValues(v);
    try {
        v.save(m_ini, m_loaded);
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, kCaption, e.message());
        return;
    }
    m_loaded = v;
}

void SettingsWindow::onPictureClicked() {
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Open;
    request.title = QStringLiteral("Imagem da Tela Principal");
    request.filter = QStringLiteral("Todas as imagens (*.gif *.png *.jpg *.jpeg *.bmp "
                                    "*.GIF *.PNG *.JPG *.JPEG *.BMP);;GIF (*.gif *.GIF);;"
                                    "PNG (*.png *.PNG);;JPG (*.jpg *.JPG);;"
                                    "JPEG (*.jpeg *.JPEG);;BMP (*.bmp *.BMP)");
    // absoluteFilePath turns a relative result into a full path against the working directory.
    if (const auto file = ui::Prompt::current().fileName(this, request))
        m_imagem->setText(QFileInfo(*file).absoluteFilePath());
}

void SettingsWindow::onModelChosen(int id) {
    try {
        // id is the button id given in buildPrinterPage, 0 to 3, so at() maps it straight to a
        // code; after a data error the model Salvar stays as it was.
        m_model->choose(kModelCodes.at(id));
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, kCaption, e.message());
        return;
    }
    m_modelSaveButton->setEnabled(true);
}

void SettingsWindow::onModelSaveClicked() {
    try {
        m_model->save();
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, kCaption, e.message());
        return;
    }
    // On an error the button stays enabled, so the save can be tried again.
    m_modelSaveButton->setEnabled(false);
}

void SettingsWindow::onTestClicked() {
    // Nothing prints when the user cancels the printer choice.
    if (const auto printer = printing::choosePrinter(this, *m_backend))
        printTestPage(*printer);
}

void SettingsWindow::printTestPage(const QString& printer) {
    // The model as the radio group shows it, saved or not.
    const printing::PrinterModel model = printing::printerModelFromCode(m_model->current());
    printing::PrinterSettings settings;
    try {
        // The code page comes from the file as last saved, not from the combo box, so an unsaved
        // change of code page does not affect the test page.
        settings = printing::PrinterSettings::load(m_ini.read());
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, kCaption, e.message());
        return;
    }
    const printing::TextEncoder encoder(settings.codePage);
    printing::sendReceipt(printing::outcomeWindow(this), printer,
                          printing::testPageBytes(model, encoder), model, {}, *m_backend);
}

// Closing by Sair, by the title-bar button or by Escape ends here, so this is the one place where
// the pending model is cancelled.
void SettingsWindow::done(int result) {
    // A model chosen and not saved is forgotten.
    m_model->discard();
    QDialog::done(result);
}

} // namespace velkora::settings
