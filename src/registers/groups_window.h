#pragma once

#include "registers/register_window.h"

namespace velkora::registers {

// The product group register ("Cadastro de Grupos de Produtos").
class GroupsWindow : public RegisterWindow {
    Q_OBJECT

public:
    explicit GroupsWindow(data::Database& db, QWidget* parent = nullptr);
    static RegisterForm groupsForm();
};

} // namespace velkora::registers
