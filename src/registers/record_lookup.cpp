#include "registers/record_lookup.h"

#include "data/data_error.h"
#include "data/dataset.h"
#include "data/sql_query.h"
#include "registers/lookup_list_dialog.h"
#include "registers/portuguese_order.h"
#include "ui/prompt.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace velkora::registers {

RecordLookup::RecordLookup(data::Dataset& records, const QString& codeField,
                           const RecordLookupForm& form, QWidget* parent)
    : QWidget(parent), m_records(&records), m_codeField(codeField), m_form(form),
      m_edit(new QLineEdit(this)), m_button(new QToolButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_edit, 1);
    row->addWidget(m_button);
    m_edit->setObjectName(form.objectName);
    m_edit->setMaxLength(records.table().fields.at(records.fieldIndex(form.field)).width);
    if (form.background.isValid()) {
        QPalette p = m_edit->palette();
        p.setColor(QPalette::Base, form.background);
        m_edit->setPalette(p);
    }
    m_button->setObjectName(form.objectName + QStringLiteral("Botao"));
    m_button->setText(QStringLiteral("..."));
    m_button->setFocusPolicy(Qt::NoFocus);
    m_edit->installEventFilter(this);
    connect(m_button, &QToolButton::clicked, this, &RecordLookup::openList);
}

QList<RecordLookup::Match> RecordLookup::matches(const QString& prefix, int limit) const {
    QStringList columns{m_codeField};
    for (const LookupColumn& c : m_form.columns)
        columns.append(c.field);
    const QString name = m_form.field;
    // The range on the name lets the database walk its index; rows that
    // merely sort inside the range are dropped below.
    data::SqlQuery q(m_records->database());
    QString sql = QStringLiteral("SELECT %1 FROM %2")
                      .arg(columns.join(QLatin1Char(',')), m_records->table().sqlName);
    if (!prefix.isEmpty())
        sql += QStringLiteral(" WHERE %1 >= :vPrefixo").arg(name);
    sql += QStringLiteral(" ORDER BY %1 LIMIT %2").arg(name).arg(limit);
    q.setSql(sql);
    if (!prefix.isEmpty())
        q.setParam(QStringLiteral("vPrefixo"), prefix);
    q.open();
    QList<Match> out;
    for (q.first(); !q.eof(); q.next()) {
        const QString value = q.value(name).toString();
        if (!value.startsWith(prefix))
            continue;
        Match m{q.value(m_codeField), {}};
        for (const LookupColumn& c : m_form.columns)
            m.values.append(q.value(c.field).toString());
        out.append(m);
    }
    const int nameColumn = [&] {
        for (int i = 0; i < m_form.columns.size(); ++i)
            if (m_form.columns.at(i).field.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return 0;
    }();
    std::stable_sort(out.begin(), out.end(), [nameColumn](const Match& a, const Match& b) {
        return portuguese_order::lessThan(a.values.value(nameColumn), b.values.value(nameColumn));
    });
    return out;
}

bool RecordLookup::find(const QString& prefix) {
    const QList<Match> found = matches(prefix, 50);
    return !found.isEmpty() && moveTo(found.first().code);
}

bool RecordLookup::moveTo(const QVariant& code) {
    if (m_records->isEditing())
        return false; // a pending record is settled by Grava or Cancela first
    if (!m_records->indexName().isEmpty())
        m_records->setIndexName(QString());
    if (!m_records->findKey(code))
        return false;
    emit recordChosen();
    return true;
}

void RecordLookup::openList() {
    try {
        LookupListDialog dialog(m_form, matches(m_edit->text()), this);
        if (ui::Prompt::current().showModal(dialog) != QDialog::Accepted)
            return;
        const std::optional<Match> chosen = dialog.chosen();
        if (!chosen)
            return;
        m_edit->setText(chosen->values.value(0));
        moveTo(chosen->code);
    } catch (const data::DataError& e) {
        ui::Prompt::error(this, QStringLiteral("Velkora"), e.message());
    }
}

bool RecordLookup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                try {
                    if (!m_edit->text().isEmpty())
                        find(m_edit->text());
                } catch (const data::DataError& e) {
                    ui::Prompt::error(this, QStringLiteral("Velkora"), e.message());
                }
                return true;
            }
            if (key == Qt::Key_Down &&
                static_cast<QKeyEvent*>(event)->modifiers() & Qt::AltModifier) {
                openList();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && m_form.clearOnLeave) {
            m_edit->clear();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velkora::registers
