#include "shell/main_window.h"

#include "base/app_paths.h"
#include "base/clock.h"
#include "data/profile_file.h"
#include "shell/picture_view.h"
#include "shell/program_launcher.h"
#include "shell/status_texts.h"
#include "ui/prompt.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <variant>

namespace velkora::shell {

namespace {

const QColor kToolBarColour(0x00, 0x2E, 0x5B);
const QColor kPanelTitleColour(0x00, 0x00, 0x40);

void paint(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette pal = widget->palette();
    pal.setColor(role, colour);
    widget->setPalette(pal);
}

// Caption colour of an enabled control; a disabled one keeps the greyed text.
void paintEnabledText(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Active, role, colour);
    pal.setColor(QPalette::Inactive, role, colour);
    widget->setPalette(pal);
}

QFont boldFont(const QString& family, int points) {
    QFont font(family, points);
    font.setBold(true);
    return font;
}

QLabel* statusPane(QWidget* parent, const char* name) {
    auto* pane = new QLabel(parent);
    pane->setObjectName(QLatin1String(name));
    pane->setFrameShape(QFrame::Panel);
    pane->setFrameShadow(QFrame::Sunken);
    pane->setAlignment(Qt::AlignCenter);
    pane->setContentsMargins(4, 0, 4, 0);
    return pane;
}

} // namespace

TfrmPrincipal::TfrmPrincipal(ProgramLauncher& launcher, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      m_launcher(launcher), m_settings(MainSettings::load(data::ProfileFile::config())) {
    setObjectName(QStringLiteral("TfrmPrincipal"));
    setWindowTitle(QStringLiteral("Velkora 1.0"));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolBar());
    layout->addWidget(buildCentralArea(), 1);
    setCentralWidget(central);
    buildMenu();
    buildStatusBar();

    showPicture();
    Label52->setText(m_settings.dataMovimento);
    VerificaAdmin(); // nobody has logged in yet: administrator functions stay hidden

    // The window sees every key first: shortcuts and the Caps/Num Lock panes.
    qApp->installEventFilter(this);
}

TfrmPrincipal::~TfrmPrincipal() = default;

QWidget* TfrmPrincipal::buildToolBar() {
    PANINICIO = new QFrame(this);
    PANINICIO->setObjectName(QStringLiteral("PANINICIO"));
    PANINICIO->setFixedHeight(169);
    PANINICIO->setAutoFillBackground(true);
    paint(PANINICIO, QPalette::Window, kToolBarColour);
    auto* row = new QHBoxLayout(PANINICIO);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(4);

    const auto button = [&](const char* name, const QString& caption, QStyle::StandardPixmap pic,
                            const QColor& colour) {
        auto* b = new QToolButton(PANINICIO);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setIcon(style()->standardIcon(pic));
        b->setIconSize(QSize(64, 64));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFixedHeight(157);
        b->setMinimumWidth(118);
        b->setFont(boldFont(QStringLiteral("Arial"), 10));
        b->setFocusPolicy(Qt::NoFocus);
        paintEnabledText(b, QPalette::ButtonText, colour);
        row->addWidget(b);
        return b;
    };
    const QColor blue(Qt::blue);
    SpeedButton1 =
        button("SpeedButton1", QStringLiteral("&Clientes (F2)"), QStyle::SP_DirHomeIcon, blue);
    SpeedButton4 =
        button("SpeedButton4", QStringLiteral("&Vendas (F3)"), QStyle::SP_DialogApplyButton, blue);
    SpeedButton2 =
        button("SpeedButton2", QStringLiteral("&Entregas (F4)"), QStyle::SP_ArrowForward, blue);
    SBfuncionario = button("SBfuncionario", QStringLiteral("F&uncionários"),
                           QStyle::SP_FileDialogDetailedView, blue);
    SBprodutos = button("SBprodutos", QStringLiteral("&Produtos"), QStyle::SP_FileIcon, blue);
    SBcaixa = button("SBcaixa", QStringLiteral("C&aixa Diário"), QStyle::SP_DialogSaveButton, blue);
    SbtConfig = button("SbtConfig", QStringLiteral("C&onfiguções"),
                       QStyle::SP_FileDialogContentsView, blue);
    SpeedButton6 =
        button("SpeedButton6", QStringLiteral("&Sair"), QStyle::SP_DialogCloseButton, Qt::red);
    row->addStretch(1);

    // The windows behind these buttons are not part of the program yet.
    for (QToolButton* b :
         {SpeedButton1, SpeedButton2, SBfuncionario, SBprodutos, SBcaixa, SbtConfig})
        b->setEnabled(false);
    connect(SpeedButton4, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton4Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TfrmPrincipal::close);
    return PANINICIO;
}

