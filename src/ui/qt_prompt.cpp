/*
 * Shows each Prompt request as a real Qt dialog. Message boxes are built from the request's icon
 * and buttons after mapping them to Qt's enums. File dialogs are set up for opening or saving,
 * input goes through a text box, and modal windows just run exec. Each call blocks in the dialog's
 * own event loop and turns its result into an Answer, an optional text or the dialog's result
 * code.
 */
#include "ui/qt_prompt.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QSpacerItem>

namespace velkora::ui {

namespace {
QMessageBox::Icon toQt(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    // Icon::None, and any value outside the enum, shows no icon.
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQt(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return QMessageBox::Ok;
    case Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// A short text would make the box narrower than its caption, which the title
// bar then cuts: the box is kept as wide as the caption, its icon and buttons.
void fitCaption(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    // Measured with the application font registered for the QMdiSubWindowTitleBar class.
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    // A quarter more than the caption's width, plus 120 pixels: a caption 200 pixels wide asks for
    // 250 + 120 = 370.
    const int width = metrics.horizontalAdvance(box.windowTitle()) * 5 / 4 + 120;
    // The layout owns the spacer.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}
} // namespace

Answer QtPrompt::message(QWidget* parent, const MessageRequest& request) {
    QMessageBox box(toQt(request.icon), request.caption, request.text, toQt(request.buttons),
                    parent);
    // An empty detail adds no details button to the box.
    if (!request.detail.isEmpty())
        box.setDetailedText(request.detail);
    fitCaption(box);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    // Ok, and any other result such as closing the box, reads as Ok, except on a Yes/No box, where
    // it reads as No.
    default:
        return request.buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
}

std::optional<QString> QtPrompt::fileName(QWidget* parent, const FileRequest& request) {
    QFileDialog dialog(parent, request.title, request.initialDir, request.filter);
    const bool save = request.kind == FileRequest::Kind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a new file; opening takes only a file that exists.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    // Cancelling, or accepting with no selection, yields no file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtPrompt::input(QWidget* parent, const InputRequest& request) {
    bool ok = false;
    const QString text = QInputDialog::getText(parent, request.caption, request.label,
                                               QLineEdit::Normal, request.text, &ok);
    // ok is false when the user cancels, which keeps a cancel apart from an empty entry.
    if (!ok)
        return std::nullopt;
    return text;
}

int QtPrompt::showModal(QDialog& dialog) {
    return dialog.exec();
}

} // namespace velkora::ui
