/*
 * Builds a fixed-size white dialog with the program name and version as a bold, shadowed title
 * over the program's emblem, and centres it on the primary screen.
 */
#include "shell/about_box.h"

#include "base/program_identity.h"
#include "base/version.h"
#include "shell/picture_view.h"
#include "ui/company_colours.h"

#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace velkora::shell {

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("TfrmSobre"));
    setWindowTitle(QStringLiteral("Sobre"));
    // Besides the white window colour, autofill is turned on so that colour actually paints the
    // dialog's background.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    auto* title = new QLabel(titleText(), this);
    title->setObjectName(QStringLiteral("lblTitulo"));
    title->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Verdana"), 14);
    font.setBold(true);
    title->setFont(font);
    QPalette titlePal = title->palette();
    titlePal.setColor(QPalette::WindowText, ui::kCompanyBlue);
    title->setPalette(titlePal);
    // Zero blur with a 2-pixel offset gives a hard grey copy of the text down and to the right.
    auto* shadow = new QGraphicsDropShadowEffect(title);
    shadow->setOffset(2, 2);
    shadow->setBlurRadius(0);
    shadow->setColor(Qt::gray);
    title->setGraphicsEffect(shadow);

    auto* picture = new PictureView(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setImage(programEmblem(160));
    picture->setMinimumSize(160, 160);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 24);
    layout->addWidget(title);
    layout->addWidget(picture, 1);
    // The size is fixed before the centring below, because rect() must already hold the final 380
    // by 250 for the dialog's centre to land on the screen's centre.
    setFixedSize(380, 250);

    // With no primary screen, the box stays where the window system places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString AboutBox::titleText() {
    return kProgramName + QStringLiteral("- Versão ") + Version::current().text();
}

} // namespace velkora::shell
