/*
 * Sends a report layout and its data either to a PDF file or to a maximised print preview, both
 * painted by a ReportRenderer.
 */
#include "reports/report_output.h"

#include "reports/report_renderer.h"
#include "ui/prompt.h"

#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSaveFile>

namespace velkora::reports {

std::optional<QString> exportPdf(const ReportLayout& layout, const ReportData& data,
                                 const QString& path) {
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed render
    // leaves any earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Não foi possível criar o arquivo \"%1\".").arg(path);
    {
        // The writer lives in this inner block so it is destroyed before the file is committed.
        QPdfWriter writer(&file);
        writer.setTitle(layout.documentName);
        writer.setCreator(QStringLiteral("Velkora"));
        if (!ReportRenderer(layout, data).render(writer)) {
            // Discards the temporary output; commit is never reached.
            file.cancelWriting();
            return QStringLiteral("Não foi possível gerar o PDF \"%1\".").arg(path);
        }
    }
    if (!file.commit())
        return QStringLiteral("Não foi possível gravar o arquivo \"%1\" (disco cheio ou sem "
                              "permissão).")
            .arg(path);
    return std::nullopt;
}

void showPreview(QWidget* parent, const ReportLayout& layout, const ReportData& data) {
    // Pagination happens once here; each repaint the preview asks for reuses these pages.
    const ReportRenderer renderer(layout, data);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(layout.documentName);
    printer.setFullPage(false);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(layout.documentName);
    // renderer and dialog are both locals of this function, so the captured reference stays valid
    // while the dialog can request painting.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&renderer](QPrinter* target) { renderer.render(*target); });
    // If no preview widget is found, the dialog's own default zoom is kept.
    if (auto* view = dialog.findChild<QPrintPreviewWidget*>())
        view->setZoomFactor(1.0);
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    ui::Prompt::current().showModal(dialog);
}

} // namespace velkora::reports
