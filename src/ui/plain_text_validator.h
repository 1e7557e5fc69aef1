#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

namespace velkora::ui {

// The text without control characters (C0, DEL, C1: ESC, GS, BEL...), as a
// user may enter it: a tab or a line break becomes a blank, any other control
// character is left out. Text stored in names reaches receipts and printers,
// where such characters would be commands.
QString withoutControlCharacters(const QString& text);

// Keeps control characters out of what is typed or pasted into an edit (see
// withoutControlCharacters); with upper case on, letters also turn into
// capitals before the text changes, so the edit's change signals only ever
// carry the final text.
class PlainTextValidator : public QValidator {
    Q_OBJECT

public:
    explicit PlainTextValidator(QObject* parent = nullptr, bool upperCase = false);
    State validate(QString& input, int& pos) const override;

    // Installs one on the edit (owned by it).
    static void install(QLineEdit* edit, bool upperCase = false);

private:
    bool m_upperCase = false;
};

} // namespace velkora::ui
