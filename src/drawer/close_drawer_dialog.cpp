/*
 * Closes a drawer session in two pages held in a stacked widget. On the count page the user types
 * one amount per payment means. Conferir reads those amounts, computes the shift figures from them
 * and shows the result page with expected, counted and difference per means. Gravar saves the
 * close and needs a reason when drawer_close::needsReason says the difference is too large; it
 * then reports the close number, offers a preview and accepts the dialog. Between these steps,
 * m_counted and m_needsReason carry what Conferir worked out over to Gravar.
 */
#include "drawer/close_drawer_dialog.h"

#include "data/data_error.h"
#include "drawer/amount_field.h"
#include "drawer/close_report.h"
#include "ui/prompt.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velkora::drawer {

namespace {

const QString kCaption = QStringLiteral("Fechar Caixa");

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QTableWidgetItem* cell(const QString& text, bool number) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

CloseDrawerDialog::CloseDrawerDialog(data::Database& db, const DrawerSession& session,
                                     const QString& user, Money differenceLimit,
                                     const QString& company, QWidget* parent)
    : QDialog(parent), m_db(db), m_session(session), m_user(user), m_limit(differenceLimit),
      m_company(company) {
    setObjectName(QStringLiteral("FecharCaixa"));
    setWindowTitle(kCaption);
    m_pages = new QStackedWidget(this);

    // The count: the means only, never what the drawer should hold.
    auto* count = new QWidget(m_pages);
    count->setObjectName(QStringLiteral("PgContagem"));
    auto* countForm = new QFormLayout;
    // These figures, computed without counts, are used here only for their list of means.
    const ShiftFigures now = ShiftFigures::of(db, session);
    QStringList means;
    // Cash always gets a field first, even when the shift had no cash movement; other means are
    // added once each, in the order the figures list them.
    means.append(ShiftFigures::kCash);
    for (const MeansLine& line : now.means)
        if (!means.contains(line.means))
            means.append(line.means);
    for (const QString& name : means) {
        // Each field starts at "0,00", so a means the user leaves alone counts as zero rather than
        // failing the read.
        auto* field = new QLineEdit(QStringLiteral("0,00"), count);
        field->setObjectName(QStringLiteral("EdContado_") + name);
        countForm->addRow(name + QLatin1Char(':'), field);
        m_countFields.insert(name, field);
    }
    auto* countLayout = new QVBoxLayout(count);
    countLayout->addWidget(new QLabel(
        QStringLiteral("Conte o dinheiro e os comprovantes e informe o valor de cada forma "
                       "de pagamento."),
        count));
    countLayout->addLayout(countForm);
    auto* countButtons = new QHBoxLayout;
    QPushButton* check = button(count, "BtConferir", QStringLiteral("Conferir"));
    QPushButton* cancel = button(count, "BtCancela", QStringLiteral("Cancela"));
    countButtons->addStretch();
    countButtons->addWidget(check);
    countButtons->addWidget(cancel);
    countLayout->addLayout(countButtons);
    connect(check, &QPushButton::clicked, this, &CloseDrawerDialog::onCheck);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The result, and the reason a difference needs.
    auto* result = new QWidget(m_pages);
    result->setObjectName(QStringLiteral("PgResultado"));
    m_result = new QTableWidget(0, 4, result);
    m_result->setObjectName(QStringLiteral("GridMeios"));
    m_result->setHorizontalHeaderLabels({QStringLiteral("Forma"), QStringLiteral("Esperado"),
                                         QStringLiteral("Contado"), QStringLiteral("Diferença")});
    m_result->verticalHeader()->hide();
    m_result->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_orders = new QLabel(result);
    m_orders->setObjectName(QStringLiteral("LbPedidos"));
    m_average = new QLabel(result);
    m_average->setObjectName(QStringLiteral("LbTicketMedio"));
    m_reason = new QLineEdit(result);
    m_reason->setObjectName(QStringLiteral("EdMotivo"));
    m_reason->setMaxLength(200);
    auto* resultForm = new QFormLayout;
    resultForm->addRow(QStringLiteral("Pedidos:"), m_orders);
    resultForm->addRow(QStringLiteral("Ticket médio (R$):"), m_average);
    resultForm->addRow(QStringLiteral("Motivo da diferença:"), m_reason);
    auto* resultButtons = new QHBoxLayout;
    QPushButton* save = button(result, "BtGravar", QStringLiteral("Gravar"));
    QPushButton* back = button(result, "BtVoltar", QStringLiteral("Voltar"));
    resultButtons->addStretch();
    resultButtons->addWidget(save);
    resultButtons->addWidget(back);
    auto* resultLayout = new QVBoxLayout(result);
    resultLayout->addWidget(m_result);
    resultLayout->addLayout(resultForm);
    resultLayout->addLayout(resultButtons);
    connect(save, &QPushButton::clicked, this, &CloseDrawerDialog::onSave);
    // Going back keeps the typed counts; Conferir has to run again before the result changes.
    connect(back, &QPushButton::clicked, this, [this] { m_pages->setCurrentIndex(0); });

    m_pages->addWidget(count);
    m_pages->addWidget(result);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    resize(520, 420);
}

void CloseDrawerDialog::onCheck() {
    QMap<QString, Money> counted;
    for (auto it = m_countFields.cbegin(); it != m_countFields.cend(); ++it) {
        const std::optional<Money> amount =
            amount_field::read(it.value(), kCaption, Money(), false);
        // Reading stops at the first bad field, which amount_field has already reported and
        // focused; the counts from earlier fields are dropped.
        if (!amount)
            return;
        counted.insert(it.key(), *amount);
    }
    try {
        const ShiftFigures figures = ShiftFigures::of(m_db, m_session, counted);
        // m_counted changes only after the figures have been computed, so Gravar always saves the
        // counts the result page shows.
        m_counted = counted;
        showResult(figures);
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, kCaption, e.message(), e.detail());
    }
}

