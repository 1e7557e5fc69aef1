/*
 * Builds and drives the updater window. The constructor lays out fixed-size widgets and wires
 * UpdateRun's signals to the labels and buttons. Unless the settings report a problem, it also
 * starts a ConnectionCheck against the program address. A reachable address reveals the update
 * button. Clicking it starts the run and, if the run is then going, calls sendCloseRequest.
 * Success swaps in the open button, which launches the target and closes the window; closing
 * always emits closed.
 */
#include "updater/update_window.h"

#include "base/app_paths.h"
#include "base/program_identity.h"
#include "ui/prompt.h"
#include "updater/close_request.h"
#include "updater/connection_check.h"
#include "updater/update_run.h"
#include "updater/update_texts.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace velkora::updater {

UpdateWindow::UpdateWindow(UpdateSettings settings, QString targetFile, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_settings(std::move(settings)), m_target(std::move(targetFile)),
      m_network(new QNetworkAccessManager(this)),
      m_run(new UpdateRun(m_settings, m_target, *m_network, this)) {
    setObjectName(QStringLiteral("TFatualizar"));
    setWindowTitle(texts::kCaption);
    setFixedSize(445, 173);
    // Makes closing this window count toward ending the application.
    setAttribute(Qt::WA_QuitOnClose);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(4);

    m_messageLabel = new QLabel(this);
    m_messageLabel->setObjectName(QStringLiteral("lbl_Message"));
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setFixedWidth(425);
    column->addWidget(m_messageLabel, 0, Qt::AlignHCenter);

    m_progressLabel = new QLabel(texts::kStartProgress, this);
    m_progressLabel->setObjectName(QStringLiteral("lblProgresso"));
    m_progressLabel->setAlignment(Qt::AlignCenter);
    m_progressLabel->setWordWrap(true);
    // Room for a failure's reason, up to three lines.
    m_progressLabel->setMinimumHeight(3 * fontMetrics().lineSpacing());
    column->addWidget(m_progressLabel, 1);

    // Both buttons sit in the same place; at most one is shown.
    auto* buttons = new QWidget(this);
    auto* stack = new QStackedLayout(buttons);
    // With StackAll every page is visible at once in the same spot. Which button shows therefore
    // depends only on the show and hide calls, not on the stack's current index.
    stack->setStackingMode(QStackedLayout::StackAll);
    m_updateButton = new QPushButton(texts::kUpdate, buttons);
    m_updateButton->setObjectName(QStringLiteral("btatualizar"));
    m_updateButton->setToolTip(texts::kUpdateHint);
    m_updateButton->setFlat(true);
    m_openButton = new QPushButton(texts::kOpen, buttons);
    m_openButton->setObjectName(QStringLiteral("SpeedButton2"));
    m_openButton->setFlat(true);
    QFont bold = font();
    bold.setBold(true);
    for (QPushButton* button : {m_updateButton, m_openButton}) {
        button->setFont(bold);
        button->setCursor(Qt::PointingHandCursor);
        stack->addWidget(button);
    }
    // The update button appears only after a reachable check, and the open button only after
    // installed.
    m_updateButton->hide();
    m_openButton->hide();
    buttons->setMinimumSize(180, 34);
    column->addWidget(buttons, 0, Qt::AlignHCenter);

    // Nothing in this file reads these hidden fields after they are filled.
    m_programName = new QLineEdit(kProgramName, this);
    m_programName->setObjectName(QStringLiteral("NomeSoftware"));
    m_programName->hide();
    m_address = new QLineEdit(m_settings.programUrl.toDisplayString(), this);
    m_address->setObjectName(QStringLiteral("Edit1"));
    m_address->hide();

    connect(m_updateButton, &QPushButton::clicked, this, &UpdateWindow::onUpdateClicked);
    connect(m_openButton, &QPushButton::clicked, this, &UpdateWindow::onOpenClicked);
    connect(m_run, &UpdateRun::progress, this, &UpdateWindow::onProgress);
    // The label is the connection's context, so the lambda is dropped if the label is destroyed
    // first.
    connect(m_run, &UpdateRun::backupStarted, m_progressLabel,
            [this] { m_progressLabel->setText(texts::kBackingUp); });
    connect(m_run, &UpdateRun::installed, this, &UpdateWindow::onInstalled);
    connect(m_run, &UpdateRun::failed, this, &UpdateWindow::onFailed);

    // With a problem, no check starts and neither button ever appears; the user can only close the
    // window.
    if (m_settings.problem) {
        // Nothing to check against: say what is missing and offer nothing.
        m_messageLabel->setText(*m_settings.problem);
        return;
    }
    m_messageLabel->setText(texts::kChecking);
    auto* check = new ConnectionCheck(*m_network, this);
    connect(check, &ConnectionCheck::finished, this, &UpdateWindow::onConnectionChecked);
    // The check deletes itself once it has reported, rather than living on as a child until the
    // window goes.
    connect(check, &ConnectionCheck::finished, check, &QObject::deleteLater);
    check->start(m_settings.programUrl, m_settings.timeoutMs);
}

UpdateWindow::~UpdateWindow() = default;

QString UpdateWindow::defaultTargetFile() {
#ifdef Q_OS_WIN
    const QString suffix = QStringLiteral(".exe");
#else
    const QString suffix;
#endif
    // On Windows the target gets ".exe"; elsewhere the suffix is empty and the path is the bare
    // program name.
    return AppPaths::programDir() + QLatin1Char('/') + kProgramName + suffix;
}

void UpdateWindow::onConnectionChecked(bool reachable) {
    if (reachable) {
        m_messageLabel->clear();
        m_updateButton->show();
        return;
    }
    // The box waits for the user: show it from the event loop, not from
    // inside the network reply's notification.
    QTimer::singleShot(0, this, [this] {
        ui::Prompt::info(this, QStringLiteral("Atualizar"), texts::kNoConnectionBox);
        m_messageLabel->setText(texts::kNoConnectionLabel);
    });
}

void UpdateWindow::onUpdateClicked() {
    // A second click while a run is under way does nothing.
    if (m_run->isRunning())
        return;
    // Nothing re-enables the button, not even onFailed, which keeps each window to a single
    // attempt.
    m_updateButton->setEnabled(false);
    // What can be refused at once (no rights, a folder the package manager
    // owns) is refused before the cashier's Velkora is asked to close.
    m_run->start();
    // start() can refuse at once without running. Checking again ensures no close request goes out
    // for a run that never began.
    if (m_run->isRunning())
        sendCloseRequest(this);
}

void UpdateWindow::onProgress(qint64 received, qint64 total) {
    m_progressLabel->setText(progressText(received, total));
}

void UpdateWindow::onInstalled() {
    m_progressLabel->setText(texts::kDone);
    m_updateButton->hide();
    m_openButton->show();
}

void UpdateWindow::onFailed(const QString& reason) {
    m_progressLabel->setText(failureText(reason));
}

void UpdateWindow::onOpenClicked() {
    // The new build starts with no arguments and its own folder as the working directory.
    const QString folder = QFileInfo(m_target).absolutePath();
    // On failure the window stays open with the open button still shown, so the user can read the
    // error and try again.
    if (!QProcess::startDetached(m_target, {}, folder)) {
        ui::Prompt::error(this, QStringLiteral("Atualizar"),
                          texts::kCannotStart + QDir::toNativeSeparators(m_target) +
                              QLatin1Char('.'));
        return;
    }
    close();
}

void UpdateWindow::closeEvent(QCloseEvent* event) {
    // Closing is accepted even while a run is under way, and closed is emitted every time.
    event->accept();
    emit closed();
}

} // namespace velkora::updater
