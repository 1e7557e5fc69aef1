// The main window's menu and what its items do.
#include "shell/about_box.h"
#include "shell/main_window.h"
#include "shell/program_launcher.h"
#include "ui/prompt.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace velkora::shell {

namespace {

QMenu* addMenu(QMenuBar* bar, const char* name, const QString& title) {
    QMenu* menu = bar->addMenu(title);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

// Items whose windows are not part of the program yet are disabled.
QAction* addItem(QMenu* menu, const char* name, const QString& text, bool available = false) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setEnabled(available);
    return action;
}

} // namespace

void TfrmPrincipal::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* arquivos = addMenu(bar, "Arquivos1", QStringLiteral("Arquivos"));
    Logoffde1 = addItem(arquivos, "Logoffde1", QStringLiteral("Logoff (F12):"));
    A2 = addItem(arquivos, "A2", QStringLiteral("Alterar Senha"));
    Sa9r1 = addItem(arquivos, "Sa9r1", QStringLiteral("Sair"), true);

    Cadastros1 = addMenu(bar, "Cadastros1", QStringLiteral("Cadastros"));
    addItem(Cadastros1, "Clientes1", QStringLiteral("Clientes"));
    addItem(Cadastros1, "Fornecedores1", QStringLiteral("Fornecedores"));
    addItem(Cadastros1, "Entregadores1", QStringLiteral("Funcionários"));
    addItem(Cadastros1, "Grupos1", QStringLiteral("Grupos"));
    addItem(Cadastros1, "Produtos1", QStringLiteral("Produtos"));

    QMenu* consultas = addMenu(bar, "Consultas1", QStringLiteral("Consultas"));
    Entregas1 = addItem(consultas, "Entregas1", QStringLiteral("Entregas"));
    Produtos3 = addItem(consultas, "Produtos3", QStringLiteral("Produtos"));

    F1 = addMenu(bar, "F1", QStringLiteral("Ferramentas"));
    B1 = addItem(F1, "B1", QStringLiteral("Backup"), true);
    A1 = addItem(F1, "A1", QStringLiteral("Checar Atualização"), true);

    Configuraes1 = addMenu(bar, "Configuraes1", QStringLiteral("Configurações"));
    addItem(Configuraes1, "ConfiguraesGerais1", QStringLiteral("Configurações Gerais"));
    addItem(Configuraes1, "DatadoSistema1", QStringLiteral("Data do Sistema"));

    Financeiro1 = addMenu(bar, "Financeiro1", QStringLiteral("Financeiro"));
    addItem(Financeiro1, "CaixaDirio1", QStringLiteral("Caixa Diário"));

    Relatrios1 = addMenu(bar, "Relatrios1", QStringLiteral("Relatórios"));
    addItem(Relatrios1, "Clientes2", QStringLiteral("Clientes"));
    addItem(Relatrios1, "Fornecedores2", QStringLiteral("Fornecedores"));
    addItem(Relatrios1, "Funcionrios1", QStringLiteral("Funcionários"));
    addItem(Relatrios1, "Grupos2", QStringLiteral("Grupos"));
    QMenu* produtos = Relatrios1->addMenu(QStringLiteral("Produtos"));
    produtos->setObjectName(QStringLiteral("Produtos2"));
    addItem(produtos, "abela1", QStringLiteral("Cadastrados"));

    Ajuda1 = bar->addAction(QStringLiteral("Sobre Velkora"));
    Ajuda1->setObjectName(QStringLiteral("Ajuda1"));

    connect(Sa9r1, &QAction::triggered, this, &TfrmPrincipal::Sa9r1Click);
    connect(B1, &QAction::triggered, this, &TfrmPrincipal::B1Click);
    connect(A1, &QAction::triggered, this, &TfrmPrincipal::A1Click);
    connect(Ajuda1, &QAction::triggered, this, &TfrmPrincipal::Ajuda1Click);
}

void TfrmPrincipal::Sa9r1Click() {
    if (ui::Prompt::yesNo(this, QStringLiteral("Sair"),
                          QStringLiteral("Deseja Encerrar o programa realmente? ")))
        endProgram(Ending::WithoutBackup);
}

void TfrmPrincipal::B1Click() {
    endProgram(Ending::WithBackup);
}

void TfrmPrincipal::A1Click() {
    m_launcher.start(kUpdaterProgram);
}

void TfrmPrincipal::Ajuda1Click() {
    TfrmSobre about(this);
    ui::Prompt::current().showModal(about);
}

} // namespace velkora::shell