QWidget* TfrmPrincipal::buildCentralArea() {
    Panel4 = new QFrame(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setAutoFillBackground(true);
    paint(Panel4, QPalette::Window, Qt::white);
    auto* grid = new QGridLayout(Panel4);
    grid->setContentsMargins(8, 8, 8, 8);

    // Everything shares one cell: the picture fills it, the rest floats over.
    Image1 = new PictureView(Panel4);
    Image1->setObjectName(QStringLiteral("Image1"));
    grid->addWidget(Image1, 0, 0);

    auto* title = new QLabel(QStringLiteral("Painel (Mesas)"), Panel4);
    title->setObjectName(QStringLiteral("lblPainelMesas"));
    title->setFont(boldFont(QStringLiteral("Verdana"), 14));
    paint(title, QPalette::WindowText, kPanelTitleColour);
    grid->addWidget(title, 0, 0, Qt::AlignTop | Qt::AlignLeft);

    auto* dateBox = new QWidget(Panel4);
    auto* dateColumn = new QVBoxLayout(dateBox);
    dateColumn->setContentsMargins(0, 0, 0, 0);
    auto* dateTitle = new QLabel(QStringLiteral("Data do Caixa"), dateBox);
    dateTitle->setObjectName(QStringLiteral("lblDataCaixa"));
    QFont underlined = boldFont(QStringLiteral("Verdana"), 11);
    underlined.setUnderline(true);
    dateTitle->setFont(underlined);
    paint(dateTitle, QPalette::WindowText, Qt::blue);
    Label52 = new QLabel(dateBox);
    Label52->setObjectName(QStringLiteral("Label52"));
    Label52->setFont(boldFont(QStringLiteral("Verdana"), 14));
    paint(Label52, QPalette::WindowText, Qt::red);
    dateColumn->addWidget(dateTitle, 0, Qt::AlignRight);
    dateColumn->addWidget(Label52, 0, Qt::AlignRight);
    grid->addWidget(dateBox, 0, 0, Qt::AlignTop | Qt::AlignRight);

    // The two halves of the table map live here; they stay empty and hidden
    // until the map is drawn.
    Panel5 = new QWidget(Panel4);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->hide();
    pnlMesas = new QWidget(Panel4);
    pnlMesas->setObjectName(QStringLiteral("pnlMesas"));
    pnlMesas->hide();

    LabAcesso = new QLabel(Panel4);
    LabAcesso->setObjectName(QStringLiteral("LabAcesso"));
    LabAcesso->hide();

    pnlEntrega = buildSalePanel();
    grid->addWidget(pnlEntrega, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
    return Panel4;
}

QFrame* TfrmPrincipal::buildSalePanel() {
    auto* panel = new QFrame(Panel4);
    panel->setObjectName(QStringLiteral("pnlEntrega"));
    panel->setFixedSize(281, 190);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setAutoFillBackground(true);
    paint(panel, QPalette::Window, QApplication::palette().color(QPalette::Button));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(6, 6, 6, 6);

    const auto option = [&](const char* panelName, const char* name, const QString& caption,
                            QStyle::StandardPixmap pic) {
        auto* sub = new QFrame(panel);
        sub->setObjectName(QLatin1String(panelName));
        sub->setFrameShape(QFrame::StyledPanel);
        auto* row = new QHBoxLayout(sub);
        auto* picture = new QLabel(sub);
        picture->setPixmap(style()->standardIcon(pic).pixmap(40, 40));
        auto* radio = new QRadioButton(caption, sub);
        radio->setObjectName(QLatin1String(name));
        radio->setFont(boldFont(QStringLiteral("Verdana"), 10));
        row->addWidget(picture);
        row->addWidget(radio, 1);
        column->addWidget(sub);
        return radio;
    };
    RadioButton1 = option("pnlPedidosEntregas", "RadioButton1", QStringLiteral("Pedidos Entregas"),
                          QStyle::SP_ArrowForward);
    RadioButton2 = option("pnlMesasBalcao", "RadioButton2", QStringLiteral("Mesas/Balcão"),
                          QStyle::SP_DirHomeIcon);
    RadioButton2->setChecked(true);
    // The options sit on different sub-panels; choosing one clears the other.
    auto* options = new QButtonGroup(panel);
    options->addButton(RadioButton1);
    options->addButton(RadioButton2);

    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Ok"), panel);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    // The delivery and comanda windows "Ok" opens (chosenSaleWindow()) are
    // not part of the program yet.
    Button1->setEnabled(false);
    Button2 = new QPushButton(QStringLiteral("Cancela"), panel);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    connect(Button2, &QPushButton::clicked, this, &TfrmPrincipal::Button2Click);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    column->addLayout(buttons);

    panel->hide();
    return panel;
}

void TfrmPrincipal::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    stHint = statusPane(bar, "stHint");
    stHint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    stHint->setText(versionHintText(QFileInfo(AppPaths::programFile()).lastModified()));
    stUser = statusPane(bar, "stUser");
    stUser->setFixedWidth(201);
    stNum = statusPane(bar, "stNum");
    stNum->setText(QStringLiteral("NUM"));
    stCaps = statusPane(bar, "stCaps");
    stCaps->setText(QStringLiteral("CAPS"));
    stData = statusPane(bar, "stData");
    stClock = statusPane(bar, "stClock");
    // Left to right; read from the right: clock, date, Caps Lock, Num Lock,
    // user, and the hint filling the rest.
    bar->addWidget(stHint, 1);
    for (QLabel* pane : {stUser, stNum, stCaps, stData, stClock})
        bar->addPermanentWidget(pane);

    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &TfrmPrincipal::refreshClock);
    m_clockTimer->start();
    refreshClock();
    refreshKeyPanes();
}

