#pragma once

#include "backup/engine/backup_archive.h"
#include "backup/window/restore_login.h"

#include <QWidget>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace velkora::backup {

struct DataLocation;

// The Back-Up program's window: automatic (one archive a day beside the
// program) or manual backups of the data folder, and their restore.
class BackupWindow : public QWidget {
    Q_OBJECT

public:
    // With BackupOnly the restore is not offered; otherwise it asks for an
    // administrator's login once the data folder's store has users.
    explicit BackupWindow(BackupRights rights = BackupRights::BackupAndRestore,
                          QWidget* parent = nullptr);
    ~BackupWindow() override;

    // The start of the program: the automatic backup question comes first,
    // before the window is shown.
    void start();

    BackupArchive& engine() { return *m_engine; }
    bool running() const { return m_running; }

public slots:
    void onBackupClicked();
    void onRestoreClicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void onEngineProgress(const QString& filename, int percent, bool& cont);
    void onEngineError(int error, const QString& text);
    // Runs one action with both buttons disabled, re-enabled whatever happens;
    // failures the engine raises reach the standard error box.
    // A run that fails sets the gauge back to 0.
    void runGuarded(const std::function<bool()>& action);
    // Success, or a warning when the archive does not hold everything.
    void reportBackupDone(const DataLocation& data, const QString& caption, const QString& text);
    // Takes the data folder and restores archive into it, with the messages.
    bool restoreFrom(const QString& archive, const QString& failureText);
    QString programFolder() const;

    BackupArchive* m_engine;
    QProgressBar* m_gauge;
    QGroupBox* m_modeGroup;
    QRadioButton* m_automaticRadio;
    QRadioButton* m_manualRadio;
    QListWidget* m_fileList;
    QLabel* m_picture;
    QPushButton* m_restoreButton;
    QPushButton* m_backupButton;
    QLabel* m_dateLabel;
    QLineEdit* m_aliasEdit;
    BackupRights m_rights;
    bool m_running = false;
    bool m_stopRequested = false;
    bool m_closeRequested = false;
};

} // namespace velkora::backup
