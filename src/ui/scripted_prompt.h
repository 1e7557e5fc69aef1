#pragma once

#include "ui/prompt.h"

#include <QList>
#include <QVariant>
#include <functional>

namespace velkora::ui {

// The test prompt: answers from a script, in order, and records every request.
// A request with no scripted answer left is recorded as unexpected and gets
// the cautious answer (Cancel/No, no file, no text, dialog rejected).
class ScriptedPrompt final : public Prompt {
public:
    struct Record {
        enum class Kind { Message, File, Input, Modal };
        Kind kind;
        QString caption; // caption, dialog title or window objectName
        QString text;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        bool unexpected = false;
        QString detail = {};
    };

    // Handler for a modal window: drives the dialog and returns its result.
    using ModalHandler = std::function<int(QDialog&)>;

    void answer(Answer a) { m_script.append(QVariant(int(a))); }
    void answerFile(const std::optional<QString>& file) {
        m_script.append(file ? QVariant(*file) : QVariant());
    }
    void answerInput(const std::optional<QString>& text) { answerFile(text); }
    void onModal(ModalHandler handler) { m_modals.append(std::move(handler)); }

    Answer message(QWidget* parent, const MessageRequest& request) override;
    std::optional<QString> fileName(QWidget* parent, const FileRequest& request) override;
    std::optional<QString> input(QWidget* parent, const InputRequest& request) override;
    int showModal(QDialog& dialog) override;

    const QList<Record>& records() const { return m_records; }
    QStringList texts() const; // text of every message, in order
    bool hasUnexpected() const;
    void clear();

private:
    // Answers a file or input request from the script and records it.
    std::optional<QString> takeText(Record record);

    QList<QVariant> m_script; // Answer (as int) or optional file/input text
    QList<ModalHandler> m_modals;
    QList<Record> m_records;
};

} // namespace velkora::ui
