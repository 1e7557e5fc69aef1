/*
 * Describes the product group register for RegisterWindow: a code and a group name in grupos.db, a
 * look-up by name, and a cancel that asks its own question before discarding a new group.
 */
#include "registers/groups_window.h"

namespace velkora::registers {

RegisterForm GroupsWindow::groupsForm() {
    using K = RecordControl::Kind;
    RegisterForm f;
    f.windowName = QStringLiteral("TfrmCadGrupos");
    f.caption = QStringLiteral("Cadastro de Grupos de Produtos");
    f.table = QStringLiteral("grupos.db");
    f.codeField = QStringLiteral("Codigo");
    // The exit control here is BitBtn3, and no counterName is set, unlike the customer and staff
    // forms.
    f.exitName = QStringLiteral("BitBtn3");
    f.whitePanels = false;
    f.includeQuestion = QStringLiteral("CONFIRMAÇÃO!\nConfima a inclusão de um novo grupo ?");
    f.focusAfterInclude = QStringLiteral("dbeDescricaoGeral");
    f.cancelForm = RegisterForm::CancelForm::DiscardInclusion;
    f.cancelPrefix = QStringLiteral("Cancela a inclusão do grupo? ");
    // Object names from the controls list below: the code edit and the group name edit.
    f.cancelEdits = {QStringLiteral("DBECODIGO"), QStringLiteral("dbeDescricaoGeral")};
    f.deleteQuestion = QStringLiteral("ATENÇÃO\nDeseja realmente excluir este grupo ?");
    // Lists Grupo 30 characters wide, then Codigo 10, in a yellow of its own.
    f.lookup = {QStringLiteral("wwDBLookupComboDlg1"),
                QStringLiteral("Grupo"),
                {{QStringLiteral("Grupo"), 30, QStringLiteral("Grupo")},
                 {QStringLiteral("Codigo"), 10, QStringLiteral("Código")}},
                QColor(0xFC, 0xF8, 0xC5),
                false,
                true}; // searched case-sensitively, as typed
    f.controls = {
        {QStringLiteral("DBECODIGO"), QStringLiteral("Código"), QStringLiteral("Codigo"), K::Number,
         0, true},
        {QStringLiteral("dbeDescricaoGeral"), QStringLiteral("Grupo"), QStringLiteral("Grupo"),
         K::Text, 1},
    };
    return f;
}

GroupsWindow::GroupsWindow(data::Database& db, QWidget* parent)
    : RegisterWindow(groupsForm(), db, parent) {}

} // namespace velkora::registers
