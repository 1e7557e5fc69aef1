#pragma once

#include "backup/engine/backup_file.h"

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

// The Back-Up program's window: automatic (one archive a day beside the
// program) or manual backups of the data folder, and their restore.
class TFBackup : public QWidget {
    Q_OBJECT

public:
    explicit TFBackup(QWidget* parent = nullptr);
    ~TFBackup() override;

    // The start of the program: the automatic backup question comes first,
    // before the window is shown.
    void FormCreate();

    TBackupFile& BackupFile() { return *m_backupFile; }
    bool running() const { return m_running; }

public slots:
    void BTBackupClick();
    void BtRestauraClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BackupFileProgress(const QString& filename, int percent, bool& cont);
    void BackupFileError(int error, const QString& text);
    // Runs one action with both buttons disabled, re-enabled whatever happens;
    // failures the engine raises reach the standard error box.
    void runGuarded(const std::function<void()>& action);
    QString programFolder() const;

    TBackupFile* m_backupFile;
    QProgressBar* Gauge1;
    QGroupBox* GroupBox1;
    QRadioButton* RBAuto;
    QRadioButton* RBManual;
    QListWidget* FileListBox1;
    QLabel* Image1;
    QPushButton* BtRestaura;
    QPushButton* BTBackup;
    QLabel* Label1;
    QLineEdit* Edit1;
    bool m_running = false;
    bool m_stopRequested = false;
    bool m_closeRequested = false;
};

} // namespace velkora::backup
