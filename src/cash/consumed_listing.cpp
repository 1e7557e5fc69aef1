/*
 * Runs the consumed-products listing: a dialog asks for the period, consumedProducts reads the
 * rows, and consumed_listing turns the period and rows into a listing and its data for the
 * preview. The dialog's accept refuses a start after the end, so the query and the title never see
 * a reversed period. A data error is shown in a prompt instead of the preview.
 */
#include "cash/consumed_listing.h"

#include "base/clock.h"
#include "base/program_identity.h"
#include "data/data_error.h"
#include "reports/report_output.h"
#include "ui/prompt.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace velkora::cash {

namespace consumed_listing {

reports::Listing listing(const QDate& start, const QDate& end) {
    return {
        QStringLiteral("Listagem de Produtos Consumidos - Período: %1 a %2")
            .arg(start.toString(kDateFormat), end.toString(kDateFormat)),
        reports::kLetterPaper,
        {{QStringLiteral("Produto"), QStringLiteral("nomeproduto"), 1},
         {QStringLiteral("Qtde"), QStringLiteral("Quant"), 106, reports::ValueFormat::General}}};
}

reports::ReportData data(const QList<ConsumedProduct>& rows) {
    reports::ReportData d;
    d.rows.reserve(rows.size());
    // Row keys must equal the listing's field names, nomeproduto and Quant, for the values to
    // reach their columns. The date of each row is not passed on.
    for (const ConsumedProduct& r : rows)
        d.rows.append(
            {{QStringLiteral("nomeproduto"), r.product}, {QStringLiteral("Quant"), r.quantity}});
    return d;
}

} // namespace consumed_listing

namespace {

const QString kCaption = QStringLiteral("Informe o Período");

QDateEdit* dateEdit(const char* name, QWidget* parent) {
    // Both boxes start on the program clock's today, so pressing Ok at once lists the current day.
    auto* edit = new QDateEdit(Clock::today(), parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(kDateFormat);
    edit->setCalendarPopup(true);
    return edit;
}

} // namespace

ConsumedPeriodDialog::ConsumedPeriodDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("pnlPeriodo"));
    setWindowTitle(kCaption);
    m_start = dateEdit("dtInicial", this);
    m_end = dateEdit("dtFinal", this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Data Inicial"), m_start);
    form->addRow(QStringLiteral("Data Final"), m_end);
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    // As the default button, Ok also answers Enter, which still goes through the checking accept
    // below.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancela"), this);
    cancel->setObjectName(QStringLiteral("btnCancela"));
    connect(ok, &QPushButton::clicked, this, &ConsumedPeriodDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &ConsumedPeriodDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    m_start->setFocus();
}

QDate ConsumedPeriodDialog::start() const {
    return m_start->date();
}

QDate ConsumedPeriodDialog::end() const {
    return m_end->date();
}

void ConsumedPeriodDialog::setPeriod(const QDate& start, const QDate& end) {
    m_start->setDate(start);
    m_end->setDate(end);
}

void ConsumedPeriodDialog::accept() {
    // Equal dates pass and give a one-day listing. Only a start after the end keeps the dialog
    // open, with a message.
    if (start() > end()) {
        ui::Prompt::info(this, kCaption,
                         QStringLiteral("A data inicial é posterior à data final."));
        return;
    }
    QDialog::accept();
}

void showConsumedProducts(QWidget* parent, data::Database& db, const QString& company) {
    ConsumedPeriodDialog period(parent);
    // Cancelling or closing the dialog returns without touching the database.
    if (ui::Prompt::current().showModal(period) != QDialog::Accepted)
        return;
    // The listing is built outside the try because it only formats the dates; only the read can
    // throw DataError.
    const reports::Listing listing = consumed_listing::listing(period.start(), period.end());
    try {
        reports::showPreview(
            parent, reports::listingLayout(listing, company, Clock::now()),
            consumed_listing::data(consumedProducts(db, period.start(), period.end())));
    } catch (const data::DataError& e) {
        ui::Prompt::error(parent, kCaption, e.message(), e.detail());
    }
}

} // namespace velkora::cash
