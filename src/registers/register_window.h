#pragma once

#include "registers/register_form.h"

#include <QDialog>
#include <QHash>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QComboBox;

namespace velkora::data {
class Database;
class Dataset;
} // namespace velkora::data

namespace velkora::models {
class ActionEnabler;
class BindingSet;
} // namespace velkora::models

namespace velkora::registers {

class ChoiceControl;
class EnterKeyNavigator;
class RecordLookup;

// The register window pattern: the tool panel with Inclui, Grava, Cancela
// and Exclui enabled by the table's state, the record counter, the exit
// button, the "Consulta" look-up and the record panel of bound controls.
// Everything that differs between registers comes from a RegisterForm; the
// few rules of one register are its subclass's hooks.
class RegisterWindow : public QDialog {
    Q_OBJECT

public:
    RegisterWindow(RegisterForm form, data::Database& db, QWidget* parent = nullptr);
    ~RegisterWindow() override;

    const RegisterForm& form() const { return m_form; }
    data::Dataset& records() const { return *m_records; }
    models::BindingSet& bindings() const { return *m_bindings; }
    // A control of the window by its objectName.
    QWidget* control(const QString& objectName) const;
    ChoiceControl* choiceControl(const QString& objectName) const;
    RecordLookup* recordLookup() const { return m_lookup; }

    void include();
    void save();
    void cancel();
    void remove();
    // The exit button: settles a pending record, then closes.
    void leave();

    void reject() override;

protected:
    void showCount();
    void report(const QString& message);
    void inform(const QString& text);

    // Hooks for one register's rules.
    // Values of a new record besides its code and date.
    virtual void fillNewRecord() {}
    // Checks after the required edits, before the record is posted.
    virtual bool checkBeforeSave() { return true; }

private:
    void buildToolPanel(QWidget* panel);
    QWidget* buildRecordPanel();
    QWidget* buildControl(const RecordControl& c, QWidget* parent);
    // Asks about a pending record: true when the window may close.
    bool settlePending();
    bool askYesNo(const QString& text, int icon);

    RegisterForm m_form;
    std::unique_ptr<data::Dataset> m_records;
    models::BindingSet* m_bindings = nullptr;
    models::ActionEnabler* m_enabler = nullptr;
    EnterKeyNavigator* m_navigator = nullptr;
    RecordLookup* m_lookup = nullptr;
    QHash<QString, QWidget*> m_controls;
    QHash<QString, ChoiceControl*> m_choices;
    QPushButton* m_includeButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_exitButton = nullptr;
    QLabel* m_counter = nullptr;
    std::optional<double> m_proposedCode;
};

} // namespace velkora::registers
