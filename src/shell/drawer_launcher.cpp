/*
 * Adds the cash drawer's menu actions and their handlers, all working on this computer's terminal
 * in the main database. Each handler runs inside guarded, so a DataError becomes an error box
 * under the item's caption. Withdrawal, addition and close first fetch the terminal's open session
 * and stop after a warning when there is none, while opening stops when one already exists. The
 * difference limit is parsed once when the items are added; the operator's name is asked for each
 * time an item is triggered.
 */
#include "shell/drawer_launcher.h"

#include "data/data_error.h"
#include "data/database.h"
#include "data/profile_file.h"
#include "drawer/close_drawer_dialog.h"
#include "drawer/close_reprint.h"
#include "drawer/movement_dialog.h"
#include "drawer/open_drawer_dialog.h"
#include "service/service_settings.h"
#include "ui/prompt.h"

#include <QAction>
#include <QMenu>
#include <QSysInfo>

namespace velkora::shell {

namespace {

using drawer::DrawerMovement;
using drawer::DrawerSession;
using numbers::Money;

// Gives zero for text that does not parse, parses to a negative amount, or makes parsing throw a
// DataError; a valid amount of zero or more is kept.
Money limitFrom(const QString& text) {
    try {
        if (const std::optional<Money> m = Money::parse(text); m && *m >= Money())
            return *m;
    } catch (const data::DataError&) {
    }
    return Money();
}

// The open drawer of this terminal, or a box saying there is none.
std::optional<DrawerSession> openDrawer(QWidget* parent, const QString& caption) {
    std::optional<DrawerSession> session =
        drawer::drawer_session::openAt(data::Database::main(), drawerTerminal());
    // This function only tells the user; each caller checks the empty result and stops.
    if (!session)
        ui::Prompt::current().message(
            parent, {caption,
                     QStringLiteral("Não há caixa aberto neste terminal (%1). Abra o caixa "
                                    "primeiro.")
                         .arg(drawerTerminal()),
                     ui::Icon::Warning});
    return session;
}

void guarded(QWidget* parent, const QString& caption, const std::function<void()>& run) {
    try {
        run();
    } catch (const data::DataError& e) {
        ui::Prompt::error(parent, caption, e.message(), e.detail());
    }
}

} // namespace

QString drawerTerminal() {
    // For example, " pc-caixa " becomes "PC-CAIXA"; a name longer than 40 characters is cut. An
    // empty name falls back to "TERMINAL", so the terminal text is never empty. It is computed
    // again at every call.
    const QString host = QSysInfo::machineHostName().trimmed().toUpper().left(40);
    return host.isEmpty() ? QStringLiteral("TERMINAL") : host;
}

void addDrawerItems(QMenu* menu, QWidget* parent, std::function<QString()> operatorName,
                    const QString& company, const QString& differenceLimitText) {
    const auto item = [menu](const char* name, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    const QString openCaption = QStringLiteral("Abrir Caixa");
    // operatorName is captured by value and called only inside the handler, so the name is current
    // at the moment the item is chosen. Using parent as the context object ends the connection
    // when parent is destroyed.
    QObject::connect(item("AbrirCaixa1", openCaption), &QAction::triggered, parent,
                     [parent, operatorName, openCaption] {
                         guarded(parent, openCaption, [&] {
                             data::Database& db = data::Database::main();
                             // When this terminal already has an open session, the item only
                             // informs the user and opens no second session.
                             if (drawer::drawer_session::openAt(db, drawerTerminal())) {
                                 ui::Prompt::info(parent, openCaption,
                                                  QStringLiteral("O caixa deste terminal já "
                                                                 "está aberto."));
                                 return;
                             }
                             // The business date is read from the settings file each time the item
                             // is chosen, not from what the main window loaded at start.
                             const QDate businessDate =
                                 service::ServiceSettings::load(data::ProfileFile::config().read())
                                     .businessDate();
                             drawer::OpenDrawerDialog dialog(db, operatorName(), drawerTerminal(),
                                                             businessDate, parent);
                             ui::Prompt::current().showModal(dialog);
                         });
                     });
    // Called at once for the two items below. The reference captures are used only during those
    // calls, and each handler lambda copies what it needs.
    const auto movement = [&](const char* name, DrawerMovement::Kind kind, const QString& text) {
        QObject::connect(item(name, text), &QAction::triggered, parent,
                         [parent, operatorName, kind, text, company] {
                             guarded(parent, text, [&] {
                                 const std::optional<DrawerSession> session =
                                     openDrawer(parent, text);
                                 if (!session)
                                     return;
                                 drawer::MovementDialog dialog(
                                     data::Database::main(), *session, kind, operatorName(),
                                     company, printing::PrinterBackend::platform(), parent);
                                 ui::Prompt::current().showModal(dialog);
                             });
                         });
    };
    movement("Sangria1", DrawerMovement::Kind::Withdrawal, QStringLiteral("Sangria"));
    movement("Suprimento1", DrawerMovement::Kind::Addition, QStringLiteral("Suprimento"));
    const QString closeCaption = QStringLiteral("Fechar Caixa");
    // Parsed once here, so a changed setting counts only when the items are added again.
    const Money limit = limitFrom(differenceLimitText);
    QObject::connect(
        item("FecharCaixa1", closeCaption), &QAction::triggered, parent,
        [parent, operatorName, closeCaption, company, limit] {
            guarded(parent, closeCaption, [&] {
                const std::optional<DrawerSession> session = openDrawer(parent, closeCaption);
                if (!session)
                    return;
                drawer::CloseDrawerDialog dialog(data::Database::main(), *session, operatorName(),
                                                 limit, company, parent);
                ui::Prompt::current().showModal(dialog);
            });
        });
    // The reprint needs no open session, so it does not go through openDrawer.
    QObject::connect(item("SegundaVia1", QStringLiteral("2ª Via do Fechamento")),
                     &QAction::triggered, parent, [parent, company] {
                         guarded(parent, QStringLiteral("2ª Via do Fechamento"), [&] {
                             drawer::reprintClose(parent, data::Database::main(), company);
                         });
                     });
}

} // namespace velkora::shell