void TfrmPrincipal::showPicture() {
    if (m_settings.imagem.isEmpty())
        return; // no picture configured
    const auto loaded = loadPicture(m_settings.imagem);
    if (const auto* image = std::get_if<QImage>(&loaded))
        Image1->setImage(*image);
    else
        ui::Prompt::error(this, QStringLiteral("Velkora"), std::get<QString>(loaded));
}

void TfrmPrincipal::refreshClock() {
    stClock->setText(clockText(Clock::time()));
    stData->setText(todayText(Clock::today()));
}

void TfrmPrincipal::refreshKeyPanes() {
    // An unknown state is shown like "off": dimmed.
    stCaps->setEnabled(m_keyStates.capsLock().value_or(false));
    stNum->setEnabled(m_keyStates.numLock().value_or(false));
}

QString TfrmPrincipal::labAcesso() const {
    return LabAcesso->text();
}

void TfrmPrincipal::setLabAcesso(const QString& admin) {
    LabAcesso->setText(admin);
}

void TfrmPrincipal::VerificaAdmin() {
    const bool admin = LabAcesso->text() == QLatin1String("S");
    for (QToolButton* b : {SbtConfig, SBcaixa, SBfuncionario, SBprodutos})
        b->setVisible(admin);
    for (QMenu* m : {Financeiro1, Configuraes1, Relatrios1, Cadastros1, F1})
        m->menuAction()->setVisible(admin);
    Produtos3->setVisible(admin);
}

SaleWindow TfrmPrincipal::chosenSaleWindow() const {
    return saleWindowFor(RadioButton1->isChecked());
}

void TfrmPrincipal::SpeedButton4Click() {
    pnlEntrega->show();
    pnlEntrega->raise();
}

void TfrmPrincipal::Button2Click() {
    pnlEntrega->hide();
}

} // namespace velkora::shell
