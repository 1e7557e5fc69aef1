#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace velkora::session {

// Small pieces the session windows share.

// The program's picture across the top of a window, `height` pixels high.
QLabel* pictureBanner(QWidget* parent, int height);
// A label whose text sits at the right, next to its box.
QLabel* rightAligned(const QString& text, QWidget* parent);
// A push button that Enter presses only while it has the focus (Enter in a
// box moves on to the next control instead).
QPushButton* plainButton(const QString& caption, const char* name, QWidget* parent);
// Moves a top-level window to the middle of its screen.
void centreOnScreen(QWidget* window);

} // namespace velkora::session
