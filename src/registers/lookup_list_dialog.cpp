/*
 * Builds the look-up's pick list: a filter box, a label shown when nothing matches, and a
 * read-only table over a LookupListModel. Each edit in the box calls applyFilter, which resets the
 * model to the rows beginning with that text and selects the first; arrow and page keys typed in
 * the box go to the table, and chosen() reads back the current row.
 */
#include "registers/lookup_list_dialog.h"

#include "data/data_error.h"
#include "ui/ok_cancel_buttons.h"
#include "ui/prompt.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace velkora::registers {

namespace {

// Column titles in form order, passed to the model as its header.
QStringList titlesOf(const RecordLookupForm& form) {
    QStringList titles;
    for (const LookupColumn& c : form.columns)
        titles.append(c.title);
    return titles;
}

} // namespace

LookupListDialog::LookupListDialog(const RecordLookupForm& form, const NameOrderedRows& rows,
                                   const QString& prefix, QWidget* parent)
    : QDialog(parent), m_filter(new QLineEdit(this)), m_table(new QTableView(this)),
      m_nothing(new QLabel(this)), m_model(new LookupListModel(rows, titlesOf(form), this)) {
    setObjectName(form.objectName + QStringLiteral("Lista"));
    setWindowTitle(QStringLiteral("Consulta"));
    auto* layout = new QVBoxLayout(this);
    m_filter->setObjectName(QStringLiteral("edtFiltro"));
    m_filter->setPlaceholderText(QStringLiteral("Digite o começo do nome"));
    layout->addWidget(m_filter);
    m_nothing->setObjectName(QStringLiteral("lblNenhum"));
    m_nothing->hide();
    layout->addWidget(m_nothing);
    layout->addWidget(m_table);
    m_table->setObjectName(QStringLiteral("grdLista"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    const int charWidth = QFontMetrics(m_table->font()).averageCharWidth();
    int totalWidth = 0;
    // Each width is the average character width times the column's width plus 8: with 7-pixel
    // characters, Nome at 50 is 358 and Fone at 16 is 120, so the dialog opens 518 wide (total
    // plus 40) and 400 high.
    for (int c = 0; c < form.columns.size(); ++c) {
        const int width = form.columns.at(c).width * charWidth + 8;
        m_table->setColumnWidth(c, width);
        totalWidth += width;
    }
    resize(totalWidth + 40, 400);
    connect(m_table, &QTableView::doubleClicked, this, &QDialog::accept);
    // A page the model fails to read while scrolling is reported here; the rows already listed
    // stay.
    connect(m_model, &LookupListModel::readFailed, this, [this](const QString& message) {
        ui::Prompt::error(this, QStringLiteral("Velkora"), message);
    });
    layout->addWidget(ui::okCancelButtons(*this));

    // The first listing runs directly, before textEdited is connected; textEdited, unlike
    // textChanged, is not emitted by setText, so the prefix is read only once.
    m_filter->setText(prefix);
    applyFilter(prefix);
    connect(m_filter, &QLineEdit::textEdited, this, &LookupListDialog::applyFilter);
    m_filter->installEventFilter(this);
    m_filter->setFocus();
}

QString LookupListDialog::noRecordBeginsWith(const QString& prefix) {
    return QStringLiteral("Nenhum registro começa com “%1”.").arg(prefix);
}

void LookupListDialog::applyFilter(const QString& prefix) {
    // On a failed read the error is shown and the previous list and label stay as they were.
    try {
        m_model->setPrefix(prefix);
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, QStringLiteral("Velkora"), e.message());
        return;
    }
    const bool nothing = m_model->rowCount() == 0;
    m_nothing->setText(nothing ? noRecordBeginsWith(prefix) : QString());
    // With an empty prefix the message stays hidden even over an empty table; its text is still
    // set.
    m_nothing->setVisible(nothing && !prefix.isEmpty());
    // Selecting the first row means accepting without moving chooses the first match.
    if (!nothing)
        m_table->setCurrentIndex(m_model->index(0, 0));
}

bool LookupListDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Forwarded so the selection moves while the caret stays in the box; returning true
            // keeps the box from also handling the key.
            QCoreApplication::sendEvent(m_table, event);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<NameOrderedRows::Row> LookupListDialog::chosen() const {
    const QModelIndex current = m_table->currentIndex();
    // No current row, as on an empty list, gives no choice.
    if (!current.isValid() || current.row() >= m_model->rowCount())
        return std::nullopt;
    return m_model->row(current.row());
}

} // namespace velkora::registers
