#pragma once

#include "settings/settings_values.h"

#include <QDialog>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace velkora::data {
class Database;
class ProfileFile;
} // namespace velkora::data

namespace velkora::printing {
class PrinterBackend;
}

namespace velkora::settings {

class PrinterModelRow;

// The settings window (TfrmConfig): company data, commission and the main
// window's picture ("Geral"), the two receipt messages ("Mensagem Cupom"),
// the receipt-printer model and the printer devices ("Impressora"), and the
// shop's Pix key, receiver and printed code ("Pix").
// "Salvar" writes the edits to the settings file; the printer model is saved
// by its own "Salvar". What is not saved is lost when the window closes.
class SettingsWindow : public QDialog {
    Q_OBJECT

public:
    // backend: the print spooler of the test page (the platform's by default).
    SettingsWindow(data::ProfileFile& ini, data::Database& db, QWidget* parent = nullptr,
                   printing::PrinterBackend* backend = nullptr);
    ~SettingsWindow() override;

    // The values as the edits hold them now.
    SettingsValues values() const;

    // Sends the test page for the chosen model to printer and tells the user
    // how it ended; "Testar Agora!" asks for the printer first.
    void printTestPage(const QString& printer);

protected:
    void done(int result) override;

private:
    QWidget* buildGeneralPage();
    QWidget* buildMessagesPage();
    QWidget* buildPrinterPage();
    QWidget* buildPixPage();
    void showPixValues(const SettingsValues& v);
    void showPixProblem(const pix::PixSettings& pix);
    QLineEdit* edit(QWidget* parent, const char* name, const QString& text);
    void onSaveClicked();
    void onPictureClicked();
    void onModelChosen(int id);
    void onModelSaveClicked();
    void onTestClicked();

    data::ProfileFile& m_ini;
    printing::PrinterBackend* m_backend;
    SettingsValues m_loaded;
    std::unique_ptr<PrinterModelRow> m_model;
    QTabWidget* m_pages = nullptr;
    QLineEdit* m_nome = nullptr;
    QLineEdit* m_endereco = nullptr;
    QLineEdit* m_bairro = nullptr;
    QLineEdit* m_cidade = nullptr;
    QLineEdit* m_telefone = nullptr;
    QLineEdit* m_comissao = nullptr;
    QLineEdit* m_imagem = nullptr;
    QLineEdit* m_msg1 = nullptr;
    QLineEdit* m_msg2 = nullptr;
    QLineEdit* m_balcao = nullptr;
    QLineEdit* m_cozinha = nullptr;
    QLineEdit* m_espacamento = nullptr;
    QComboBox* m_codificacao = nullptr;
    QLineEdit* m_pixChave = nullptr;
    QLineEdit* m_pixNome = nullptr;
    QLineEdit* m_pixCidade = nullptr;
    QCheckBox* m_pixCupom = nullptr;
    QComboBox* m_pixPapel = nullptr;
    QWidget* m_pixPage = nullptr;
    QLabel* m_pixProblem = nullptr; // lblPixProblema, why a stored key is not used
    QButtonGroup* m_models = nullptr;
    QPushButton* m_modelSaveButton = nullptr;
    QPushButton* m_testButton = nullptr;
};

} // namespace velkora::settings
