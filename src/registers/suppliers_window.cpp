/*
 * Configures the supplier register entirely through a RegisterForm. The window adds no hooks, so
 * include, save, cancel and delete run the generic RegisterWindow behaviour on the suppliers
 * table.
 */
#include "registers/suppliers_window.h"

namespace velkora::registers {

// The string is split on single spaces, and its order is the order of the UF drop-down.
QStringList SuppliersWindow::stateCodes() {
    return QStringLiteral("AC AL AM AP BA CE DF ES FN GO MA MG MS MT PA PB PE PR PI RJ RN RO RR "
                          "RS SC SP SE TO")
        .split(QLatin1Char(' '));
}

RegisterForm SuppliersWindow::suppliersForm() {
    using K = RecordControl::Kind;
    RegisterForm f;
    f.windowName = QStringLiteral("TfrmCadFornecedores");
    f.caption = QStringLiteral("Cadastro de Fornecedores");
    f.table = QStringLiteral("fornecedores.DB");
    f.codeField = QStringLiteral("Codigo");
    f.counterName = QStringLiteral("Label1");
    f.exitName = QStringLiteral("btnsaida");
    f.includeQuestion = QStringLiteral("CONFIRMAÇÃO!\nConfima a inclusão de um novo fornecedor ?");
    // A new supplier gets today's date in DataCadastro, which the eCadastro picker shows.
    f.todayField = QStringLiteral("DataCadastro");
    f.focusAfterInclude = QStringLiteral("dbeCNPJ");
    // Cancelling a new supplier asks with the Razão Social typed so far; cancelling changes to an
    // existing supplier asks the generic question.
    f.cancelForm = RegisterForm::CancelForm::DiscardInclusion;
    f.cancelPrefix = QStringLiteral("Cancela a inclusão do fornecedor? ");
    f.cancelEdits = {QStringLiteral("dbeNome")};
    f.deleteQuestion = QStringLiteral("ATENÇÃO\nDeseja realmente excluir este fornecedor ?");
    // The fields are given by position: objectName, field, columns, background, then clearOnLeave
    // and caseSensitive, both true. The typed text is therefore cleared when the focus leaves it,
    // and "abc" does not find "ABC".
    f.lookup = {QStringLiteral("dblConsulta"),
                QStringLiteral("RazaoSocial"),
                {{QStringLiteral("RazaoSocial"), 50, QStringLiteral("Razão Social")}},
                QColor(0xFC, 0xF8, 0xC5),
                true,
                true}; // searched case-sensitively, as typed
    f.controls = {
        {QStringLiteral("dbeCNPJ"), QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), K::Text, 0},
        {QStringLiteral("Rg"), QStringLiteral("I.E."), QStringLiteral("IE"), K::Text, 0},
        {QStringLiteral("eCadastro"), QStringLiteral("Cadastro"), QStringLiteral("DataCadastro"),
         K::Date, 0},
        {QStringLiteral("dbeNome"), QStringLiteral("Razão Social"), QStringLiteral("RazaoSocial"),
         K::Text, 1},
        {QStringLiteral("DBEdit1"), QStringLiteral("Endereço"), QStringLiteral("Endereco"), K::Text,
         2},
        {QStringLiteral("dbeLocalidade"), QStringLiteral("Bairro"), QStringLiteral("Bairro"),
         K::Text, 3},
        {QStringLiteral("DBEdit2"), QStringLiteral("Cidade"), QStringLiteral("Cidade"), K::Text, 3},
        {QStringLiteral("cbUF"),
         QStringLiteral("Estado (UF)"),
         QStringLiteral("UF"),
         K::Choice,
         4,
         false,
         {},
         0,
         stateCodes()},
        {QStringLiteral("DDD"), QStringLiteral("DDD"), QStringLiteral("DDD"), K::Text, 4},
        {QStringLiteral("Fone"), QStringLiteral("Fone"), QStringLiteral("Fone"), K::Text, 4},
        {QStringLiteral("Fax"), QStringLiteral("Fax"), QStringLiteral("Fax"), K::Text, 4},
        {QStringLiteral("DBEdit5"), QStringLiteral("CEP"), QStringLiteral("Cep"), K::Text, 5},
        {QStringLiteral("DBEdit6"), QStringLiteral("E-Mail"), QStringLiteral("Email"), K::Text, 5},
        {QStringLiteral("DBEdit7"), QStringLiteral("Contato"), QStringLiteral("Contato"), K::Text,
         6},
    };
    return f;
}

SuppliersWindow::SuppliersWindow(data::Database& db, QWidget* parent)
    : RegisterWindow(suppliersForm(), db, parent) {}

} // namespace velkora::registers
