#pragma once

#include "cash/consumed_products.h"
#include "reports/listing_layout.h"

#include <QDialog>

class QDateEdit;

namespace velkora::data {
class Database;
}

namespace velkora::cash {

// The consumed-products listing of a period, on Letter paper: one line per
// business date and product with the summed quantity (the date groups, it
// is not printed).
namespace consumed_listing {

reports::Listing listing(const QDate& start, const QDate& end);
reports::ReportData data(const QList<ConsumedProduct>& rows);

} // namespace consumed_listing

// "Informe o Período": the start and end dates of the consumed-products
// listing, both today at first; "Ok" refuses a start after the end.
class ConsumedPeriodDialog : public QDialog {
    Q_OBJECT

public:
    explicit ConsumedPeriodDialog(QWidget* parent = nullptr);

    QDate start() const;
    QDate end() const;
    void setPeriod(const QDate& start, const QDate& end);

    void accept() override;

private:
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
};

// Asks for the period and previews the listing of it, read now.
void showConsumedProducts(QWidget* parent, data::Database& db, const QString& company);

} // namespace velkora::cash
