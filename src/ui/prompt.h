#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;
class QDialog;

namespace velkora::ui {

enum class Icon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct MessageRequest {
    QString caption;
    QString text;
    Icon icon = Icon::Information;
    Buttons buttons = Buttons::Ok;
    // Technical text (an engine's own error), shown only on request.
    QString detail = {};
};

struct FileRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString title;
    QString filter;        // Qt filter text, "Back-up (*.bck)"
    QString defaultSuffix; // without the dot
    QString initialDir;
};

struct InputRequest {
    QString caption;
    QString label;
    QString text;
};

// The one way the program asks the user anything: message boxes, questions,
// file dialogs, input boxes and its own modal windows. The normal
// implementation shows Qt dialogs; tests install a scripted one so nothing
// blocks and every question is recorded.
class Prompt {
public:
    virtual ~Prompt() = default;

    virtual Answer message(QWidget* parent, const MessageRequest& request) = 0;
    virtual std::optional<QString> fileName(QWidget* parent, const FileRequest& request) = 0;
    virtual std::optional<QString> input(QWidget* parent, const InputRequest& request) = 0;
    // Shows a modal window and returns its QDialog result code.
    virtual int showModal(QDialog& dialog) = 0;

    // The prompt in use; the Qt one unless a test installed another.
    static Prompt& current();
    // Installs prompt (not owned); nullptr goes back to the Qt prompt.
    static void install(Prompt* prompt);

    // Shorthands over current().
    static void info(QWidget* parent, const QString& caption, const QString& text);
    static void error(QWidget* parent, const QString& caption, const QString& text,
                      const QString& detail = QString());
    static bool yesNo(QWidget* parent, const QString& caption, const QString& text,
                      Icon icon = Icon::Question);
};

// Installs a prompt for the lifetime of a scope.
class ScopedPrompt {
public:
    explicit ScopedPrompt(Prompt& prompt) { Prompt::install(&prompt); }
    ~ScopedPrompt() { Prompt::install(nullptr); }
    ScopedPrompt(const ScopedPrompt&) = delete;
    ScopedPrompt& operator=(const ScopedPrompt&) = delete;
};

} // namespace velkora::ui
