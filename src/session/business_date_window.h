#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velkora::data {
class ProfileFile;
}

namespace velkora::session {

// The business-date window (TfrmData, "Data do Movimento"): today's date
// beside the stored business date, which the user confirms or changes. Each
// time it opens, the login runs on top of it first. It is left only by its
// two buttons: "Confirma" stores a real date and closes; "Cancela" ends the
// program.
class BusinessDateWindow : public QDialog {
    Q_OBJECT

public:
    // login shows the login window and returns whether someone logged in;
    // false means the program is to end.
    BusinessDateWindow(data::ProfileFile& settings, std::function<bool()> login,
                       QWidget* parent = nullptr);

    // The date written by "Confirma".
    const QString& confirmedDate() const { return m_confirmed; }
    // "Cancela", or the login cancelled: the program is to end.
    bool endsProgram() const { return m_endsProgram; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void runLogin();
    void onConfirmClicked();
    void onCancelClicked();
    void endProgram();

    data::ProfileFile& m_settings;
    std::function<bool()> m_login;
    bool m_loginDue = false;
    bool m_leaving = false;
    bool m_endsProgram = false;
    QString m_confirmed;
    QLabel* m_picture;
    QLabel* m_todayLabel;
    QLineEdit* m_dateBox;
    QPushButton* m_confirmButton;
    QPushButton* m_cancelButton;
};

} // namespace velkora::session
