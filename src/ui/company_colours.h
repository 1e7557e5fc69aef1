#pragma once

#include <QColor>

namespace velkora::ui {

// The company's colours, shared by every program's windows.
// Dark blue of the main tool bar, titles and the program emblem.
inline const QColor kCompanyBlue(0x00, 0x2E, 0x5B);
// Navy of panel titles on white.
inline const QColor kPanelTitleNavy(0x00, 0x00, 0x40);

} // namespace velkora::ui
