/*
 * Builds the comanda window's header panel as one grid and turns the user's choices into signals;
 * the panel writes nothing to a comanda itself. The constructor makes every widget first, then
 * fills the waiter list and connects the operations, so the lambdas in connectOperations find
 * their widgets already made. showComanda works the other way: it puts a comanda's number, table
 * and waiter into the controls. Both combo lists start with an empty row, and showComanda falls
 * back to that row when a value is not listed, so a missing table or waiter shows blank rather
 * than someone else's.
 */
#include "service/comanda_header_panel.h"

#include "data/dataset.h"
#include "models/display_format.h"
#include "service/field_keys.h"
#include "service/form_widgets.h"
#include "service/product_list.h"
#include "service/upper_case_validator.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolButton>

namespace velkora::service {

using form_widgets::caption;
using form_widgets::lineEdit;

namespace {
// The same hint is used by the GARÇOM caption, the waiter combo's tooltip and the CLIENTE/NOME
// caption.
const QString kWaiterHint = QStringLiteral("Ao selecionar Habilita comissão para o mesmo!");
}

ComandaHeaderPanel::ComandaHeaderPanel(const QString& businessDate, data::Dataset& employees,
                                       QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("Panel6"));
    auto* panel = this;
    // Row 0 holds the captions and row 1 the controls under them. The number box and the navigator
    // each span both rows.
    auto* row = new QGridLayout(panel);

    const QString tableHint = QStringLiteral("Digite o numero da Ex: 001 ou 027");
    row->addWidget(caption(QStringLiteral("Pesquisa Mesa"), panel, tableHint), 0, 0);
    m_tableSearch = lineEdit(QStringLiteral("edMesa"), panel, tableHint);
    UpperCaseValidator::install(m_tableSearch);
    row->addWidget(m_tableSearch, 1, 0);

    row->addWidget(caption(QStringLiteral("Data do Sistema:"), panel), 0, 1);
    auto* date = new QLabel(businessDate, panel);
    date->setObjectName(QStringLiteral("Label18"));
    row->addWidget(date, 1, 1);

    row->addWidget(caption(QStringLiteral("MESA"), panel), 0, 2);
    m_table = new QComboBox(panel);
    m_table->setObjectName(QStringLiteral("dblMesa"));
    // The empty first entry is index 0, which showComanda selects for any table the list lacks.
    m_table->addItem(QString());
    // Tables 1 to 60 are written as three digits with leading zeros, so 7 becomes "007" and 27
    // becomes "027", the form the search hint asks for.
    for (int t = 1; t <= 60; ++t)
        m_table->addItem(QStringLiteral("%1").arg(t, 3, 10, QLatin1Char('0')));
    m_table->setMaxVisibleItems(8);
    row->addWidget(m_table, 1, 2);

    row->addWidget(caption(QStringLiteral("GARÇOM"), panel, kWaiterHint), 0, 3);
    m_waiter = new QComboBox(panel);
    m_waiter->setObjectName(QStringLiteral("dblGarcom"));
    m_waiter->setToolTip(kWaiterHint);
    // The combo shows a two-column list of nickname and code. Its model is kept in m_waiterList so
    // that fillWaiterList and showComanda can append rows to it.
    m_waiterList =
        setColumnList(*m_waiter, {QStringLiteral("Garçom"), QStringLiteral("Código")}, {20, 10}, 0);
    row->addWidget(m_waiter, 1, 3);

    row->addWidget(caption(QStringLiteral("CLIENTE/NOME"), panel, kWaiterHint), 0, 4);
    m_customerName = lineEdit(QStringLiteral("EditNomeCliente"), panel);
    row->addWidget(m_customerName, 1, 4);

    auto* numberBox = new QGroupBox(panel);
    auto* numberLayout = new QHBoxLayout(numberBox);
    m_numberCaption = new QLabel(QStringLiteral("COMANDA Nº"), numberBox);
    m_numberCaption->setObjectName(QStringLiteral("Label19"));
    m_numberCaption->setCursor(Qt::PointingHandCursor);
    m_number = new QLabel(numberBox);
    m_number->setObjectName(QStringLiteral("DBText1"));
    numberLayout->addWidget(m_numberCaption);
    numberLayout->addWidget(m_number);
    row->addWidget(numberBox, 0, 5, 2, 1);

