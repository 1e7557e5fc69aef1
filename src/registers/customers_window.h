#pragma once

#include "registers/register_window.h"

namespace velkora::registers {

// The customer register ("Cadastro de Clientes"). A new customer takes the
// telephone handed over by the opener (the delivery window passes the number
// its caller typed), and no two customers are added with one telephone.
class CustomersWindow : public RegisterWindow {
    Q_OBJECT

public:
    explicit CustomersWindow(data::Database& db, QWidget* parent = nullptr,
                             const QString& telephone = QString());
    ~CustomersWindow() override;

    // The telephone every customer added in this window starts with.
    QString telephone() const { return m_telephone; }

    static RegisterForm customersForm();

protected:
    void fillNewRecord() override;
    bool checkBeforeSave() override;

private:
    QString m_telephone;
    std::unique_ptr<data::Dataset> m_byTelephone; // `tabconf`
};

} // namespace velkora::registers
