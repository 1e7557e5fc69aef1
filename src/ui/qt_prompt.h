/*
 * Declares the Prompt that answers every request by showing the matching Qt dialog modally and
 * mapping its result back.
 */
#pragma once

#include "ui/prompt.h"

namespace velkora::ui {

// Shows real Qt dialogs.
class QtPrompt final : public Prompt {
public:
    Answer message(QWidget* parent, const MessageRequest& request) override;
    std::optional<QString> fileName(QWidget* parent, const FileRequest& request) override;
    std::optional<QString> input(QWidget* parent, const InputRequest& request) override;
    int showModal(QDialog& dialog) override;
};

} // namespace velkora::ui
