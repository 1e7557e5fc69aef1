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

namespace velkora::shell {

class PictureView;
class ProgramLauncher;

// The main window: tool bar, menu, the central area with the business date
// and the sale panel, and the status bar. It holds the company and printer
// settings for the other windows and ends the program when it closes,
// offering the backup first.
//
// F2, F3, F4 and F12 reach the main window before any of its controls.
class TfrmPrincipal : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmPrincipal(ProgramLauncher& launcher, QWidget* parent = nullptr);
    ~TfrmPrincipal() override;

    // The values read from the settings file when the window was created.
    const MainSettings& settings() const { return m_settings; }

    // The logged-in user's ADMIN value ("S" for an administrator).
    QString labAcesso() const;
    void setLabAcesso(const QString& admin);
    // Shows the administrator-only buttons and menus when LabAcesso holds
    // exactly "S", hides them otherwise.
    void VerificaAdmin();

    // The window "Ok" on the sale panel stands for, from the checked option.
    SaleWindow chosenSaleWindow() const;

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

    void SpeedButton4Click();
    void Button2Click();
    void Sa9r1Click();
    void B1Click();
    void A1Click();
    void Ajuda1Click();

    ProgramLauncher& m_launcher;
    MainSettings m_settings;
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
    QFrame* PANINICIO = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SBfuncionario = nullptr;
    QToolButton* SBprodutos = nullptr;
    QToolButton* SBcaixa = nullptr;
    QToolButton* SbtConfig = nullptr;
    QToolButton* SpeedButton6 = nullptr;

    // Central area
    QFrame* Panel4 = nullptr;
    PictureView* Image1 = nullptr;
    QLabel* Label52 = nullptr;
    QLabel* LabAcesso = nullptr;
    QWidget* Panel5 = nullptr;
    QWidget* pnlMesas = nullptr;

    // Sale panel
    QFrame* pnlEntrega = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    // Status bar
    QLabel* stClock = nullptr;
    QLabel* stData = nullptr;
    QLabel* stCaps = nullptr;
    QLabel* stNum = nullptr;
    QLabel* stUser = nullptr;
    QLabel* stHint = nullptr;
    QTimer* m_clockTimer = nullptr;

    // Menu
    QAction* Logoffde1 = nullptr;
    QAction* A2 = nullptr;
    QAction* Sa9r1 = nullptr;
    QMenu* Cadastros1 = nullptr;
    QAction* Entregas1 = nullptr;
    QAction* Produtos3 = nullptr;
    QMenu* F1 = nullptr;
    QAction* B1 = nullptr;
    QAction* A1 = nullptr;
    QMenu* Configuraes1 = nullptr;
    QMenu* Financeiro1 = nullptr;
    QMenu* Relatrios1 = nullptr;
    QAction* Ajuda1 = nullptr;
};

} // namespace velkora::shell
