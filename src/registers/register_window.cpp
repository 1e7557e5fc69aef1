/*
 * Builds and runs the generic register dialog from a RegisterForm. It has a tool panel of Inclui,
 * Grava, Cancela, Exclui and exit, the Consulta look-up, and a record panel whose controls are
 * bound to one dataset through BindingSet or, for drop-downs, ChoiceControl. The window owns the
 * dataset, which is shared by the bindings, the choice controls, the look-up and the ActionEnabler
 * that enables the four buttons by its state. include proposes a code and opens a new record, save
 * flushes the editors and posts, cancel discards and remove deletes. Both ways out pass through
 * settlePending, and subclasses add rules through fillNewRecord and checkBeforeSave.
 */
#include "registers/register_window.h"

#include "base/clock.h"
#include "data/data_error.h"
#include "data/database.h"
#include "data/dataset.h"
#include "models/action_enabler.h"
#include "models/binding_set.h"
#include "models/check_box_binding.h"
#include "models/date_edit_binding.h"
#include "models/line_edit_binding.h"
#include "registers/choice_control.h"
#include "registers/enter_key_navigator.h"
#include "registers/epoch_date_edit.h"
#include "registers/record_lookup.h"
#include "registers/register_rules.h"
#include "ui/prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

namespace velkora::registers {

namespace {

const QString kCaption = QStringLiteral("Velkora");

void paintBackground(QWidget* w, const QColor& colour, QPalette::ColorRole role) {
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
    // A plain widget paints its Window colour only with auto-fill on; the other roles are drawn by
    // the widget itself from the palette.
    if (role == QPalette::Window)
        w->setAutoFillBackground(true);
}

QFrame* panel(QWidget* parent, const QString& name, bool white) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    if (white)
        paintBackground(f, Qt::white, QPalette::Window);
    return f;
}

// Focus to a control for the user to type into, as Tab would give it: a
// date picker with its day selected, so "15/05" typed goes to day and month.
// The selection is made here too, not only by the focus event: after a
// question box the window gets its focus back only when it is active again,
// and a picker that had the focus before then keeps its old cursor.
void focusForTyping(QWidget* control) {
    control->setFocus(Qt::TabFocusReason);
    if (auto* date = qobject_cast<QDateTimeEdit*>(control))
        date->setSelectedSection(date->sectionAt(0));
}

} // namespace

