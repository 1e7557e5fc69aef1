#pragma once

#include "shell/key_state.h"
#include "shell/main_settings.h"
#include "shell/sale_choice.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QRadioButton;
class QPushButton;
class QTimer;
class QToolButton;

namespace velkora::session {
class SessionFlow;
}

namespace velkora::shell {

class PictureView;
class TableMap;
class ProgramLauncher;

// The main window: tool bar, menu, the central area with the business date
// and the sale panel, and the status bar. It holds the company and printer
// settings for the other windows and ends the program when it closes,
// offering the backup first.
//
// F2, F3, F4 and F12 reach the main window before any of its controls.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(ProgramLauncher& launcher, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The values read from the settings file when the window was created.
    const MainSettings& settings() const { return m_settings; }

    // The logged-in user's ADMIN value ("S" for an administrator); empty
    // before the first login.
    QString accessLevel() const;
    // Shows the administrator-only buttons and menus when the session's user
    // is an administrator (ADMIN exactly "S"), hides them otherwise.
    void applyAccessRights();

    // The window "Ok" on the sale panel stands for, from the checked option.
    SaleWindow chosenSaleWindow() const;

    // Runs the start of the session over the shown window: first
    // administrator when needed, business date, login.
    void startSession();
    session::SessionFlow& session() const { return *m_session; }

signals:
    // The window has closed: the program ends.
    void programEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Ending { AskBackup, WithoutBackup, WithBackup };

    QWidget* buildToolBar();
    QWidget* buildCentralArea();
    QFrame* buildSalePanel();
    void buildStatusBar();
    void buildMenu();
    void showPicture();
    void refreshClock();
    void refreshKeyPanes();
    bool handleFunctionKey(int key);
    void endProgram(Ending how);

    void onSalesClicked();
    void onSaleCancelClicked();
    void onSaleOkClicked();
    // "&Entregas (F4)" and Consultas > Entregas: the open deliveries.
    void openDeliveries();
    void onExitTriggered();
    void onBackupTriggered();
    void onCheckUpdateTriggered();
    void onAboutTriggered();

    // Session: login, logoff, password, business date, users, settings.
    void connectSession();
    void onLoggedIn(const QString& login, const QString& admin);
    void onLogoffTriggered();
    void onChangePasswordTriggered();
    void onBusinessDateTriggered();
    void onUsersTriggered();
    void onSettingsTriggered();

    ProgramLauncher& m_launcher;
    MainSettings m_settings;
    session::SessionFlow* m_session = nullptr;
    KeyStateTracker m_keyStates;
    Ending m_ending = Ending::AskBackup;
    bool m_ended = false;
    struct SeenKey {
        const QEvent* event = nullptr;
        int key = 0;
        quint64 timestamp = 0;
        QPointer<QWidget> receiver;
    };
    SeenKey m_lastKey;

    // Tool bar
    QFrame* m_toolBar = nullptr;
    QToolButton* m_customersButton = nullptr;
    QToolButton* m_salesButton = nullptr;
    QToolButton* m_deliveriesButton = nullptr;
    QToolButton* m_employeesButton = nullptr;
    QToolButton* m_productsButton = nullptr;
    QToolButton* m_dailyCashButton = nullptr;
    QToolButton* m_settingsButton = nullptr;
    QToolButton* m_exitButton = nullptr;

    // Central area
    QFrame* m_centralPanel = nullptr;
    PictureView* m_picture = nullptr;
    QLabel* m_businessDateLabel = nullptr;
    QLabel* m_accessLabel = nullptr;
    TableMap* m_tableMap = nullptr;

    // Sale panel
    QFrame* m_salePanel = nullptr;
    QRadioButton* m_deliveryOption = nullptr;
    QRadioButton* m_tableOption = nullptr;
    QPushButton* m_saleOkButton = nullptr;
    QPushButton* m_saleCancelButton = nullptr;

    // Status bar
    QLabel* m_clockPane = nullptr;
    QLabel* m_datePane = nullptr;
    QLabel* m_capsPane = nullptr;
    QLabel* m_numPane = nullptr;
    QLabel* m_userPane = nullptr;
    QLabel* m_hintPane = nullptr;
    QTimer* m_clockTimer = nullptr;

    // Menu
    QAction* m_logoffAction = nullptr;
    QAction* m_changePasswordAction = nullptr;
    QAction* m_exitAction = nullptr;
    QMenu* m_registersMenu = nullptr;
    QAction* m_deliveriesQueryAction = nullptr;
    QAction* m_productsQueryAction = nullptr;
    QMenu* m_toolsMenu = nullptr;
    QAction* m_backupAction = nullptr;
    QAction* m_checkUpdateAction = nullptr;
    QMenu* m_settingsMenu = nullptr;
    QAction* m_generalSettingsAction = nullptr;
    QAction* m_businessDateAction = nullptr;
    QAction* m_usersAction = nullptr;
    QMenu* m_financeMenu = nullptr;
    QMenu* m_reportsMenu = nullptr;
    QAction* m_aboutAction = nullptr;
};

} // namespace velkora::shell
