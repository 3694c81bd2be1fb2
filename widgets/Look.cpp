/*
 * Gathers the helpers that every window uses for its look and placement: the font mapping and
 * default font, fixed-size window setup, the Escape and F10 keys added as actions owned by the
 * window, the drawn program icon, and bringing a window to the front. MakeFixedWindow ends by
 * calling KeepOnScreen. That function relies on FrameMargins to allow for the window system's
 * frame even before the window is shown.
 */
#include "widgets/Look.h"

#include <algorithm>

#include <QAction>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace pelvane {

void InstallFontSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
}

QFont MakeFont(const QString& family, double points, bool bold, bool italic)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QFont WindowFont()
{
    return MakeFont(QStringLiteral("MS Sans Serif"), 8.25);
}

Qt::WindowFlags FixedWindowFlags(Qt::WindowType kind)
{
    return kind | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

void MakeFixedWindow(QWidget* window, const QString& name, const QString& caption, const QRect& clientArea)
{
    window->setObjectName(name);
    window->setWindowTitle(caption);
    window->setFont(WindowFont());
    // Setting the fixed size first makes the minimum equal the maximum. As a result,
    // KeepOnScreen's test fails and it only moves the window, never resizing it.
    window->setFixedSize(clientArea.size());
    window->setGeometry(clientArea);
    KeepOnScreen(window);
}

namespace {

// The frame the window system puts round `window`: known once it is shown,
// and until then an allowance for a caption and a border.
QMargins FrameMargins(const QWidget* window)
{
    if (window->isVisible()) {
        const QRect frame = window->frameGeometry(), client = window->geometry();
        const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                               frame.right() - client.right(), frame.bottom() - client.bottom());
        // A window that is shown but for which the window system reports no frame (null margins)
        // also falls through to the estimate.
        if (!margins.isNull())
            return margins;
    }
    const int border = 4;
    const int caption = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    // For example, a title bar 20 pixels high gives margins of 4, 24, 4 and 4.
    return {border, caption + border, border, border};
}

}  // namespace

void KeepOnScreen(QWidget* window)
{
    QRect place = window->geometry();
    // The screen under the window's centre is used. A window centred off every screen falls back
    // to the window's own screen.
    QScreen* screen = QGuiApplication::screenAt(place.center());
    if (!screen)
        screen = window->screen();  // a hidden window's parent's, else the primary one
    if (!screen)
        return;
    const QRect room = screen->availableGeometry().marginsRemoved(FrameMargins(window));
    // A resizable window is shrunk to the room, but never below its minimum size, so it can still
    // be larger than the room.
    if (window->minimumSize() != window->maximumSize())
        place.setSize(place.size().boundedTo(room.size()).expandedTo(window->minimumSize()));
    // Right and bottom first, so that a window larger than the screen keeps
    // its caption and close box on it.
    place.moveRight(std::min(place.right(), room.right()));
    // For example, with the room's right edge at 999, a window with left 900 and width 300 has
    // right 1199. Moving its right to 999 gives a left of 700.
    place.moveBottom(std::min(place.bottom(), room.bottom()));
    place.moveLeft(std::max(place.left(), room.left()));
    place.moveTop(std::max(place.top(), room.top()));
    // A window that already fits is left untouched.
    if (place != window->geometry())
        window->setGeometry(place);
}

void CloseOnEscape(QWidget* window)
{
    // The action is a child of the window, so it is deleted with it.
    auto* close = new QAction(window);
    close->setObjectName(QStringLiteral("CloseOnEscape"));
    close->setShortcut(Qt::Key_Escape);
    window->addAction(close);
    QObject::connect(close, &QAction::triggered, window, &QWidget::close);
}

void OpenMenusOnF10(QMainWindow* window)
{
    auto* menuKey = new QAction(window);
    menuKey->setObjectName(QStringLiteral("mMenuKey"));
    menuKey->setShortcut(Qt::Key_F10);
    window->addAction(menuKey);
    QObject::connect(menuKey, &QAction::triggered, window,
                     [window] { window->menuBar()->setActiveAction(window->menuBar()->actions().value(0)); });
}

QIcon ProgramIcon()
{
    QIcon icon;
    // The icon is drawn in a 32-unit square scaled to each side, by 0.5 for 16 and by 2 for 64, so
    // one set of coordinates serves all three sizes.
    for (const int side : {16, 32, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(side / 32.0, side / 32.0);
        // Four texture colours behind the aircraft.
        const QColor colours[] = {QColor(40, 90, 170), QColor(200, 60, 40), QColor(230, 190, 40),
                                  QColor(60, 150, 80)};
        // i % 2 picks the column and i / 2 the row: i = 0 is the top-left quarter, 1 top-right, 2
        // bottom-left and 3 bottom-right.
        for (int i = 0; i < 4; ++i)
            painter.fillRect(QRectF((i % 2) * 16, (i / 2) * 16, 16, 16), colours[i]);
        // The outline is symmetric about x = 16. The nose is at the top, the wings reach out to x
        // 2 and x 30, and the tail is at the bottom.
        QPainterPath plane;
        plane.moveTo(16, 3);
        plane.cubicTo(18, 3, 18, 8, 18, 11);
        plane.lineTo(30, 18);
        plane.lineTo(30, 21);
        plane.lineTo(18, 18);
        plane.lineTo(17.5, 25);
        plane.lineTo(22, 28);
        plane.lineTo(22, 30);
        plane.lineTo(16, 28.5);
        plane.lineTo(10, 30);
        plane.lineTo(10, 28);
        plane.lineTo(14.5, 25);
        plane.lineTo(14, 18);
        plane.lineTo(2, 21);
        plane.lineTo(2, 18);
        plane.lineTo(14, 11);
        plane.cubicTo(14, 8, 14, 3, 16, 3);
        painter.setPen(QPen(QColor(20, 20, 30), 1.2));
        painter.setBrush(Qt::white);
        painter.drawPath(plane);
        // Painting ends before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void Present(QWidget* window)
{
    // The window is shown, then raised in front of the others, then given the keyboard focus, in
    // that order.
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace pelvane