    auto* navigator = new QWidget(panel);
    navigator->setObjectName(QStringLiteral("wwDBNavigator1"));
    auto* navLayout = new QHBoxLayout(navigator);
    navLayout->setContentsMargins(0, 0, 0, 0);
    // The order of these pairs must match the Move enum (First, Prior, Next, Last), because
    // connectOperations casts each button's index in m_navigator to a Move.
    const std::initializer_list<std::pair<const char*, QStyle::StandardPixmap>> moves{
        {"First", QStyle::SP_MediaSkipBackward},
        {"Prior", QStyle::SP_MediaSeekBackward},
        {"Next", QStyle::SP_MediaSeekForward},
        {"Last", QStyle::SP_MediaSkipForward}};
    for (const auto& [name, icon] : moves) {
        auto* b = new QToolButton(navigator);
        b->setObjectName(QStringLiteral("wwDBNavigator1%1").arg(QLatin1String(name)));
        b->setIcon(style()->standardIcon(icon));
        b->setFocusPolicy(Qt::NoFocus);
        navLayout->addWidget(b);
        m_navigator.append(b);
    }
    row->addWidget(navigator, 0, 6, 2, 1);
    // These run after every widget exists: the list is filled into m_waiterList and the lambdas
    // use the combos and fields.
    fillWaiterList(employees);
    connectOperations();
}

void ComandaHeaderPanel::fillWaiterList(data::Dataset& employees) {
    // This empty row makes index 0 mean no waiter, as in the table list.
    m_waiterList->appendRow({new QStandardItem(QString()), new QStandardItem(QString())});
    const int rows = employees.recordCount();
    // The column indexes are looked up once, and each row is then read by position in the cursor's
    // record order.
    const int nickname = employees.fieldIndex(QStringLiteral("APELIDO"));
    const int code = employees.fieldIndex(QStringLiteral("CODIGO"));
    for (int row = 0; row < rows; ++row)
        m_waiterList->appendRow({new QStandardItem(employees.rowValue(row, nickname).toString()),
                                 new QStandardItem(models::display_format::number(
                                     employees.rowValue(row, code), models::NumberForm::General))});
}

void ComandaHeaderPanel::connectOperations() {
    // Button i emits Move(i). This holds only while m_navigator keeps the buttons in the order the
    // constructor appended them.
    for (int i = 0; i < m_navigator.size(); ++i)
        connect(m_navigator.at(i), &QToolButton::clicked, this,
                [this, i] { emit moveWanted(Move(i)); });
    // QComboBox::activated fires only on a user's choice, not on setCurrentIndex, so showComanda
    // putting a table into the combo emits nothing back to the window.
    connect(m_table, &QComboBox::activated, this,
            [this](int index) { emit tableChosen(m_table->itemText(index)); });
    connect(m_waiter, &QComboBox::activated, this,
            [this](int index) { emit waiterChosen(m_waiterList->item(index, 0)->text()); });
    auto* keys = new FieldKeys(this, [] {});
    // Enter with an empty search field emits nothing.
    keys->on(m_tableSearch, {.enter = [this] {
                 if (!m_tableSearch->text().isEmpty())
                     emit tableSearched(m_tableSearch->text());
             }});
    // The click is taken on the caption label, not on the number shown beside it.
    keys->on(m_numberCaption, {.clicked = [this] { emit numberSearchWanted(); }});
}

void ComandaHeaderPanel::showComanda(std::optional<double> code, const QString& table,
                                     const QString& waiter) {
    // Without a code the number label is cleared; a code is shown in the General number form.
    m_number->setText(code ? models::display_format::number(*code, models::NumberForm::General)
                           : QString());
    // findText gives -1 for a table not in the list, and qMax turns that into 0, the empty entry.
    // For example, "075" lies beyond "060" and so shows blank.
    m_table->setCurrentIndex(qMax(0, m_table->findText(table)));
    const int waiterRow = m_waiter->findText(waiter);
    // A non-empty waiter the list lacks is appended with an empty code and selected, so the stored
    // nickname still shows. A later call with the same name finds that row, so the name is added
    // only once. An empty waiter selects row 0.
    if (waiterRow < 0 && !waiter.isEmpty()) {
        m_waiterList->appendRow({new QStandardItem(waiter), new QStandardItem(QString())});
        m_waiter->setCurrentIndex(m_waiterList->rowCount() - 1);
    } else {
        m_waiter->setCurrentIndex(qMax(0, waiterRow));
    }
}

QString ComandaHeaderPanel::waiter() const {
    return m_waiter->currentText();
}

} // namespace velkora::service
