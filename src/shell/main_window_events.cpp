// The main window's keyboard handling and the end of the program.
#include "base/program_identity.h"
#include "session/session_flow.h"
#include "shell/main_window.h"
#include "shell/program_launcher.h"
#include "ui/prompt.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QToolButton>

namespace velkora::shell {

void MainWindow::endProgram(Ending how) {
    m_ending = how;
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (m_ended)
        return;
    const bool backup =
        m_ending == Ending::WithBackup ||
        (m_ending == Ending::AskBackup &&
         ui::Prompt::yesNo(this, QStringLiteral("Back-Up"),
                           QStringLiteral("Deseja Fazer Backup da Base de Dados?")));
    m_ended = true;
    if (backup) {
        // Only an administrator's Back-Up offers the restore, and even then
        // it asks for an administrator's login before restoring.
        const bool administrator = m_session && m_session->isAdministrator();
        m_launcher.start(kBackupProgram,
                         administrator ? QStringList{} : QStringList{kBackupOnlyArgument});
        // a failure to start is not reported
    }
    emit programEnded();
}

bool MainWindow::handleFunctionKey(int key) {
    // A disabled button or item (its window not available) ignores the key.
    switch (key) {
    case Qt::Key_F2:
        m_customersButton->click();
        return true;
    case Qt::Key_F3:
        m_salesButton->click();
        return true;
    case Qt::Key_F4:
        m_deliveriesButton->click();
        return true;
    case Qt::Key_F12:
        m_logoffAction->trigger();
        return true;
    default:
        return false;
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false; // the same key reaches the widget next
    auto* key = static_cast<QKeyEvent*>(event);

    if (type == QEvent::KeyPress) {
        // A key a widget leaves unhandled travels up to its parents as the
        // same event; learn from it once.
        const bool travelling = event == m_lastKey.event && key->key() == m_lastKey.key &&
                                key->timestamp() == m_lastKey.timestamp && m_lastKey.receiver &&
                                widget != m_lastKey.receiver &&
                                widget->isAncestorOf(m_lastKey.receiver);
        m_lastKey = {event, key->key(), key->timestamp(), widget};
        if (!travelling && m_keyStates.observe(key->key(), key->modifiers(), key->text()))
            refreshKeyPanes();
    }

    if (widget->window() != this)
        return false;
    switch (key->key()) {
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4:
    case Qt::Key_F12:
        if (type == QEvent::ShortcutOverride) {
            event->accept(); // no shortcut takes it; the key press comes here
            return true;
        }
        return handleFunctionKey(key->key());
    default:
        return false;
    }
}

} // namespace velkora::shell
