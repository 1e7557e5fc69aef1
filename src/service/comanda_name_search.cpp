/*
 * Builds the customer-name search panel hidden and wires its name field: every change is emitted
 * as nameTyped for the window to filter on, and Enter with text is emitted as tableSearched. The
 * list's model and its link to the orders cursor are created on the first open only.
 */
#include "service/comanda_name_search.h"

#include "data/dataset.h"
#include "models/dataset_model.h"
#include "models/grid_cursor_link.h"
#include "service/field_keys.h"
#include "service/form_widgets.h"
#include "service/upper_case_validator.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace velkora::service {

ComandaNameSearch::ComandaNameSearch(data::Dataset& orders, QWidget* parent)
    : QFrame(parent), m_orders(orders) {
    setObjectName(QStringLiteral("Panpesquisa"));
    setFrameShape(QFrame::Panel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        form_widgets::caption(QStringLiteral("Digite o nome Cliente para pesquisar"), this));
    m_name = form_widgets::lineEdit(QStringLiteral("EditPesquisa"), this);
    UpperCaseValidator::install(m_name);
    layout->addWidget(m_name);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("wwDBGrid2"));
    m_list->setMinimumHeight(120);
    layout->addWidget(m_list);
    auto* close = form_widgets::pushButton(QStringLiteral("fechapan"),
                                           QStringLiteral("FECHAR PESQUISA"), this);
    layout->addWidget(close);
    // The panel stays hidden until open() is called; the close button only hides it again.
    hide();

    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_name, &QLineEdit::textChanged, this, &ComandaNameSearch::nameTyped);
    auto* keys = new FieldKeys(this, [] {});
    keys->on(m_name, {.enter = [this] {
                 if (!m_name->text().isEmpty())
                     emit tableSearched(m_name->text());
             }});
}

void ComandaNameSearch::open() {
    // On later opens the model already exists and is reused, so only one model and one link are
    // ever built.
    if (!m_list->model()) {
        auto* model = new models::DatasetModel(
            m_orders,
            {{QStringLiteral("Mesa"), QStringLiteral("Mesa"), 5},
             {QStringLiteral("Nome"), QStringLiteral("Nome"), 40},
             {QStringLiteral("Entregador"), QStringLiteral("Garçon/Atendente"), 20}},
            m_list);
        auto* link = new models::GridCursorLink(*m_list, *model, m_list);
        // With no guard set, every click may move the cursor. m_moveGuard is read at each click,
        // so a guard set after the first open still applies.
        link->setMoveGuard([this] { return !m_moveGuard || m_moveGuard(); });
    }
    show();
    m_name->setFocus();
}

} // namespace velkora::service
