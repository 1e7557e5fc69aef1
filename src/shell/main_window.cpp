/*
 * Builds the main window: a blue tool bar of large buttons, a central area where picture, title,
 * business date, table map and sale panel share one grid cell, the menu, and a status bar of hint,
 * user, lock and clock panes. The settings are loaded once in the constructor, before any builder
 * reads them. Ok on the sale panel sends the checked option to the delivery or the comanda
 * launcher. applyAccessRights shows or hides the administrator-only controls from the session's
 * user, and a one-second timer keeps the clock and date panes current.
 */
#include "shell/main_window.h"

#include "base/app_paths.h"
#include "base/clock.h"
#include "base/program_identity.h"
#include "data/profile_file.h"
#include "service/comanda_window.h"
#include "session/session_flow.h"
#include "shell/comanda_launcher.h"
#include "shell/delivery_launcher.h"
#include "shell/picture_view.h"
#include "shell/program_launcher.h"
#include "shell/status_texts.h"
#include "shell/table_map.h"
#include "ui/company_colours.h"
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

// Sets the role in every colour group, so the colour shows even when the widget is disabled.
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

// m_settings is declared before the widget pointers and is initialized here, so the builders in
// the body can already read the shop details, picture and business date.
MainWindow::MainWindow(ProgramLauncher& launcher, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      m_launcher(launcher), m_settings(MainSettings::load(data::ProfileFile::config())) {
    setObjectName(QStringLiteral("TfrmPrincipal"));
    setWindowTitle(mainWindowTitle());

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // applyAccessRights, called below, reads the tool buttons and the menu pointers, so every
    // builder has to run before it.
    layout->addWidget(buildToolBar());
    layout->addWidget(buildCentralArea(), 1);
    setCentralWidget(central);
    buildMenu();
    buildStatusBar();

    // Runs after buildCentralArea, which creates m_picture and m_businessDateLabel.
    showPicture();
    // The label shows the stored text as it is, not a parsed date.
    m_businessDateLabel->setText(m_settings.dataMovimento);

    // applyAccessRights reads through m_session, which starts null, so this call has to come
    // before it.
    connectSession();
    applyAccessRights(); // nobody has logged in yet: administrator functions stay hidden

    // The window sees every key first: shortcuts and the Caps/Num Lock panes.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() = default;

QWidget* MainWindow::buildToolBar() {
    m_toolBar = new QFrame(this);
    m_toolBar->setObjectName(QStringLiteral("PANINICIO"));
    m_toolBar->setFixedHeight(169);
    m_toolBar->setAutoFillBackground(true);
    // The blue fill shows only because autoFillBackground is set on the line above.
    paint(m_toolBar, QPalette::Window, ui::kCompanyBlue);
    auto* row = new QHBoxLayout(m_toolBar);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(4);

    // Each button gets a standard style icon at 64 pixels with its text beneath, and no focus, so
    // clicking it leaves keyboard focus where it was.
    const auto button = [&](const char* name, const QString& caption, QStyle::StandardPixmap pic,
                            const QColor& colour) {
        auto* b = new QToolButton(m_toolBar);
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
    // The & in each caption marks the Alt mnemonic; the keys in brackets are handled by the
    // window's event filter.
    m_customersButton =
        button("SpeedButton1", QStringLiteral("&Clientes (F2)"), QStyle::SP_DirHomeIcon, blue);
    m_salesButton =
        button("SpeedButton4", QStringLiteral("&Vendas (F3)"), QStyle::SP_DialogApplyButton, blue);
    m_deliveriesButton =
        button("SpeedButton2", QStringLiteral("&Entregas (F4)"), QStyle::SP_ArrowForward, blue);
    m_employeesButton = button("SBfuncionario", QStringLiteral("F&uncionários"),
                               QStyle::SP_FileDialogDetailedView, blue);
    m_productsButton = button("SBprodutos", QStringLiteral("&Produtos"), QStyle::SP_FileIcon, blue);
    m_dailyCashButton =
        button("SBcaixa", QStringLiteral("C&aixa Diário"), QStyle::SP_DialogSaveButton, blue);
    m_settingsButton = button("SbtConfig", QStringLiteral("C&onfiguções"),
                              QStyle::SP_FileDialogContentsView, blue);
    m_exitButton =
        button("SpeedButton6", QStringLiteral("&Sair"), QStyle::SP_DialogCloseButton, Qt::red);
    row->addStretch(1);

    connect(m_deliveriesButton, &QToolButton::clicked, this, &MainWindow::openDeliveries);
    connect(m_settingsButton, &QToolButton::clicked, this, &MainWindow::onSettingsTriggered);
    connect(m_salesButton, &QToolButton::clicked, this, &MainWindow::onSalesClicked);
    // Exit goes through close, so closeEvent decides how the program ends.
    connect(m_exitButton, &QToolButton::clicked, this, &MainWindow::close);
    return m_toolBar;
}

QWidget* MainWindow::buildCentralArea() {
    m_centralPanel = new QFrame(this);
    m_centralPanel->setObjectName(QStringLiteral("Panel4"));
    m_centralPanel->setAutoFillBackground(true);
    paint(m_centralPanel, QPalette::Window, Qt::white);
    auto* grid = new QGridLayout(m_centralPanel);
    grid->setContentsMargins(8, 8, 8, 8);

    // Everything shares one cell: the picture fills it, the rest floats over.
    m_picture = new PictureView(m_centralPanel);
    m_picture->setObjectName(QStringLiteral("Image1"));
    // Added first, so it lies beneath the widgets added later to the same cell.
    grid->addWidget(m_picture, 0, 0);

    auto* title = new QLabel(QStringLiteral("Painel (Mesas)"), m_centralPanel);
    title->setObjectName(QStringLiteral("lblPainelMesas"));
    title->setFont(boldFont(QStringLiteral("Verdana"), 14));
    paint(title, QPalette::WindowText, ui::kPanelTitleNavy);
    grid->addWidget(title, 0, 0, Qt::AlignTop | Qt::AlignLeft);

    auto* dateBox = new QWidget(m_centralPanel);
    auto* dateColumn = new QVBoxLayout(dateBox);
    dateColumn->setContentsMargins(0, 0, 0, 0);
    auto* dateTitle = new QLabel(QStringLiteral("Data do Caixa"), dateBox);
    dateTitle->setObjectName(QStringLiteral("lblDataCaixa"));
    QFont underlined = boldFont(QStringLiteral("Verdana"), 11);
    underlined.setUnderline(true);
    dateTitle->setFont(underlined);
    paint(dateTitle, QPalette::WindowText, Qt::blue);
    m_businessDateLabel = new QLabel(dateBox);
    m_businessDateLabel->setObjectName(QStringLiteral("Label52"));
    m_businessDateLabel->setFont(boldFont(QStringLiteral("Verdana"), 14));
    paint(m_businessDateLabel, QPalette::WindowText, Qt::red);
    dateColumn->addWidget(dateTitle, 0, Qt::AlignRight);
    dateColumn->addWidget(m_businessDateLabel, 0, Qt::AlignRight);
    grid->addWidget(dateBox, 0, 0, Qt::AlignTop | Qt::AlignRight);

    // The table map, its first half shown from the start.
    m_tableMap = new TableMap(m_centralPanel);
    m_tableMap->setShopDetails(m_settings.shopDetails());
    grid->addWidget(m_tableMap, 0, 0, Qt::AlignCenter);
    m_tableMap->toggleFirstHalf();

    m_accessLabel = new QLabel(m_centralPanel);
    m_accessLabel->setObjectName(QStringLiteral("LabAcesso"));
    m_accessLabel->hide();

    // Added last to the cell, so when shown it sits above the table map and the picture.
    m_salePanel = buildSalePanel();
    grid->addWidget(m_salePanel, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
    return m_centralPanel;
}

QFrame* MainWindow::buildSalePanel() {
    auto* panel = new QFrame(m_centralPanel);
    panel->setObjectName(QStringLiteral("pnlEntrega"));
    panel->setFixedSize(281, 190);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setAutoFillBackground(true);
    // The background takes the application's button colour, which sets the panel apart from the
    // white central panel.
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
    m_deliveryOption = option("pnlPedidosEntregas", "RadioButton1",
                              QStringLiteral("Pedidos Entregas"), QStyle::SP_ArrowForward);
    m_tableOption = option("pnlMesasBalcao", "RadioButton2", QStringLiteral("Mesas/Balcão"),
                           QStyle::SP_DirHomeIcon);
    // The table option starts checked, so the delivery option reads unchecked until the user picks
    // it.
    m_tableOption->setChecked(true);
    // The options sit on different sub-panels; choosing one clears the other.
    auto* options = new QButtonGroup(panel);
    options->addButton(m_deliveryOption);
    options->addButton(m_tableOption);

    auto* buttons = new QHBoxLayout;
    m_saleOkButton = new QPushButton(QStringLiteral("Ok"), panel);
    m_saleOkButton->setObjectName(QStringLiteral("Button1"));
    m_saleOkButton->setAutoDefault(false);
    connect(m_saleOkButton, &QPushButton::clicked, this, &MainWindow::onSaleOkClicked);
    m_saleCancelButton = new QPushButton(QStringLiteral("Cancela"), panel);
    m_saleCancelButton->setObjectName(QStringLiteral("Button2"));
    m_saleCancelButton->setAutoDefault(false);
    connect(m_saleCancelButton, &QPushButton::clicked, this, &MainWindow::onSaleCancelClicked);
    buttons->addWidget(m_saleOkButton);
    buttons->addWidget(m_saleCancelButton);
    column->addLayout(buttons);

    // Starts hidden. Vendas shows it, and both Ok and Cancela hide it again.
    panel->hide();
    return panel;
}

void MainWindow::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    m_hintPane = statusPane(bar, "stHint");
    m_hintPane->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The hint text is built from the modification time of the program file.
    m_hintPane->setText(versionHintText(QFileInfo(AppPaths::programFile()).lastModified()));
    m_userPane = statusPane(bar, "stUser");
    m_userPane->setFixedWidth(201);
    m_numPane = statusPane(bar, "stNum");
    m_numPane->setText(QStringLiteral("NUM"));
    m_capsPane = statusPane(bar, "stCaps");
    m_capsPane->setText(QStringLiteral("CAPS"));
    m_datePane = statusPane(bar, "stData");
    m_clockPane = statusPane(bar, "stClock");
    // Left to right; read from the right: clock, date, Caps Lock, Num Lock,
    // user, and the hint filling the rest.
    bar->addWidget(m_hintPane, 1);
    for (QLabel* pane : {m_userPane, m_numPane, m_capsPane, m_datePane, m_clockPane})
        bar->addPermanentWidget(pane);

    // Ticks every second. The direct refresh below fills the panes at once instead of after the
    // first tick.
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &MainWindow::refreshClock);
    m_clockTimer->start();
    refreshClock();
    // Both lock panes start dimmed, since no key press has told a state yet.
    refreshKeyPanes();
}

void MainWindow::showPicture() {
    if (m_settings.imagem.isEmpty())
        return; // no picture configured
    // loadPicture gives either the image or an error text. The error is shown once, under the
    // program's name, and the central area then stays without a picture.
    const auto loaded = loadPicture(m_settings.imagem);
    if (const auto* image = std::get_if<QImage>(&loaded))
        m_picture->setImage(*image);
    else
        ui::Prompt::error(this, kProgramName, std::get<QString>(loaded));
}

void MainWindow::refreshClock() {
    // Time and date both come from Clock, so the date pane changes after midnight on the next
    // tick.
    m_clockPane->setText(clockText(Clock::time()));
    m_datePane->setText(todayText(Clock::today()));
}

void MainWindow::refreshKeyPanes() {
    // An unknown state is shown like "off": dimmed.
    m_capsPane->setEnabled(m_keyStates.capsLock().value_or(false));
    m_numPane->setEnabled(m_keyStates.numLock().value_or(false));
}

QString MainWindow::accessLevel() const {
    const auto& user = m_session->user();
    return user ? user->admin : QString();
}

void MainWindow::applyAccessRights() {
    // The menus are hidden through their menu actions, so their titles disappear from the menu
    // bar. The customers, sales, deliveries and exit buttons are not touched here.
    const bool admin = m_session->isAdministrator();
    for (QToolButton* b :
         {m_settingsButton, m_dailyCashButton, m_employeesButton, m_productsButton})
        b->setVisible(admin);
    for (QMenu* m : {m_financeMenu, m_settingsMenu, m_reportsMenu, m_registersMenu, m_toolsMenu})
        m->menuAction()->setVisible(admin);
    m_productsQueryAction->setVisible(admin);
}

SaleWindow MainWindow::chosenSaleWindow() const {
    // Only the delivery option is read; the button group makes the table option its partner, so
    // unchecked delivery stands for tables.
    return saleWindowFor(m_deliveryOption->isChecked());
}

void MainWindow::onSalesClicked() {
    // raise keeps the panel above the table map and the picture that share its grid cell.
    m_salePanel->show();
    m_salePanel->raise();
}

void MainWindow::onSaleCancelClicked() {
    m_salePanel->hide();
}

void MainWindow::onSaleOkClicked() {
    // The panel is hidden before the modal window opens, so it is not left showing behind it or
    // afterwards.
    m_salePanel->hide();
    if (chosenSaleWindow() == SaleWindow::Delivery) {
        // Shop details come from the settings loaded at start, so later edits to the file are not
        // seen here.
        runDeliveryWindow(this, m_settings.shopDetails());
        return;
    }
    // A comanda created from this window starts with the counter status.
    runComandaWindow(this, m_settings.shopDetails(), [](service::ComandaWindow& window) {
        window.setNewComandaStatus(kCounterComandaStatus);
    });
}

void MainWindow::openDeliveries() {
    runOpenDeliveries(this);
}

} // namespace velkora::shell
