// The windows' common look: fonts, the fixed-size window, the icon.
#pragma once

#include <QPointer>

#include <QFont>
#include <QIcon>
#include <QRect>
#include <QString>

class QMainWindow;
class QWidget;

namespace pelvane {

// "MS Sans Serif" and "Times New Roman" are not on this platform: they are
// mapped onto the metric-compatible Liberation fonts, so that sizes and
// wrapping come out as designed. Called once, at start.
void InstallFontSubstitutes();
// The windows' default font, MS Sans Serif at 8.25 points.
QFont WindowFont();
QFont MakeFont(const QString& family, double points, bool bold = false, bool italic = false);
// Makes `window` a fixed-size window with a caption and a close box but no
// minimise or maximise button, its client area at `clientArea` (pixels),
// in the windows' default font.
void MakeFixedWindow(QWidget* window, const QString& name, const QString& caption, const QRect& clientArea);
// Moves `window`, and shrinks it when its size may change, so that it lies
// whole, with its frame, within the available area of the screen it opens
// on, whatever the scale; a window that fits stays where it is.
void KeepOnScreen(QWidget* window);
// The window closes when Escape is pressed in it, as a dialog does.
void CloseOnEscape(QWidget* window);
// F10 opens the window's first menu, as on other desktops; the arrow keys
// go on from there. The key is the action "mMenuKey".
void OpenMenusOnF10(QMainWindow* window);
// The flags of such a window: `kind` is Qt::Window or Qt::Dialog.
Qt::WindowFlags FixedWindowFlags(Qt::WindowType kind);
// Shows a window without blocking the others, in front.
void Present(QWidget* window);
// Presents `window`, made by `make` first when it is not open.
template <class Window, class Make>
void PresentOnce(QPointer<Window>& window, Make make)
{
    if (!window)
        window = make();
    Present(window);
}
// Our icon: a small aircraft over a palette of texture colours.
QIcon ProgramIcon();

}  // namespace pelvane
