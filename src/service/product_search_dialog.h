#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QTableView;

namespace velkora::data {
class Dataset;
}
namespace velkora::models {
class BindingSet;
class DatasetModel;
} // namespace velkora::models

namespace velkora::service {

// The product search (TFConsulta, "Consulta Produtos"): finds a product by
// the beginning of its name and hands its code back to the order window
// that opened it, by writing it into that window's product code field and
// focusing it. It adds nothing itself.
class ProductSearchDialog : public QDialog {
    Q_OBJECT

public:
    // callerCode: the caller's product code field (mskCodigo) that receives
    // the chosen code; callerIdentity: "B" for the comanda window, "E" for
    // the delivery window (LbIDENT).
    ProductSearchDialog(QLineEdit* callerCode, const QString& callerIdentity,
                        QWidget* parent = nullptr);
    ~ProductSearchDialog() override;

    data::Dataset& products() const { return *m_products; }
    QString callerIdentity() const;

    // Ctrl+S, F1, F3: writes the current product's code into the caller's
    // field, focuses it and closes.
    void selectAndLeave();
    // F2: every product listed again; the name field focused, its text kept.
    void backToName();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onNameChanged(const QString& text);

    QPointer<QLineEdit> m_callerCode;
    data::Dataset* m_products = nullptr;
    models::BindingSet* m_current = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_identity = nullptr;
    QTableView* m_grid = nullptr;
    models::DatasetModel* m_model = nullptr;
};

} // namespace velkora::service
