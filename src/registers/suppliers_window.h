#pragma once

#include "registers/register_window.h"

namespace velkora::registers {

// The supplier register ("Cadastro de Fornecedores"). A new supplier is
// dated today.
class SuppliersWindow : public RegisterWindow {
    Q_OBJECT

public:
    explicit SuppliersWindow(data::Database& db, QWidget* parent = nullptr);
    static RegisterForm suppliersForm();
    // The state codes offered, in the order shown.
    static QStringList stateCodes();
};

} // namespace velkora::registers
