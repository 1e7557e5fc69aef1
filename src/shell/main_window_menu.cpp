// The main window's menu and what its items do.
#include "cash/consumed_listing.h"
#include "cash/daily_cash_window.h"
#include "cash/register_listings.h"
#include "data/data_error.h"
#include "data/database.h"
#include "registers/customers_window.h"
#include "registers/employees_window.h"
#include "registers/groups_window.h"
#include "registers/product_query_window.h"
#include "registers/products_window.h"
#include "registers/suppliers_window.h"
#include "session/session_flow.h"
#include "shell/about_box.h"
#include "shell/drawer_launcher.h"
#include "shell/main_window.h"
#include "shell/program_launcher.h"
#include "ui/prompt.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <functional>
#include <memory>

namespace velkora::shell {

namespace {

// Creates the menu on the bar, which owns it, and gives it the object name passed as a Latin-1
// string.
QMenu* addMenu(QMenuBar* bar, const char* name, const QString& title) {
    QMenu* menu = bar->addMenu(title);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

// Items whose windows are not part of the program yet are disabled.
QAction* addItem(QMenu* menu, const char* name, const QString& text, bool available = false) {
    // Items default to disabled; every call in this file passes available as true.
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setEnabled(available);
    return action;
}

// Opens a window, created anew, modally over the main window.
void openModal(QWidget* parent, const std::function<std::unique_ptr<QDialog>()>& make) {
    // The window lives only while showModal runs; the unique_ptr deletes it on return or when an
    // exception leaves. A DataError thrown while building or showing it becomes an error box over
    // parent, and other exceptions go on to the caller.
    try {
        const std::unique_ptr<QDialog> window = make();
        ui::Prompt::current().showModal(*window);
    } catch (const data::DataError& e) {
        ui::Prompt::error(parent, QStringLiteral("Velkora"), e.message());
    }
}

// Each call builds a new Window on the main database with parent as its Qt parent, so nothing
// carries over from an earlier opening.
template <typename Window> void openWindow(QWidget* parent) {
    openModal(parent,
              [parent] { return std::make_unique<Window>(data::Database::main(), parent); });
}

} // namespace

// The tool buttons m_customersButton, m_employeesButton, m_productsButton and m_dailyCashButton
// must exist before this runs, since their click signals are connected here.
void MainWindow::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* arquivos = addMenu(bar, "Arquivos1", QStringLiteral("Arquivos"));
    // onLoggedIn later replaces this text with the user's login. F12 reaches this action through
    // handleFunctionKey, which calls trigger.
    m_logoffAction = addItem(arquivos, "Logoffde1", QStringLiteral("Logoff (F12):"), true);
    m_changePasswordAction = addItem(arquivos, "A2", QStringLiteral("Alterar Senha"), true);
    m_exitAction = addItem(arquivos, "Sa9r1", QStringLiteral("Sair"), true);

    m_registersMenu = addMenu(bar, "Cadastros1", QStringLiteral("Cadastros"));
    // Takes a plain function pointer, so the connected lambda captures only this and the pointer.
    // Using this as the context drops the connection when the window is destroyed.
    auto opens = [this](QAction* action, void (*open)(QWidget*)) {
        connect(action, &QAction::triggered, this, [this, open] { open(this); });
    };
    opens(addItem(m_registersMenu, "Clientes1", QStringLiteral("Clientes"), true),
          openWindow<registers::CustomersWindow>);
    opens(addItem(m_registersMenu, "Fornecedores1", QStringLiteral("Fornecedores"), true),
          openWindow<registers::SuppliersWindow>);
    opens(addItem(m_registersMenu, "Entregadores1", QStringLiteral("Funcionários"), true),
          openWindow<registers::EmployeesWindow>);
    opens(addItem(m_registersMenu, "Grupos1", QStringLiteral("Grupos"), true),
          openWindow<registers::GroupsWindow>);
    opens(addItem(m_registersMenu, "Produtos1", QStringLiteral("Produtos"), true),
          openWindow<registers::ProductsWindow>);
    // The buttons open the same window types as the menu items, each click building a new
    // instance. F2 reaches the customers window by clicking this button.
    connect(m_customersButton, &QToolButton::clicked, this,
            [this] { openWindow<registers::CustomersWindow>(this); });
    connect(m_employeesButton, &QToolButton::clicked, this,
            [this] { openWindow<registers::EmployeesWindow>(this); });
    connect(m_productsButton, &QToolButton::clicked, this,
            [this] { openWindow<registers::ProductsWindow>(this); });

    QMenu* consultas = addMenu(bar, "Consultas1", QStringLiteral("Consultas"));
    m_deliveriesQueryAction = addItem(consultas, "Entregas1", QStringLiteral("Entregas"), true);
    connect(m_deliveriesQueryAction, &QAction::triggered, this, &MainWindow::openDeliveries);
    m_productsQueryAction = addItem(consultas, "Produtos3", QStringLiteral("Produtos"), true);
    // The product query also takes the company name from the settings, so it cannot go through
    // openWindow.
    connect(m_productsQueryAction, &QAction::triggered, this, [this] {
        openModal(this, [this] {
            return std::make_unique<registers::ProductQueryWindow>(data::Database::main(), this,
                                                                   m_settings.EmpresaNome);
        });
    });

    m_toolsMenu = addMenu(bar, "F1", QStringLiteral("Ferramentas"));
    // Backup ends the program: onBackupTriggered calls endProgram with WithBackup, and closeEvent
    // then starts the Back-Up program without asking.
    m_backupAction = addItem(m_toolsMenu, "B1", QStringLiteral("Backup"), true);
    m_checkUpdateAction = addItem(m_toolsMenu, "A1", QStringLiteral("Checar Atualização"), true);

