/*
 * Answers prompt requests from a queue of scripted values and a queue of modal handlers, and
 * records each request in order. A message takes an int Answer from the front of the script. File
 * and input requests take a text or an empty variant. Modal windows take the next handler. A
 * missing or wrong-typed front entry marks the record unexpected and gives the cautious default.
 */
#include "ui/scripted_prompt.h"

#include <QDialog>

namespace velkora::ui {

Answer ScriptedPrompt::message(QWidget*, const MessageRequest& request) {
    Record record{Record::Kind::Message, request.caption, request.text,  request.icon,
                  request.buttons,       false,           request.detail};
    // The cautious default is Ok for a plain message, Cancel for Ok/Cancel, and No for both Yes/No
    // kinds.
    Answer result = request.buttons == Buttons::Ok         ? Answer::Ok
                    : request.buttons == Buttons::OkCancel ? Answer::Cancel
                                                           : Answer::No;
    if (request.buttons == Buttons::Ok) {
        // A plain message needs no answer; a scripted Ok is consumed if present.
        if (!m_script.isEmpty() && m_script.constFirst().userType() == QMetaType::Int &&
            m_script.constFirst().toInt() == int(Answer::Ok))
            m_script.removeFirst();
    } else if (!m_script.isEmpty() && m_script.constFirst().userType() == QMetaType::Int) {
        result = Answer(m_script.takeFirst().toInt());
    } else {
        // A text answer at the front stays in the script for the next file or input request.
        record.unexpected = true;
    }
    m_records.append(record);
    return result;
}

std::optional<QString> ScriptedPrompt::takeText(Record record) {
    std::optional<QString> result;
    if (!m_script.isEmpty() && m_script.constFirst().userType() != QMetaType::Int) {
        const QVariant v = m_script.takeFirst();
        // An empty QVariant is a scripted "no file" or "no text": it is used up, but the result
        // stays empty.
        if (v.isValid())
            result = v.toString();
    } else {
        // An int answer at the front stays in place for the next message.
        record.unexpected = true;
    }
    m_records.append(record);
    return result;
}

std::optional<QString> ScriptedPrompt::fileName(QWidget*, const FileRequest& request) {
    return takeText({Record::Kind::File, request.title, request.filter});
}

std::optional<QString> ScriptedPrompt::input(QWidget*, const InputRequest& request) {
    return takeText({Record::Kind::Input, request.caption, request.label});
}

int ScriptedPrompt::showModal(QDialog& dialog) {
    // caption holds the objectName and text holds the window title, so tests can tell dialogs
    // apart.
    Record record{Record::Kind::Modal, dialog.objectName(), dialog.windowTitle()};
    int result = QDialog::Rejected;
    if (!m_modals.isEmpty())
        result = m_modals.takeFirst()(dialog);
    else
        record.unexpected = true;
    m_records.append(record);
    return result;
}

QStringList ScriptedPrompt::texts() const {
    QStringList out;
    for (const Record& r : m_records)
        if (r.kind == Record::Kind::Message)
            out.append(r.text);
    return out;
}

bool ScriptedPrompt::hasUnexpected() const {
    for (const Record& r : m_records)
        if (r.unexpected)
            return true;
    return false;
}

void ScriptedPrompt::clear() {
    m_script.clear();
    m_modals.clear();
    m_records.clear();
}

} // namespace velkora::ui
