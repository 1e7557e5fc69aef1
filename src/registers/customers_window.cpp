/*
 * Builds the customer register's form for RegisterWindow and adds two hooks of its own: a new
 * record starts with the telephone passed to the constructor, and an insert is refused when that
 * telephone already belongs to a customer. The duplicate check reads through a second Dataset on
 * clientes.DB, opened on the FoneKey index in the constructor, not through records().
 */
#include "registers/customers_window.h"

#include "data/dataset.h"
#include "registers/register_rules.h"

#include <QLineEdit>

namespace velkora::registers {

namespace {

// Pale yellow used both by the look-up and by the Nome and Fone controls.
const QColor kHighlight(0xFF, 0xFF, 0xD9);

} // namespace

RegisterForm CustomersWindow::customersForm() {
    using K = RecordControl::Kind;
    RegisterForm f;
    f.windowName = QStringLiteral("TfrmCadClientes");
    f.caption = QStringLiteral("Cadastro de Clientes");
    f.table = QStringLiteral("clientes.DB");
    f.codeField = QStringLiteral("Codigo");
    f.counterName = QStringLiteral("Label8");
    f.exitName = QStringLiteral("btnsaida");
    f.start = RegisterForm::Start::Last;
    f.includeQuestion = QStringLiteral("CONFIRMAÇÃO!\nConfima um novo cadastro ?");
    f.askBeforeCodeSearch = true;
    f.focusIncludeOnNo = true;
    f.guardEditing = true;
    f.insertAtCurrent = true;
    f.todayField = QStringLiteral("DataCadastro");
    f.focusAfterInclude = QStringLiteral("eCadastro");
    // Object names from the controls list below: DBEdit9 is the code control and Fone the
    // telephone control.
    f.requiredEdits = {QStringLiteral("DBEdit9"), QStringLiteral("Fone")};
    f.cancelForm = RegisterForm::CancelForm::Discard;
    f.deleteQuestion = QStringLiteral("ATENÇÃO\nDeseja realmente excluir este cliente ?");
    // Look-up named dblConsulta on the Nome field, listing Nome and Fone at 50 and 16 characters
    // wide, which LookupListDialog turns into pixel widths.
    f.lookup = {QStringLiteral("dblConsulta"),
                QStringLiteral("Nome"),
                {{QStringLiteral("Nome"), 50, QStringLiteral("Nome")},
                 {QStringLiteral("Fone"), 16, QStringLiteral("Telefone")}},
                kHighlight,
                false};
    // Only the code control sets the sixth member to true; Nome and Fone also pass kHighlight as
    // their seventh member.
    f.controls = {
        {QStringLiteral("DBEdit9"), QStringLiteral("Código"), QStringLiteral("Codigo"), K::Number,
         0, true},
        {QStringLiteral("eCadastro"), QStringLiteral("Cadastro"), QStringLiteral("DataCadastro"),
         K::Date, 0},
        {QStringLiteral("dbeCPF"), QStringLiteral("CPF"), QStringLiteral("CPF"), K::Text, 1},
        {QStringLiteral("dbeRG"), QStringLiteral("RG"), QStringLiteral("RG"), K::Text, 1},
        {QStringLiteral("dbeNome"), QStringLiteral("Nome"), QStringLiteral("Nome"), K::Text, 2,
         false, kHighlight},
        {QStringLiteral("dbeEndereco"), QStringLiteral("Endereço"), QStringLiteral("Endereco"),
         K::Text, 3},
        {QStringLiteral("dbeReferencia"), QStringLiteral("Referência"),
         QStringLiteral("Referencia"), K::Text, 4},
        {QStringLiteral("dbeBairro"), QStringLiteral("Bairro"), QStringLiteral("Bairro"), K::Text,
         5},
        {QStringLiteral("dbeCidade"), QStringLiteral("Cidade"), QStringLiteral("Cidade"), K::Text,
         5},
        {QStringLiteral("Fone"), QStringLiteral("Fone"), QStringLiteral("Fone"), K::Text, 6, false,
         kHighlight},
        {QStringLiteral("dbeCelular"), QStringLiteral("Celular"), QStringLiteral("Celular"),
         K::Text, 6},
        {QStringLiteral("dbeTaxaEntrega"), QStringLiteral("Taxa Entrega"),
         QStringLiteral("TaxaEntrega"), K::Money, 7},
    };
    return f;
}

CustomersWindow::CustomersWindow(data::Database& db, QWidget* parent, const QString& telephone)
    : RegisterWindow(customersForm(), db, parent), m_telephone(telephone),
      m_byTelephone(std::make_unique<data::Dataset>(QStringLiteral("clientes.DB"), db)) {
    m_byTelephone->setIndexName(QStringLiteral("FoneKey"));
    m_byTelephone->open();
}

CustomersWindow::~CustomersWindow() = default;

void CustomersWindow::fillNewRecord() {
    // Writes the telephone given at construction into the new record, even when it is the
    // constructor's empty default.
    records().setValue(QStringLiteral("Fone"), m_telephone);
}

bool CustomersWindow::checkBeforeSave() {
    // Only inserts are checked; saving an edit of an existing customer passes straight through.
    if (records().state() != data::Dataset::State::Insert)
        return true;
    // The telephone in the record being added is looked up through m_byTelephone; a number not
    // found lets the save go on.
    if (!isTelephoneTaken(*m_byTelephone, records().asString(QStringLiteral("Fone"))))
        return true;
    inform(QStringLiteral("Cliente/Telefone já cadastrado !!!"));
    // The field and the control are both named Fone, so the focus goes to the telephone edit; if
    // no such control is found, focus is left alone.
    if (QWidget* fone = control(QStringLiteral("Fone")))
        fone->setFocus(Qt::OtherFocusReason);
    // Returning false refuses the save after the message has been shown.
    return false;
}

} // namespace velkora::registers
