#pragma once

#include <QDialog>

namespace velkora::shell {

// The about box: the program's name and four-part version over its picture.
class AboutBox : public QDialog {
    Q_OBJECT

public:
    explicit AboutBox(QWidget* parent = nullptr);

    // "Velkora- Versão 1.0.0.1"
    static QString titleText();
};

} // namespace velkora::shell
