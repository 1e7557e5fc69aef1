/*
 * Lets the user pick a saved close by number and opens it, marked as a copy, in the print preview.
 * It reads the latest number to offer as the default, parses what is typed and loads the record;
 * any DataError raised on the way, a number with no close among them, ends in an error box.
 */
#include "drawer/close_reprint.h"

#include "data/data_error.h"
#include "drawer/close_report.h"
#include "drawer/drawer_close.h"
#include "ui/prompt.h"

namespace velkora::drawer {

void reprintClose(QWidget* parent, data::Database& db, const QString& company) {
    const QString caption = QStringLiteral("2ª Via do Fechamento");
    CloseRecord close;
    try {
        const QList<qint64> latest = drawer_close::latestNumbers(db, 1);
        if (latest.isEmpty()) {
            ui::Prompt::info(parent, caption,
                             QStringLiteral("Nenhum fechamento de caixa foi gravado ainda."));
            return;
        }
        const std::optional<QString> typed =
            ui::Prompt::current().input(parent, {caption, QStringLiteral("Número do fechamento:"),
                                                 QString::number(latest.first())});
        if (!typed)
            return;
        bool numeric = false;
        // The text is trimmed first, so " 12 " reads as 12; zero and negative numbers are refused
        // along with non-numeric text.
        const qint64 number = typed->trimmed().toLongLong(&numeric);
        if (!numeric || number <= 0) {
            ui::Prompt::current().message(
                parent, {caption, QStringLiteral("Informe o número de um fechamento de caixa."),
                         ui::Icon::Warning});
            return;
        }
        close = drawer_close::record(db, number);
    } catch (const data::DataError& e) {
        ui::Prompt::error(parent, caption, e.message(), e.detail());
        return;
    }
    // Outside the try, so it is reached only when the record loaded.
    close_report::preview(parent, close, true, company);
}

} // namespace velkora::drawer
