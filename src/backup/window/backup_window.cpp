/*
 * Runs the Back-Up window. The constructor builds the widgets and wires the archive engine's
 * progress, error, event-pumping and disk-prompt callbacks back into the window. Each button's
 * work goes through runGuarded, which locks both buttons, turns the caught exceptions into error
 * boxes and carries out a close asked for during the run. A backup resolves the data folder from
 * the hidden alias field, sets the volume size, and writes either the day's automatic archive or a
 * file the user picks. A restore refuses while the program runs, asks for an administrator login,
 * then holds the data folder while it restores and checks the database.
 */
#include "backup/window/backup_window.h"

#include "backup/actions/archive_names.h"
#include "backup/actions/backup_actions.h"
#include "backup/engine/archive_format.h"
#include "backup/window/backup_report.h"
#include "backup/window/backup_texts.h"
#include "base/app_paths.h"
#include "base/clock.h"
#include "ui/prompt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <new>

namespace velkora::backup {

using ui::Prompt;

// Every widget and the engine get this window, or the group box, as their Qt parent, so they are
// deleted with the window; that is why the destructor can be defaulted.
BackupWindow::BackupWindow(BackupRights rights, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_engine(new BackupArchive(this)), m_gauge(new QProgressBar(this)),
      m_modeGroup(new QGroupBox(texts::radioGroup, this)),
      m_automaticRadio(new QRadioButton(texts::radioAuto, m_modeGroup)),
      m_manualRadio(new QRadioButton(texts::radioManual, m_modeGroup)),
      m_fileList(new QListWidget(this)), m_picture(new QLabel(this)),
      m_restoreButton(new QPushButton(texts::restoreButton, this)),
      m_backupButton(new QPushButton(texts::backupButton, this)), m_dateLabel(new QLabel(this)),
      m_aliasEdit(new QLineEdit(texts::aliasName, this)), m_rights(rights) {
    setObjectName(QStringLiteral("TFBackup"));
    setWindowTitle(texts::windowCaption);
    m_engine->setObjectName(QStringLiteral("BackupFile"));
    m_gauge->setObjectName(QStringLiteral("Gauge1"));
    m_modeGroup->setObjectName(QStringLiteral("GroupBox1"));
    m_automaticRadio->setObjectName(QStringLiteral("RBAuto"));
    m_manualRadio->setObjectName(QStringLiteral("RBManual"));
    m_fileList->setObjectName(QStringLiteral("FileListBox1"));
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_restoreButton->setObjectName(QStringLiteral("BtRestaura"));
    m_backupButton->setObjectName(QStringLiteral("BTBackup"));
    m_dateLabel->setObjectName(QStringLiteral("Label1"));
    m_aliasEdit->setObjectName(QStringLiteral("Edit1"));

    m_gauge->setRange(0, 100);
    m_gauge->setValue(0);
    m_gauge->setMinimumSize(460, 25);
    m_automaticRadio->setChecked(true);
    // Neither field is ever shown. The alias field still holds the alias that every action passes
    // to DataLocation::of, and the date label keeps the date of the last run.
    m_dateLabel->hide();
    m_aliasEdit->hide();
    m_picture->setPixmap(style()->standardPixmap(QStyle::SP_DriveHDIcon));
    m_picture->setScaledContents(true);
    m_picture->setFixedSize(48, 48);
    m_restoreButton->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    m_backupButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_restoreButton->setFlat(true);
    m_backupButton->setFlat(true);
    m_restoreButton->setAutoDefault(false);
    m_backupButton->setAutoDefault(false);
    // The button is only hidden here. onRestoreClicked checks the rights again, so a call that
    // reaches it in BackupOnly mode does nothing.
    if (m_rights == BackupRights::BackupOnly)
        m_restoreButton->hide();

    auto* radios = new QVBoxLayout(m_modeGroup);
    radios->addWidget(m_automaticRadio);
    radios->addWidget(m_manualRadio);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_modeGroup);
    // A stretch factor of 1 gives the file list all the spare width beside the radio group.
    middle->addWidget(m_fileList, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_picture);
    bottom->addStretch(1);
    bottom->addWidget(m_restoreButton);
    bottom->addWidget(m_backupButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_gauge);
    layout->addLayout(middle);
    layout->addLayout(bottom);
    resize(470, 174);

    connect(m_backupButton, &QPushButton::clicked, this, &BackupWindow::onBackupClicked);
    connect(m_restoreButton, &QPushButton::clicked, this, &BackupWindow::onRestoreClicked);

    BackupArchive& engine = *m_engine;
    // The engine calls these during a run. The progress callback may set its flag to false to stop
    // the run. processEvents keeps the window responsive, which is how a close can arrive in
    // mid-run. askDisk returns true only when the user answers OK.
    engine.onProgress = [this](const QString& f, int p, bool& c) { onEngineProgress(f, p, c); };
    engine.onError = [this](int e, const QString& t) { onEngineError(e, t); };
    engine.processEvents = [] { QCoreApplication::processEvents(); };
    engine.askDisk = [this](const QString& text) {
        return Prompt::current().message(this, {QApplication::applicationName(), text,
                                                ui::Icon::Information, ui::Buttons::OkCancel}) ==
               ui::Answer::Ok;
    };
}

BackupWindow::~BackupWindow() = default;

// Runs the backup flow at once. The automatic radio is checked by default, so the automatic
// question is the first thing the user sees.
void BackupWindow::start() {
    onBackupClicked();
}

// The program directory with a trailing separator. It is the base from which automaticFolder finds
// the automatic archives.
QString BackupWindow::programFolder() const {
    return ArchiveNames::withSeparator(AppPaths::programDir());
}

// bad_alloc must be caught before std::exception, which it derives from, or the memory message
// would never be chosen. Any other exception type is not caught here.
void BackupWindow::runGuarded(const std::function<bool()>& action) {
    m_backupButton->setEnabled(false);
    m_restoreButton->setEnabled(false);
    // m_running makes closeEvent defer a close. The stop flag is cleared so that a stop left over
    // from an earlier run cannot cancel this one.
    m_running = true;
    m_stopRequested = false;
    bool succeeded = false;
    try {
        succeeded = action();
    } catch (const std::bad_alloc& e) {
        Prompt::error(this, QApplication::applicationName(),
                      texts::memoryProblem + QString::fromLocal8Bit(e.what()));
    } catch (const BackupError& e) {
        Prompt::error(this, QApplication::applicationName(), e.text());
    } catch (const std::exception& e) {
        Prompt::error(this, QApplication::applicationName(), QString::fromUtf8(e.what()));
    }
    // A run that did not complete leaves no full gauge behind.
    if (!succeeded)
        m_gauge->setValue(0);
    m_running = false;
    m_backupButton->setEnabled(true);
    m_restoreButton->setEnabled(true);
    // A close asked for during the run is carried out now. closeEvent accepts it this time,
    // because m_running is false again.
    if (m_closeRequested)
        close();
}

// leftOut comes from the engine's last run, which is the backup that just finished. With no notes
// the user gets a plain info box; otherwise a warning box with the notes after a blank line.
void BackupWindow::reportBackupDone(const DataLocation& data, const QString& caption,
                                    const QString& text) {
    const QString notes = BackupReport::notes(data, m_engine->leftOut());
    if (notes.isEmpty())
        Prompt::info(this, caption, text);
    else
        Prompt::current().message(this, {caption, text + QStringLiteral("\n\n") + notes,
                                         ui::Icon::Warning, ui::Buttons::Ok});
}

bool BackupWindow::restoreFrom(const QString& archive, const QString& failureText) {
    const DataLocation data = DataLocation::of(m_aliasEdit->text());
    QString why;
    // The object takeForRestore returns stays in scope until this function returns, covering both
    // the restore and the damage check. An empty one means the folder could not be taken, and why
    // holds the reason shown in the message.
    const auto hold = BackupActions::takeForRestore(data, &why);
    if (!hold) {
        Prompt::error(this, texts::engineErrorCaption, texts::folderInUse.arg(why));
        return false;
    }
    BackupActions actions(*m_engine);
    // Success is announced only after the restored database has been checked. A damage description
    // turns the success box into a warning that quotes it.
    if (actions.restore(data, archive)) {
        // A restored database that is already damaged must not be taken for a
        // sound one: the owner is told at once, while other archives exist.
        if (const auto damage = BackupActions::restoredDatabaseDamage(data)) {
            Prompt::current().message(this,
                                      {texts::restoredCaption, texts::restoredDamaged.arg(*damage),
                                       ui::Icon::Warning, ui::Buttons::Ok});
        } else {
            Prompt::info(this, texts::restoredCaption, texts::restoredText);
        }
        return true;
    }
    // The caller picks the failure text, so the automatic and manual restores each give their own
    // advice.
    Prompt::error(this, texts::restoreFailedCaption, failureText);
    return false;
}

void BackupWindow::onBackupClicked() {
    // The date is read once, so the label and the archive name agree even if midnight passes while
    // the user answers the question.
    const QDate today = Clock::today();
    m_dateLabel->setText(ArchiveNames::dateText(today));
    runGuarded([this, today] {
        const DataLocation data = DataLocation::of(m_aliasEdit->text());
        m_fileList->clear();
        m_fileList->addItem(data.fileListEntry());
        m_engine->setMaxSize(BackupActions::volumeSize());
        BackupActions actions(*m_engine);
        // succeeded starts true, so declining the question or cancelling the file dialog is not a
        // failure and leaves the gauge as it is. Only a failed backup or an unusable automatic
        // folder returns false.
        bool succeeded = true;
        if (m_automaticRadio->isChecked()) {
            if (Prompt::yesNo(this, texts::autoQuestionCaption, texts::autoQuestion)) {
                QString why;
                // An empty folder means no usable automatic folder was found; why explains the
                // reason and the run ends there.
                const QString folder = BackupActions::automaticFolder(programFolder(), data, &why);
                if (folder.isEmpty()) {
                    Prompt::error(this, texts::engineErrorCaption, why);
                    return false;
                }
                succeeded = actions.backup(data, ArchiveNames::automatic(folder, today));
                if (succeeded)
                    reportBackupDone(data, texts::autoDoneCaption,
                                     texts::autoDoneText + QLatin1Char('\n') + QLatin1Char('"') +
                                         folder + QLatin1Char('"'));
            }
        }
        // Both radios share one group box and are therefore exclusive, so at most one of the two
        // branches runs.
        if (m_manualRadio->isChecked()) {
            const auto file = Prompt::current().fileName(
                this, {ui::FileRequest::Kind::Save, texts::saveTitle, texts::saveFilter,
                       QStringLiteral("bck"), QDir::homePath()});
            if (file) {
                succeeded = actions.backup(data, *file);
                if (succeeded)
                    reportBackupDone(data, texts::manualDoneCaption, texts::manualDoneText);
            }
        }
        return succeeded;
    });
}

void BackupWindow::onRestoreClicked() {
    if (m_rights != BackupRights::BackupAndRestore)
        return; // a Back-Up for backups only has no restore
    // The automatic restore takes the archive named for yesterday: a restore on the 10th looks for
    // the one named for the 9th.
    const QDate yesterday = Clock::today().addDays(-1);
    m_dateLabel->setText(ArchiveNames::dateText(yesterday));
    runGuarded([this, yesterday] {
        // Both refusals come before any question or any contact with the data, so a refused
        // restore changes nothing.
        if (BackupActions::programRunning()) {
            Prompt::error(this, texts::engineErrorCaption, texts::programRunning);
            return false;
        }
        if (!RestoreLogin::confirm(this, m_aliasEdit->text()))
            return false;
        bool succeeded = true;
        if (m_automaticRadio->isChecked()) {
            if (Prompt::yesNo(this, texts::restoreQuestionCaption, texts::restoreQuestion)) {
                QString why;
                const QString folder = BackupActions::automaticFolder(
                    programFolder(), DataLocation::of(m_aliasEdit->text()), &why);
                if (folder.isEmpty()) {
                    Prompt::error(this, texts::engineErrorCaption, why);
                    return false;
                }
                succeeded = restoreFrom(ArchiveNames::automatic(folder, yesterday),
                                        texts::autoRestoreFailed);
            }
        }
        if (m_manualRadio->isChecked()) {
            const auto file = Prompt::current().fileName(
                this, {ui::FileRequest::Kind::Open, texts::openTitle, texts::openFilter,
                       QStringLiteral("bck"), QDir::homePath()});
            if (file)
                succeeded = restoreFrom(*file, texts::manualRestoreFailed);
        }
        return succeeded;
    });
}

// The file name is ignored. Clearing cont is the only way the window stops the engine, and that
// happens only after a close was asked for.
void BackupWindow::onEngineProgress(const QString&, int percent, bool& cont) {
    m_gauge->setValue(percent);
    if (m_stopRequested)
        cont = false;
}

// The engine's error code and text are ignored. The user sees the generic message, plus the disk
// and space line whenever the engine recorded a write failure.
void BackupWindow::onEngineError(int, const QString&) {
    QString text = texts::engineError;
    if (const auto failure = m_engine->writeFailure())
        text += QStringLiteral("\n\n") + BackupReport::writeFailure(*failure);
    Prompt::error(this, texts::engineErrorCaption, text);
}

void BackupWindow::closeEvent(QCloseEvent* event) {
    // Closing in mid-run would tear down the widgets the engine's callbacks still use, so the
    // close is remembered instead and runGuarded performs it.
    if (m_running) {
        // Stop the run at the next block; the window closes once it has ended.
        m_stopRequested = true;
        m_closeRequested = true;
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace velkora::backup
