// Fonts and the program's icon.
#pragma once

#include <QFont>
#include <QIcon>

namespace pelvane {

// "MS Sans Serif" and "Times New Roman" are not on this platform: they are
// mapped onto the metric-compatible Liberation fonts, so that sizes and
// wrapping come out as designed.
void InstallFontSubstitutes();
// The windows' default font, MS Sans Serif at 8.25 points.
QFont WindowFont();
QFont MakeFont(const QString& family, double points, bool bold = false, bool italic = false);
// Our icon: a small aircraft over a palette of texture colours.
QIcon ProgramIcon();

}  // namespace pelvane
