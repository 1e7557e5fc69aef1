/*
 * Holds the process-wide prompt: a pointer a test may install, or else a Qt prompt made on first
 * use. The info, error and yes/no shorthands all go through whichever of the two is current.
 */
#include "ui/prompt.h"

#include "ui/qt_prompt.h"

namespace velkora::ui {

namespace {
// A function-local static, so the pointer exists before any call that installs or reads it.
Prompt*& installed() {
    static Prompt* prompt = nullptr;
    return prompt;
}
} // namespace

Prompt& Prompt::current() {
    if (installed())
        return *installed();
    static QtPrompt qtPrompt;
    return qtPrompt;
}

void Prompt::install(Prompt* prompt) {
    installed() = prompt;
}

void Prompt::info(QWidget* parent, const QString& caption, const QString& text) {
    current().message(parent, {caption, text, Icon::Information, Buttons::Ok});
}

void Prompt::error(QWidget* parent, const QString& caption, const QString& text,
                   const QString& detail) {
    current().message(parent, {caption, text, Icon::Error, Buttons::Ok, detail});
}

bool Prompt::yesNo(QWidget* parent, const QString& caption, const QString& text, Icon icon) {
    return current().message(parent, {caption, text, icon, Buttons::YesNo}) == Answer::Yes;
}

} // namespace velkora::ui
