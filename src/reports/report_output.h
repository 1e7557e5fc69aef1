#pragma once

#include "reports/report_layout.h"

#include <QString>
#include <optional>

class QWidget;

namespace velkora::reports {

// Writes the report as a PDF file. The file appears only when complete; an
// existing one is replaced. Returns the reason, in Portuguese, when it
// cannot be written.
std::optional<QString> exportPdf(const ReportLayout& layout, const ReportData& data,
                                 const QString& path);

// Shows the report in the print preview (through the prompt seam),
// maximised at 100 %, from where it can be printed.
void showPreview(QWidget* parent, const ReportLayout& layout, const ReportData& data);

} // namespace velkora::reports
