/*
 * Describes the staff register for RegisterWindow: the table, fields, questions, look-up and
 * controls of funcionarios.DB, with the job title picked from a fixed list. The window adds no
 * hooks of its own, so its behaviour comes from the form built here and from RegisterWindow.
 */
#include "registers/employees_window.h"

namespace velkora::registers {

// Kept in display order, not alphabetical: OUTROS comes before PROPRIETÁRIO and SÓCIO. Titles are
// written with their accents, so a stored CARGO spelled otherwise matches no line of the list.
QStringList EmployeesWindow::jobTitles() {
    return {
        QStringLiteral("ATENDENTE"),  QStringLiteral("BALCONISTA"),   QStringLiteral("CAIXA"),
        QStringLiteral("COZINHEIRO"), QStringLiteral("ENTREGADOR"),   QStringLiteral("FAXINEIRO"),
        QStringLiteral("GARÇOM"),     QStringLiteral("GERENTE"),      QStringLiteral("PIZZAIOLO"),
        QStringLiteral("OUTROS"),     QStringLiteral("PROPRIETÁRIO"), QStringLiteral("SÓCIO")};
}

RegisterForm EmployeesWindow::employeesForm() {
    using K = RecordControl::Kind;
    RegisterForm f;
    f.windowName = QStringLiteral("TfrmCadFuncionarios");
    f.caption = QStringLiteral("Cadastro de Funcionários");
    f.table = QStringLiteral("funcionarios.DB");
    // Field names in this table are upper case (CODIGO, NOME, CARGO), unlike the customer and
    // group tables.
    f.codeField = QStringLiteral("CODIGO");
    f.counterName = QStringLiteral("Label11");
    f.exitName = QStringLiteral("btnsaida");
    f.whitePanels = false;
    f.includeQuestion = QStringLiteral("CONFIRMAÇÃO!\nConfima um novo cadastro ?");
    f.askBeforeCodeSearch = true;
    f.focusIncludeOnNo = true;
    f.guardEditing = true;
    f.insertAtCurrent = true;
    // dbeCNPJ is the control bound to the CPF field, the first one after the code.
    f.focusAfterInclude = QStringLiteral("dbeCNPJ");
    f.cancelForm = RegisterForm::CancelForm::Discard;
    f.deleteQuestion = QStringLiteral("ATENÇÃO\nDeseja realmente excluir este funcionário ?");
    // Look-up on APELIDO: the nickname 20 characters wide, then the full name 50, in the same pale
    // yellow as the customer register; the last flag is true here where customers pass false.
    f.lookup = {QStringLiteral("dblConsulta"),
                QStringLiteral("APELIDO"),
                {{QStringLiteral("APELIDO"), 20, QStringLiteral("Apelido")},
                 {QStringLiteral("NOME"), 50, QStringLiteral("Nome")}},
                QColor(0xFF, 0xFF, 0xD9),
                true};
    // The job title control comes last; it fills the members between its flag and its list with {}
    // and 0, so jobTitles() arrives as the ninth member. The Fone control here writes the TELEFONE
    // field.
    f.controls = {
        {QStringLiteral("DBEdit9"), QStringLiteral("Código"), QStringLiteral("CODIGO"), K::Number,
         0, true},
        {QStringLiteral("dbeCNPJ"), QStringLiteral("CPF"), QStringLiteral("CPF"), K::Text, 1},
        {QStringLiteral("Rg"), QStringLiteral("Identidade"), QStringLiteral("RG"), K::Text, 1},
        {QStringLiteral("dtpNascimento"), QStringLiteral("Nascimento"),
         QStringLiteral("NASCIMENTO"), K::Date, 2},
        {QStringLiteral("dtpAdmissao"), QStringLiteral("Admissão"), QStringLiteral("ADMISSAO"),
         K::Date, 2},
        {QStringLiteral("dbeNome"), QStringLiteral("Nome"), QStringLiteral("NOME"), K::Text, 3},
        {QStringLiteral("DBEdit7"), QStringLiteral("Apelido"), QStringLiteral("APELIDO"), K::Text,
         4},
        {QStringLiteral("DBEdit3"), QStringLiteral("CTPS"), QStringLiteral("CTPS"), K::Text, 4},
        {QStringLiteral("DBEdit1"), QStringLiteral("Endereço"), QStringLiteral("ENDERECO"), K::Text,
         5},
        {QStringLiteral("dbeLocalidade"), QStringLiteral("Bairro"), QStringLiteral("BAIRRO"),
         K::Text, 6},
        {QStringLiteral("DBEdit2"), QStringLiteral("Cidade"), QStringLiteral("CIDADE"), K::Text, 6},
        {QStringLiteral("Fone"), QStringLiteral("Fone"), QStringLiteral("TELEFONE"), K::Text, 7},
        {QStringLiteral("DBEdit4"), QStringLiteral("Celular"), QStringLiteral("CELULAR"), K::Text,
         7},
        {QStringLiteral("DBEdit5"), QStringLiteral("Salário"), QStringLiteral("SALARIO"), K::Money,
         8},
        {QStringLiteral("cbCargo"),
         QStringLiteral("Cargo"),
         QStringLiteral("CARGO"),
         K::Choice,
         8,
         false,
         {},
         0,
         jobTitles()},
    };
    return f;
}

EmployeesWindow::EmployeesWindow(data::Database& db, QWidget* parent)
    : RegisterWindow(employeesForm(), db, parent) {}

} // namespace velkora::registers