RegisterWindow::RegisterWindow(RegisterForm form, data::Database& db, QWidget* parent)
    : QDialog(parent), m_form(std::move(form)),
      m_records(std::make_unique<data::Dataset>(m_form.table, db)) {
    setObjectName(m_form.windowName);
    setWindowTitle(m_form.caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The bindings and the navigator must exist before buildRecordPanel, because buildControl
    // binds through m_bindings and each control is watched by m_navigator.
    m_bindings = new models::BindingSet(*m_records, this);
    m_navigator = new EnterKeyNavigator(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QFrame* tools = panel(this, QStringLiteral("pnlBotoes"), m_form.whitePanels);
    // The buttons are created here, before m_enabler, which is given their pointers.
    buildToolPanel(tools);
    layout->addWidget(tools);

    QFrame* search = panel(this, QStringLiteral("pnlConsulta"), m_form.whitePanels);
    auto* searchRow = new QHBoxLayout(search);
    searchRow->addWidget(new QLabel(QStringLiteral("Consulta"), search));
    // The look-up works on the window's own dataset, so a chosen record becomes the record the
    // panel shows.
    m_lookup = new RecordLookup(*m_records, m_form.codeField, m_form.lookup, search);
    searchRow->addWidget(m_lookup, 1);
    layout->addWidget(search);

    layout->addWidget(buildRecordPanel(), 1);
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    layout->addWidget(status);

    // Inclui and Exclui are enabled while browsing, and Grava and Cancela while editing.
    m_enabler = new models::ActionEnabler(*m_records,
                                          {{m_includeButton, {models::EnableWhen::Browse}},
                                           {m_deleteButton, {models::EnableWhen::Browse, true}},
                                           {m_saveButton, {models::EnableWhen::Editing}},
                                           {m_cancelButton, {models::EnableWhen::Editing}}},
                                          this);

    // The dataset is opened only after every binding and choice control exists, so the first
    // refresh shows the starting record in all of them.
    m_records->open();
    if (m_form.start == RegisterForm::Start::Last)
        m_records->last();
    else
        m_records->first();
    m_bindings->showAll();
    // The choice controls are not in the binding set, so each is shown separately.
    for (ChoiceControl* c : std::as_const(m_choices))
        c->show();
    m_enabler->update();
    showCount();
}

RegisterWindow::~RegisterWindow() {
    // The editors' bindings go before the cursor they write to.
    delete m_bindings;
    m_bindings = nullptr;
    // The choice controls also refer to the dataset and are children of this window. Qt would
    // delete them only in the base destructor, after m_records has already been destroyed.
    qDeleteAll(m_choices);
    m_choices.clear();
}

void RegisterWindow::buildToolPanel(QWidget* tools) {
    auto* row = new QHBoxLayout(tools);
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, tools);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(82, 37);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        // With autoDefault off, Enter typed in the dialog does not click the focused push button.
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    m_includeButton = button("btninclui", QStringLiteral("&Inclui"));
    m_saveButton = button("btnSalva", QStringLiteral("&Grava"));
    m_cancelButton = button("btnCancela", QStringLiteral("C&ancela"));
    m_deleteButton = button("btnExcluir", QStringLiteral("&Exclui"));
    connect(m_includeButton, &QPushButton::clicked, this, &RegisterWindow::include);
    connect(m_saveButton, &QPushButton::clicked, this, &RegisterWindow::save);
    connect(m_cancelButton, &QPushButton::clicked, this, &RegisterWindow::cancel);
    connect(m_deleteButton, &QPushButton::clicked, this, &RegisterWindow::remove);
    // The counter and its label are built only when the form names one; showCount checks m_counter
    // for this reason.
    if (!m_form.counterName.isEmpty()) {
        row->addSpacing(12);
        row->addWidget(new QLabel(QStringLiteral("Nº de Registros:"), tools));
        m_counter = new QLabel(QStringLiteral("000"), tools);
        m_counter->setObjectName(m_form.counterName);
        QFont f = m_counter->font();
        f.setBold(true);
        m_counter->setFont(f);
        // The WindowText role makes the count's digits red, not its background.
        paintBackground(m_counter, Qt::red, QPalette::WindowText);
        row->addWidget(m_counter);
    }
    row->addStretch(1);
    m_exitButton = new QPushButton(tools);
    m_exitButton->setObjectName(m_form.exitName);
    m_exitButton->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    m_exitButton->setFixedSize(40, 38);
    m_exitButton->setFocusPolicy(Qt::NoFocus);
    m_exitButton->setAutoDefault(false);
    row->addWidget(m_exitButton);
    connect(m_exitButton, &QPushButton::clicked, this, &RegisterWindow::leave);
}

QWidget* RegisterWindow::buildRecordPanel() {
    QFrame* record = panel(this, QStringLiteral("pnlDados"), m_form.whitePanels);
    auto* grid = new QVBoxLayout(record);
    QHash<int, QHBoxLayout*> rows;
    for (const RecordControl& c : std::as_const(m_form.controls)) {
        // The reference into the hash lets the new layout be stored by assigning to line. Controls
        // with the same row share a line in the order they appear. Lines are stacked in the order
        // their row number first appears, not in numeric order.
        QHBoxLayout*& line = rows[c.row];
        if (!line) {
            line = new QHBoxLayout;
            grid->addLayout(line);
        }
        // A check box carries its own label text, so it gets no separate QLabel.
        if (c.kind != RecordControl::Kind::Check)
            line->addWidget(new QLabel(c.label, record));
        QWidget* w = buildControl(c, record);
        // Editors stretch to fill the line, while check boxes keep their natural width.
        line->addWidget(w, c.kind == RecordControl::Kind::Check ? 0 : 1);
        m_controls.insert(c.objectName, w);
        m_navigator->watch(w);
    }
    // Each line gets one trailing stretch, so the hash's order does not matter here.
    for (QHBoxLayout* line : std::as_const(rows))
        line->addStretch(0);
    grid->addStretch(1);
    return record;
}

QWidget* RegisterWindow::buildControl(const RecordControl& c, QWidget* parent) {
    using Kind = RecordControl::Kind;
    QWidget* w = nullptr;
    switch (c.kind) {
    case Kind::Text:
    case Kind::Number:
    case Kind::Money: {
        auto* edit = new QLineEdit(parent);
        models::LineEditBinding* b = m_bindings->bindLineEdit(edit, c.field);
        // Text edits may be kept in capitals. Number and Money edits get a number form instead.
        if (c.kind == Kind::Text)
            b->setUpperCase(c.upperCase);
        else
            b->setNumberForm(c.kind == Kind::Money ? models::NumberForm::Money
                                                   : models::NumberForm::General);
        if (c.maxLength > 0)
            edit->setMaxLength(c.maxLength);
        // A read-only edit is skipped by focus and painted grey.
        if (c.readOnly) {
            edit->setReadOnly(true);
            edit->setFocusPolicy(Qt::NoFocus);
            paintBackground(edit, QColor(0xC0, 0xC0, 0xC0), QPalette::Base);
        }
        w = edit;
        break;
    }
    case Kind::Date: {
        auto* date = new EpochDateEdit(parent);
        date->setCalendarPopup(true);
        m_bindings->bindDateEdit(date, c.field);
        w = date;
        break;
    }
    // Each fixed item is given as both members of the choice pair. A Lookup control normally has
    // no items here, so its list stays empty until the window fills it.
    case Kind::Choice:
    case Kind::Lookup: {
        auto* box = new QComboBox(parent);
        auto* choice = new ChoiceControl(*m_records, c.field, box, this);
        QList<ChoiceControl::Choice> items;
        for (const QString& item : c.items)
            items.append({item, item});
        choice->setChoices(items);
        // A value the choice control refuses is shown as an error box.
        connect(choice, &ChoiceControl::refused, this, &RegisterWindow::report);
        m_choices.insert(c.objectName, choice);
        w = box;
        break;
    }
    case Kind::Check: {
        auto* check = new QCheckBox(c.label, parent);
        m_bindings->bindCheckBox(check, c.field);
        w = check;
        break;
    }
    }
    // The object name is what control() and choiceControl() look the widget up by.
    w->setObjectName(c.objectName);
    if (c.background.isValid())
        paintBackground(w, c.background, QPalette::Base);
    return w;
}

// An unknown or empty name gives nullptr, so an empty focusAfterInclude or
// focusWhenRequiredMissing simply moves no focus.
QWidget* RegisterWindow::control(const QString& objectName) const {
    return m_controls.value(objectName);
}

ChoiceControl* RegisterWindow::choiceControl(const QString& objectName) const {
    return m_choices.value(objectName);
}

void RegisterWindow::showCount() {
    if (m_counter)
        m_counter->setText(QString::number(m_records->recordCount()));
}

void RegisterWindow::report(const QString& message) {
    ui::Prompt::error(this, kCaption, message);
}

void RegisterWindow::inform(const QString& text) {
    ui::Prompt::info(this, kCaption, text);
}

bool RegisterWindow::askYesNo(const QString& text, int icon) {
    return ui::Prompt::yesNo(this, kCaption, text, ui::Icon(icon));
}

void RegisterWindow::include() {
    try {
        double code = 0;
        // Asking first spares the code search when the answer is No. The other order searches
        // first, so the cursor may already have moved to the last skipped code even when the user
        // declines.
        if (m_form.askBeforeCodeSearch) {
            m_records->setIndexName(QString());
            if (!askYesNo(m_form.includeQuestion, int(ui::Icon::Question))) {
                if (m_form.focusIncludeOnNo)
                    m_includeButton->setFocus();
                return;
            }
            code = proposeCode(*m_records);
        } else {
            code = proposeCode(*m_records);
            if (!askYesNo(m_form.includeQuestion, int(ui::Icon::Question)))
                return;
        }
        // With guardEditing set, the proposed code is dropped and no record is opened.
        if (m_form.guardEditing && m_records->isEditing())
            return;
        if (m_form.insertAtCurrent)
            m_records->insert();
        else
            m_records->append();
        m_records->setValue(m_form.codeField, code);
        // The proposed code is kept so that save can tell whether the user left it unchanged.
        m_proposedCode = code;
        if (!m_form.todayField.isEmpty())
            m_records->setValue(m_form.todayField, Clock::today());
        // The hook runs after the code and date are set and before showAll, so the editors show
        // the values it sets.
        fillNewRecord();
        m_bindings->showAll();
        // Example: the supplier form sets focusAfterInclude to dbeCNPJ, so the CNPJ edit gets the
        // focus.
        if (QWidget* w = control(m_form.focusAfterInclude))
            focusForTyping(w);
    } catch (const data::DataError& e) {
        report(e.message());
    }
}

void RegisterWindow::save() {
    // A false flush stops the save with nothing posted.
    if (!m_records->isEditing() || !m_bindings->flush())
        return;
    // The required edits are checked in the form's order, and only the first empty one stops the
    // save. Text of spaces alone counts as empty, and names that are not line edits are passed
    // over.
    for (const QString& name : std::as_const(m_form.requiredEdits)) {
        auto* edit = qobject_cast<QLineEdit*>(control(name));
        if (edit && edit->text().trimmed().isEmpty()) {
            inform(QStringLiteral("Os campos em destaque são obrigatórios !"));
            if (QWidget* w = control(m_form.focusWhenRequiredMissing))
                w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    try {
        if (!checkBeforeSave())
            return;
        // Example: proposed 13 and still 13 means the record is posted with a newly numbered code.
        // If the user typed 20, the record is posted as 20.
        const bool keepsProposedCode = m_records->state() == data::Dataset::State::Insert &&
                                       m_proposedCode && !m_records->isNull(m_form.codeField) &&
                                       m_records->asDouble(m_form.codeField) == *m_proposedCode;
        // The code shown was free when proposed; numbering again inside the
        // write keeps two terminals from taking the same one.
        if (keepsProposedCode)
            m_records->postWithNewCode();
        else
            m_records->post();
        // The proposal is dropped only after a successful post; after an error it stays, so a
        // second Grava still numbers the record again.
        m_proposedCode.reset();
    } catch (const data::DataError& e) {
        report(e.message());
        return;
    }
    m_bindings->showAll();
    showCount();
    m_includeButton->setFocus(Qt::OtherFocusReason);
}

void RegisterWindow::cancel() {
    if (!m_records->isEditing())
        return;
    // The form's own question applies only to discarding a new record; cancelling changes to an
    // existing record asks the generic question.
    const bool inclusionForm = m_form.cancelForm == RegisterForm::CancelForm::DiscardInclusion &&
                               m_records->state() == data::Dataset::State::Insert;
    if (inclusionForm) {
        QStringList values;
        for (const QString& name : std::as_const(m_form.cancelEdits))
            if (auto* edit = qobject_cast<QLineEdit*>(control(name)))
                values.append(edit->text());
        // Example: the prefix "Cancela a inclusão do fornecedor? " and a dbeNome of "ABC LTDA"
        // give "Cancela a inclusão do fornecedor? ABC LTDA ?".
        const QString question =
            m_form.cancelPrefix + values.join(QStringLiteral(" : ")) + QStringLiteral(" ?");
        if (!askYesNo(question, int(ui::Icon::Information)))
            return;
        m_bindings->cancel();
        // After a new record is discarded, the cursor goes to the table's first record.
        m_records->first();
    } else {
        if (!askYesNo(QStringLiteral("Cancela o cadastro ?"), int(ui::Icon::Information)))
            return;
        m_bindings->cancel();
        m_includeButton->setFocus(Qt::OtherFocusReason);
    }
    m_proposedCode.reset();
    m_bindings->showAll();
}

void RegisterWindow::remove() {
    // Nothing is deleted while a record is pending or when the table is empty.
    if (m_records->isEditing() || m_records->isEmpty())
        return;
    if (askYesNo(m_form.deleteQuestion, int(ui::Icon::Warning))) {
        try {
            m_records->remove();
        } catch (const data::DataError& e) {
            report(e.message());
        }
    }
    // The panel and counter are refreshed even when the answer is No or the delete fails.
    m_bindings->showAll();
    showCount();
}

bool RegisterWindow::settlePending() {
    if (!m_records->isEditing())
        return true;
    // Yes tries save, which can leave the record pending when a required edit is empty,
    // checkBeforeSave fails or the post raises an error; the window then stays open. No discards
    // the record, and Cancel keeps the window open.
    const ui::Answer answer = ui::Prompt::current().message(
        this, {kCaption,
               QStringLiteral("ATENÇÃO\nO registro em edição não foi gravado.\n"
                              "Deseja gravá-lo antes de sair ?"),
               ui::Icon::Warning, ui::Buttons::YesNoCancel});
    if (answer == ui::Answer::Yes) {
        save();
        return !m_records->isEditing();
    }
    if (answer == ui::Answer::No) {
        m_bindings->cancel();
        return true;
    }
    return false;
}

void RegisterWindow::leave() {
    if (settlePending())
        QDialog::accept();
}

// Escape ends in reject(), so it asks the same question as the exit button.
void RegisterWindow::reject() {
    if (settlePending())
        QDialog::reject();
}

} // namespace velkora::registers
