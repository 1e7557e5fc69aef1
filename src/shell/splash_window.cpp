/*
 * Builds and runs the start-up splash: a fixed-size frameless box with the emblem and a label,
 * driven by two timers. The single-shot start timer emits startRequested once its delay ends, and
 * the repeating blink timer toggles the label. start presents the window and arms the start timer.
 * finish stops both timers and hides the window quietly. Closing the window while the start timer
 * still runs emits closedByUser.
 */
#include "shell/splash_window.h"

#include "base/app_paths.h"
#include "base/program_identity.h"
#include "shell/picture_view.h"
#include "ui/prompt.h"

#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace velkora::shell {

SplashWindow::SplashWindow(int startDelayMs, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      m_label(new QLabel(QStringLiteral("AGUARDE CARREGANDO..."), this)),
      m_startTimer(new QTimer(this)), m_blinkTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("TFormInicial"));
    setWindowTitle(kProgramName);
    setFixedSize(388, 178);

    auto* picture = new PictureView(this);
    picture->setObjectName(QStringLiteral("Image1"));
    // The 128-pixel emblem is smaller than its 140x140 view, so PictureView draws it at its own
    // size, centred, without scaling.
    picture->setImage(programEmblem(128));
    picture->setFixedSize(140, 140);

    m_label->setObjectName(QStringLiteral("Label1"));
    // Blinking hides the label; its place stays so the picture keeps still.
    QSizePolicy keepPlace = m_label->sizePolicy();
    // Without this, hiding the label would let the layout reclaim its space and shift the picture
    // on each blink.
    keepPlace.setRetainSizeWhenHidden(true);
    m_label->setSizePolicy(keepPlace);
    QFont font(QStringLiteral("Verdana"), 10);
    font.setBold(true);
    m_label->setFont(font);
    m_label->setAlignment(Qt::AlignCenter);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(picture);
    // Stretch 1 gives the label all the width the fixed-size picture leaves.
    layout->addWidget(m_label, 1);

    m_startTimer->setObjectName(QStringLiteral("Timer1"));
    m_startTimer->setSingleShot(true);
    m_startTimer->setInterval(startDelayMs);
    connect(m_startTimer, &QTimer::timeout, this, &SplashWindow::startRequested);

    m_blinkTimer->setObjectName(QStringLiteral("Timer2"));
    m_blinkTimer->setInterval(kBlinkMs);
    // Each tick flips visibility, so with kBlinkMs at 500 the text is shown for half a second and
    // hidden for half a second.
    connect(m_blinkTimer, &QTimer::timeout, this,
            [this] { m_label->setVisible(m_label->isHidden()); });
}

bool SplashWindow::preparePrivateDir() {
    // mkpath also returns true when the folder already exists, so only a real failure shows the
    // warning.
    if (QDir().mkpath(AppPaths::privDir()))
        return true;
    ui::Prompt::current().message(this, {kProgramName,
                                         QStringLiteral("Não foi possível criar o sub-diretório "
                                                        "MeuSubDir."),
                                         ui::Icon::Warning, ui::Buttons::Ok});
    return false;
}

void SplashWindow::present() {
    // Guards against a second show and a restart of the blink when start follows an earlier
    // present.
    if (isVisible())
        return;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    m_blinkTimer->start();
    // The window system shows a new window asynchronously: let it do so and
    // paint, taking no input meanwhile.
    QElapsedTimer waited;
    waited.start();
    // Each pass handles pending events for up to 20 ms and ignores user input, stopping once the
    // native window is exposed or kShowWaitMs (300 ms) has passed.
    do {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    } while (!(windowHandle() && windowHandle()->isExposed()) && waited.elapsed() < kShowWaitMs);
    // Paints at once, without waiting for the event loop, so the splash is drawn before the caller
    // starts blocking work.
    repaint();
}

void SplashWindow::start() {
    present();
    m_startTimer->start();
}

void SplashWindow::closeEvent(QCloseEvent* event) {
    // Read before the timers are stopped. After startRequested has fired the timer is inactive, so
    // a later close does not emit closedByUser.
    const bool starting = m_startTimer->isActive();
    m_startTimer->stop();
    m_blinkTimer->stop();
    QWidget::closeEvent(event);
    if (starting)
        emit closedByUser();
}

void SplashWindow::finish() {
    m_startTimer->stop();
    m_blinkTimer->stop();
    // hide rather than close, so closeEvent does not run and closedByUser is not emitted.
    hide();
}

} // namespace velkora::shell
