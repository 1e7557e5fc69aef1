#pragma once

#include "updater/update_settings.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;

namespace velkora::updater {

class UpdateRun;

// The Atualizar window. On opening it checks that the update address can be
// reached and offers "Atualizar Agora"; that asks the running Velkora to
// close, downloads the new build with its progress, installs it when its
// signature verifies and offers "Abrir Agora", which starts the new build
// and ends the updater. A failure says why and leaves the installed program
// as it was; there is no second attempt within one run.
class UpdateWindow : public QWidget {
    Q_OBJECT

public:
    UpdateWindow(UpdateSettings settings, QString targetFile, QWidget* parent = nullptr);
    ~UpdateWindow() override;

    // The program the updater replaces: "Velkora" in the updater's folder.
    static QString defaultTargetFile();

    UpdateRun* run() const { return m_run; }

signals:
    // The window was closed: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void onConnectionChecked(bool reachable);
    void onUpdateClicked();
    void onOpenClicked();
    void onProgress(qint64 received, qint64 total);
    void onInstalled();
    void onFailed(const QString& reason);

    UpdateSettings m_settings;
    QString m_target;
    QNetworkAccessManager* m_network;
    UpdateRun* m_run;

    QLabel* m_messageLabel;      // lbl_Message
    QLabel* m_progressLabel;     // lblProgresso
    QPushButton* m_updateButton; // btatualizar
    QPushButton* m_openButton;   // SpeedButton2
    QLineEdit* m_programName;    // NomeSoftware, hidden
    QLineEdit* m_address;        // Edit1, hidden
};

} // namespace velkora::updater
