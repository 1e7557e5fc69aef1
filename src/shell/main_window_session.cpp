// The main window's side of the session: login and logoff, the password,
// the business date, the users' list and the settings window.
#include "data/data_error.h"
#include "data/database.h"
#include "data/profile_file.h"
#include "session/session_flow.h"
#include "settings/settings_window.h"
#include "shell/main_window.h"
#include "ui/prompt.h"

#include <QAction>
#include <QLabel>

namespace velkora::shell {

void MainWindow::connectSession() {
    m_session = new session::SessionFlow(this);
    connect(m_session, &session::SessionFlow::loggedIn, this, &MainWindow::onLoggedIn);
    connect(m_session, &session::SessionFlow::businessDateConfirmed, m_businessDateLabel,
            &QLabel::setText);
    connect(m_session, &session::SessionFlow::endRequested, this,
            [this] { endProgram(Ending::WithoutBackup); });
}

void MainWindow::startSession() {
    m_session->start();
}

void MainWindow::onLoggedIn(const QString& login, const QString& admin) {
    const QString caption = QStringLiteral("Logoff de: ") + login;
    m_logoffAction->setText(caption);
    m_logoffAction->setToolTip(caption);
    m_logoffAction->setStatusTip(caption);
    // The hidden label shows the value for whoever looks; rights are asked
    // of the session.
    m_accessLabel->setText(admin);
    applyAccessRights();
}

void MainWindow::onLogoffTriggered() {
    m_session->logOff();
}

void MainWindow::onChangePasswordTriggered() {
    m_session->changePassword();
}

void MainWindow::onBusinessDateTriggered() {
    m_session->changeBusinessDate();
}

void MainWindow::onUsersTriggered() {
    m_session->manageUsers();
}

void MainWindow::onSettingsTriggered() {
    if (!m_session->isAdministrator())
        return; // the button and the menu are shown to administrators only
    try {
        data::ProfileFile ini = data::ProfileFile::config();
        settings::SettingsWindow window(ini, data::Database::main(), this);
        ui::Prompt::current().showModal(window);
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, QStringLiteral("Configurações"), e.message());
    }
}

} // namespace velkora::shell
