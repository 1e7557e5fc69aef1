/*
 * Small widget builders for the session windows; each widget is created with the given parent, so
 * Qt deletes it with that parent.
 */
#include "session/window_parts.h"

#include "ui/company_colours.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace velkora::session {

QLabel* pictureBanner(QWidget* parent, int height) {
    auto* banner = new QLabel(parent);
    banner->setObjectName(QStringLiteral("Image1"));
    banner->setAlignment(Qt::AlignCenter);
    banner->setFixedHeight(height);
    banner->setAutoFillBackground(true);
    QPalette pal = banner->palette();
    pal.setColor(QPalette::Window, ui::kCompanyBlue);
    banner->setPalette(pal);
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        banner->setPixmap(icon.pixmap(height - 4, height - 4));
    return banner;
}

QLabel* rightAligned(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QPushButton* plainButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(true); // Enter on the focused button presses it
    // No button is the default, so Enter in another control never presses one.
    button->setDefault(false);
    return button;
}

void centreOnScreen(QWidget* window) {
    // Subtracting the window's own centre puts its middle on the centre of the screen's available
    // area; without a screen the window stays where it is.
    if (const QScreen* screen = window->screen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

} // namespace velkora::session
