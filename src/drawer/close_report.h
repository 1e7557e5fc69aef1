#pragma once

#include "drawer/drawer_close.h"
#include "reports/report_layout.h"

#include <QDateTime>

class QWidget;

// The close in the print preview and as a PDF, through the report engine:
// a listing of the means (expected, counted, difference), the cash
// figures, the commissions, the deliverers' settlement and the
// cancellations, titled with the close's number ("2ª VIA" on a reprint).
namespace velkora::drawer::close_report {

reports::ReportLayout layout(const CloseRecord& close, bool copy, const QString& company,
                             const QDateTime& printedAt);
reports::ReportData data(const CloseRecord& close);

// Writes the PDF; the reason, in Portuguese, when it cannot be written.
std::optional<QString> exportPdf(const CloseRecord& close, bool copy, const QString& company,
                                 const QString& path);
// Shows it in the print preview, printed now (Clock).
void preview(QWidget* parent, const CloseRecord& close, bool copy, const QString& company);

} // namespace velkora::drawer::close_report
