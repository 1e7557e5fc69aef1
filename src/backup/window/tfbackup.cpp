/*
 * Runs a Back-Up window built with the same widgets and layout as BackupWindow, but whose members
 * carry the object names. Each button's work goes through runGuarded, which disables both buttons,
 * reports the three caught exception kinds and carries out a close deferred during the run. A
 * backup writes the automatic archive into the program folder, or a file the user picks. A restore
 * refuses while the program runs, then restores yesterday's automatic archive or a chosen file.
 * The progress callback stops the engine once a close was asked for.
 */
#include "backup/window/tfbackup.h"

#include "backup/engine/archive_format.h"
#include "backup/window/archive_names.h"
#include "backup/window/backup_actions.h"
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

// The engine and every widget are parented to this window, or to GroupBox1, so Qt deletes them
// with it; that is why the destructor can be defaulted.
TFBackup::TFBackup(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_backupFile(new TBackupFile(this)), Gauge1(new QProgressBar(this)),
      GroupBox1(new QGroupBox(texts::radioGroup, this)),
      RBAuto(new QRadioButton(texts::radioAuto, GroupBox1)),
      RBManual(new QRadioButton(texts::radioManual, GroupBox1)),
      FileListBox1(new QListWidget(this)), Image1(new QLabel(this)),
      BtRestaura(new QPushButton(texts::restoreButton, this)),
      BTBackup(new QPushButton(texts::backupButton, this)), Label1(new QLabel(this)),
      Edit1(new QLineEdit(texts::aliasName, this)) {
    setObjectName(QStringLiteral("TFBackup"));
    setWindowTitle(texts::windowCaption);
    m_backupFile->setObjectName(QStringLiteral("BackupFile"));
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    RBAuto->setObjectName(QStringLiteral("RBAuto"));
    RBManual->setObjectName(QStringLiteral("RBManual"));
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    Image1->setObjectName(QStringLiteral("Image1"));
    BtRestaura->setObjectName(QStringLiteral("BtRestaura"));
    BTBackup->setObjectName(QStringLiteral("BTBackup"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1->setObjectName(QStringLiteral("Edit1"));

    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setMinimumSize(460, 25);
    RBAuto->setChecked(true);
    Label1->hide();
    // Edit1 is never shown but holds the alias that every action resolves through
    // DataLocation::of. Label1 keeps the date of the last run.
    Edit1->hide();
    Image1->setPixmap(style()->standardPixmap(QStyle::SP_DriveHDIcon));
    Image1->setScaledContents(true);
    Image1->setFixedSize(48, 48);
    BtRestaura->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    BTBackup->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    BtRestaura->setFlat(true);
    BTBackup->setFlat(true);
    BtRestaura->setAutoDefault(false);
    BTBackup->setAutoDefault(false);

    auto* radios = new QVBoxLayout(GroupBox1);
    radios->addWidget(RBAuto);
    radios->addWidget(RBManual);
    auto* middle = new QHBoxLayout;
    middle->addWidget(GroupBox1);
    middle->addWidget(FileListBox1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Image1);
    bottom->addStretch(1);
    bottom->addWidget(BtRestaura);
    bottom->addWidget(BTBackup);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Gauge1);
    layout->addLayout(middle);
    layout->addLayout(bottom);
    resize(470, 174);

    connect(BTBackup, &QPushButton::clicked, this, &TFBackup::BTBackupClick);
    connect(BtRestaura, &QPushButton::clicked, this, &TFBackup::BtRestauraClick);

    TBackupFile& engine = *m_backupFile;
    // The engine calls these during a run. processEvents lets a close arrive while it works, and
    // askDisk returns true only when the user answers OK.
    engine.OnProgress = [this](const QString& f, int p, bool& c) { BackupFileProgress(f, p, c); };
    engine.OnError = [this](int e, const QString& t) { BackupFileError(e, t); };
    engine.processEvents = [] { QCoreApplication::processEvents(); };
    engine.askDisk = [this](const QString& text) {
        return Prompt::current().message(this, {QApplication::applicationName(), text,
                                                ui::Icon::Information, ui::Buttons::OkCancel}) ==
               ui::Answer::Ok;
    };
}

TFBackup::~TFBackup() = default;

// Starts the backup flow at once. RBAuto is checked by default, so the automatic question comes
// first.
void TFBackup::FormCreate() {
    BTBackupClick();
}

QString TFBackup::programFolder() const {
    return ArchiveNames::withSeparator(AppPaths::programDir());
}

// bad_alloc must be caught before std::exception, which it derives from, or the memory message
// would never be chosen. Because the action returns nothing, the gauge keeps whatever value the
// run left.
void TFBackup::runGuarded(const std::function<void()>& action) {
    BTBackup->setEnabled(false);
    BtRestaura->setEnabled(false);
    m_running = true;
    // The stop flag is cleared so that a stop left over from an earlier run cannot cancel this
    // one.
    m_stopRequested = false;
    try {
        action();
    } catch (const std::bad_alloc& e) {
        Prompt::error(this, QApplication::applicationName(),
                      texts::memoryProblem + QString::fromLocal8Bit(e.what()));
    } catch (const BackupError& e) {
        Prompt::error(this, QApplication::applicationName(), e.text());
    } catch (const std::exception& e) {
        Prompt::error(this, QApplication::applicationName(), QString::fromUtf8(e.what()));
    }
    m_running = false;
    BTBackup->setEnabled(true);
    BtRestaura->setEnabled(true);
    // A close asked for during the run is done now; closeEvent accepts it because m_running is
    // false again.
    if (m_closeRequested)
        close();
}

void TFBackup::BTBackupClick() {
    // The date is read once, so the label and the automatic archive name agree even across
    // midnight.
    const QDate today = Clock::today();
    Label1->setText(ArchiveNames::dateText(today));
    runGuarded([this, today] {
        const DataLocation data = DataLocation::of(Edit1->text());
        FileListBox1->clear();
        FileListBox1->addItem(data.fileListEntry());
        BackupActions actions(*m_backupFile);
        if (RBAuto->isChecked()) {
            if (Prompt::yesNo(this, texts::autoQuestionCaption, texts::autoQuestion)) {
                // The automatic archive is named from today's date inside the program folder, and
                // the success box shows that same folder.
                if (actions.backup(data, ArchiveNames::automatic(programFolder(), today)))
                    Prompt::info(this, texts::autoDoneCaption,
                                 texts::autoDoneText + QLatin1Char('\n') + QLatin1Char('"') +
                                     programFolder() + QLatin1Char('"'));
            }
        }
        if (RBManual->isChecked()) {
            const auto file = Prompt::current().fileName(
                this, {ui::FileRequest::Kind::Save, texts::saveTitle, texts::saveFilter,
                       QStringLiteral("bck"), QDir::homePath()});
            // file is empty when the dialog is cancelled, and the && then skips the backup.
            if (file && actions.backup(data, *file))
                Prompt::info(this, texts::manualDoneCaption, texts::manualDoneText);
        }
    });
}

void TFBackup::BtRestauraClick() {
    // The automatic restore looks for the archive named for yesterday: on the 10th, the one named
    // for the 9th.
    const QDate yesterday = Clock::today().addDays(-1);
    Label1->setText(ArchiveNames::dateText(yesterday));
    runGuarded([this, yesterday] {
        // This check comes first, so no question is asked and nothing is touched while the program
        // runs.
        if (BackupActions::programRunning()) {
            Prompt::error(this, texts::engineErrorCaption, texts::programRunning);
            return;
        }
        BackupActions actions(*m_backupFile);
        if (RBAuto->isChecked()) {
            if (Prompt::yesNo(this, texts::restoreQuestionCaption, texts::restoreQuestion)) {
                const QString archive = ArchiveNames::automatic(programFolder(), yesterday);
                // The data folder is resolved from the alias again at restore time rather than
                // cached.
                if (actions.restore(DataLocation::of(Edit1->text()), archive))
                    Prompt::info(this, texts::restoredCaption, texts::restoredText);
                else
                    Prompt::error(this, texts::restoreFailedCaption, texts::autoRestoreFailed);
            }
        }
        if (RBManual->isChecked()) {
            const auto file = Prompt::current().fileName(
                this, {ui::FileRequest::Kind::Open, texts::openTitle, texts::openFilter,
                       QStringLiteral("bck"), QDir::homePath()});
            if (file) {
                if (actions.restore(DataLocation::of(Edit1->text()), *file))
                    Prompt::info(this, texts::restoredCaption, texts::restoredText);
                else
                    Prompt::error(this, texts::restoreFailedCaption, texts::manualRestoreFailed);
            }
        }
    });
}

void TFBackup::BackupFileProgress(const QString&, int percent, bool& cont) {
    // The file name is ignored. cont is cleared only after a close was asked for, which stops the
    // engine.
    Gauge1->setValue(percent);
    if (m_stopRequested)
        cont = false;
}

// The code and text from the engine are ignored; the user always sees the same generic message.
void TFBackup::BackupFileError(int, const QString&) {
    Prompt::error(this, texts::engineErrorCaption, texts::engineError);
}

void TFBackup::closeEvent(QCloseEvent* event) {
    // While a run is in progress the close is ignored and remembered, and runGuarded calls close()
    // again once the action returns.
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