    m_settingsMenu = addMenu(bar, "Configuraes1", QStringLiteral("Configurações"));
    m_generalSettingsAction =
        addItem(m_settingsMenu, "ConfiguraesGerais1", QStringLiteral("Configurações Gerais"), true);
    m_businessDateAction =
        addItem(m_settingsMenu, "DatadoSistema1", QStringLiteral("Data do Sistema"), true);
    m_usersAction = addItem(m_settingsMenu, "Usuarios1", QStringLiteral("Usuários"), true);

    m_financeMenu = addMenu(bar, "Financeiro1", QStringLiteral("Financeiro"));
    // One lambda serves both the menu item and the tool button, so both open the daily cash window
    // the same way.
    const auto openDailyCash = [this] {
        openModal(this, [this] {
            return std::make_unique<cash::DailyCashWindow>(data::Database::main(), this,
                                                           m_settings.EmpresaNome);
        });
    };
    connect(addItem(m_financeMenu, "CaixaDirio1", QStringLiteral("Caixa Diário"), true),
            &QAction::triggered, this, openDailyCash);
    connect(m_dailyCashButton, &QToolButton::clicked, this, openDailyCash);
    // Drawer items are added only when the setting is on. The login is passed as a callable, so
    // the current user is read each time it is asked for rather than once here.
    if (m_settings.drawerInUse)
        addDrawerItems(
            m_financeMenu, this,
            [this] {
                // The lambda dereferences m_session, and it yields an empty string when the
                // session holds no user.
                const auto& user = m_session->user();
                return user ? user->login : QString();
            },
            m_settings.EmpresaNome, m_settings.drawerDifferenceLimit);

    m_reportsMenu = addMenu(bar, "Relatrios1", QStringLiteral("Relatórios"));
    // Each report item previews the chosen listing from the main database and turns a DataError
    // into an error box.
    const auto listing = [this](QMenu* menu, const char* name, const QString& text,
                                cash::RegisterListing which) {
        connect(addItem(menu, name, text, true), &QAction::triggered, this, [this, which] {
            try {
                cash::previewListing(this, which, data::Database::main(), m_settings.EmpresaNome);
            } catch (const data::DataError& e) {
                ui::Prompt::error(this, QStringLiteral("Velkora"), e.message());
            }
        });
    };
    listing(m_reportsMenu, "Clientes2", QStringLiteral("Clientes"),
            cash::RegisterListing::Customers);
    listing(m_reportsMenu, "Fornecedores2", QStringLiteral("Fornecedores"),
            cash::RegisterListing::Suppliers);
    listing(m_reportsMenu, "Funcionrios1", QStringLiteral("Funcionários"),
            cash::RegisterListing::Employees);
    listing(m_reportsMenu, "Grupos2", QStringLiteral("Grupos"), cash::RegisterListing::Groups);
    // A nested submenu groups the registered-products listing and the consumed-products view.
    QMenu* produtos = m_reportsMenu->addMenu(QStringLiteral("Produtos"));
    produtos->setObjectName(QStringLiteral("Produtos2"));
    listing(produtos, "abela1", QStringLiteral("Cadastrados"), cash::RegisterListing::Products);
    connect(addItem(produtos, "Consumidos1", QStringLiteral("Consumidos"), true),
            &QAction::triggered, this, [this] {
                try {
                    cash::showConsumedProducts(this, data::Database::main(),
                                               m_settings.EmpresaNome);
                } catch (const data::DataError& e) {
                    ui::Prompt::error(this, QStringLiteral("Velkora"), e.message());
                }
            });

    // "Sobre Velkora" is an action placed straight on the bar, with no dropdown beneath it.
    m_aboutAction = bar->addAction(QStringLiteral("Sobre Velkora"));
    m_aboutAction->setObjectName(QStringLiteral("Ajuda1"));

    connect(m_logoffAction, &QAction::triggered, this, &MainWindow::onLogoffTriggered);
    connect(m_changePasswordAction, &QAction::triggered, this,
            &MainWindow::onChangePasswordTriggered);
    connect(m_generalSettingsAction, &QAction::triggered, this, &MainWindow::onSettingsTriggered);
    connect(m_businessDateAction, &QAction::triggered, this, &MainWindow::onBusinessDateTriggered);
    connect(m_usersAction, &QAction::triggered, this, &MainWindow::onUsersTriggered);
    connect(m_exitAction, &QAction::triggered, this, &MainWindow::onExitTriggered);
    connect(m_backupAction, &QAction::triggered, this, &MainWindow::onBackupTriggered);
    connect(m_checkUpdateAction, &QAction::triggered, this, &MainWindow::onCheckUpdateTriggered);
    connect(m_aboutAction, &QAction::triggered, this, &MainWindow::onAboutTriggered);
}

// Ends the program only on Yes. WithoutBackup makes closeEvent skip the backup question.
void MainWindow::onExitTriggered() {
    if (ui::Prompt::yesNo(this, QStringLiteral("Sair"),
                          QStringLiteral("Deseja Encerrar o programa realmente? ")))
        endProgram(Ending::WithoutBackup);
}

void MainWindow::onBackupTriggered() {
    endProgram(Ending::WithBackup);
}

// The result of start is ignored, so a missing updater gives the user no message.
void MainWindow::onCheckUpdateTriggered() {
    m_launcher.start(kUpdaterProgram);
}

// The about box lives on the stack and is destroyed once the modal display returns.
void MainWindow::onAboutTriggered() {
    AboutBox about(this);
    ui::Prompt::current().showModal(about);
}

} // namespace velkora::shell
