#pragma once

#include <QDateEdit>

namespace velkora::registers {

// A date picker ("dd/MM/yyyy") that also takes a two-digit year: 50 to 99
// read as 1950 to 1999, 00 to 49 as 2000 to 2049. The year is read the moment
// the typed text is complete, so it holds however the picker is left (Enter,
// Tab, a click elsewhere, a shortcut that saves).
class EpochDateEdit : public QDateEdit {
    Q_OBJECT

public:
    explicit EpochDateEdit(QWidget* parent = nullptr);

    // "dd/MM/yy" with the year widened to four digits; other text unchanged.
    static QString widenYear(const QString& text);

protected:
    // A "/" typed after a full day or month, which the picker has already
    // left for the next part, only confirms that move: "15/05/1990" typed
    // gives the same date as "15051990".
    void keyPressEvent(QKeyEvent* event) override;
    QValidator::State validate(QString& input, int& pos) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
};

} // namespace velkora::registers