void CloseDrawerDialog::showResult(const ShiftFigures& figures) {
    // The rows are cleared because the result page is rebuilt each time Conferir runs after
    // Voltar.
    m_result->setRowCount(0);
    for (const MeansLine& line : figures.means) {
        const int row = m_result->rowCount();
        m_result->insertRow(row);
        m_result->setItem(row, 0, cell(line.means, false));
        m_result->setItem(row, 1, cell(line.expected.text(), true));
        m_result->setItem(row, 2, cell(line.counted.text(), true));
        m_result->setItem(row, 3, cell(line.difference().text(), true));
    }
    m_orders->setText(QString::number(figures.orders));
    m_average->setText(figures.averageTicket().text());
    m_needsReason = drawer_close::needsReason(figures, m_limit);
    // When no reason is needed the field is disabled, and onSave also ignores its text, so a
    // reason typed during an earlier check is not saved.
    m_reason->setEnabled(m_needsReason);
    m_pages->setCurrentIndex(1);
    if (m_needsReason)
        m_reason->setFocus();
}

void CloseDrawerDialog::onSave() {
    const QString reason = m_reason->text().trimmed();
    if (m_needsReason && reason.isEmpty()) {
        ui::Prompt::current().message(
            this,
            {kCaption,
             QStringLiteral("A diferença passa de R$ %1: informe o motivo.").arg(m_limit.text()),
             ui::Icon::Warning});
        m_reason->setFocus();
        return;
    }
    CloseInput input;
    input.counted = m_counted;
    input.reason = m_needsReason ? reason : QString();
    input.user = m_user;
    input.differenceLimit = m_limit;
    try {
        // After a DataError the dialog stays on the result page, and Gravar can be pressed again.
        m_saved = drawer_close::save(m_db, m_session.id, input);
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, kCaption, e.message(), e.detail());
        return;
    }
    ui::Prompt::info(this, kCaption,
                     QStringLiteral("Caixa fechado: fechamento nº %1.").arg(m_saved->number));
    if (ui::Prompt::yesNo(
            this, kCaption,
            QStringLiteral("Deseja ver o fechamento para imprimir ou gravar em PDF?")))
        close_report::preview(this, *m_saved, false, m_company);
    // The dialog is accepted only after a successful save, whether or not the user chose to see
    // the preview.
    accept();
}

} // namespace velkora::drawer
