#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace velkora::shell {

// The start-up splash: a borderless box in the middle of the screen with the
// program's picture and a blinking "AGUARDE CARREGANDO...". It makes sure the
// private folder PRIV exists beside the program and, a moment after it is
// started, asks for the main window.
class SplashWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kStartDelayMs = 3500;
    static constexpr int kBlinkMs = 500;
    // Longest wait for the window system to put the splash on screen.
    static constexpr int kShowWaitMs = 300;

    explicit SplashWindow(int startDelayMs = kStartDelayMs, QWidget* parent = nullptr);

    // Creates PRIV beside the program when missing; tells the user when that
    // fails. Returns whether the folder exists.
    bool preparePrivateDir();

    // Shows the splash centred on the screen, blinking, and returns once it
    // is on screen (or after a moment), so it stays visible while the
    // program works without returning to its event loop.
    void present();
    // Presents the splash if it is not yet shown, and starts the start timer.
    void start();
    // Stops both timers and hides the splash.
    void finish();

signals:
    // The start delay has passed: time to open the main window.
    void startRequested();
    // The user closed the splash while it was up: the program ends.
    void closedByUser();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_label;
    QTimer* m_startTimer;
    QTimer* m_blinkTimer;
};

} // namespace velkora::shell
