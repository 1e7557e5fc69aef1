#pragma once

#include "registers/register_window.h"

namespace velkora::registers {

// The staff register ("Cadastro de Funcionários"): waiters, deliverers and
// the others, each with a job title from a fixed list.
class EmployeesWindow : public RegisterWindow {
    Q_OBJECT

public:
    explicit EmployeesWindow(data::Database& db, QWidget* parent = nullptr);
    static RegisterForm employeesForm();
    // The job titles offered, in the order shown; "ENTREGADOR" marks a deliverer.
    static QStringList jobTitles();
};

} // namespace velkora::registers
