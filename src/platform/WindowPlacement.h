#pragma once
// Where the program's windows stand and how a user leaves them. A window's position is its
// frame's, title bar included, so a window placed at top 0 shows its title bar at the top of
// the screen, and a position off every screen is moved onto one. Every tool window closes with
// Escape as with its title bar's close button.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

class QWidget;

// The top-left corner for a frame of `size` wanted at `wanted`, moved so that the frame lies
// on one of `screens` (available areas): the one it overlaps most, or the first when it
// overlaps none. A frame larger than its screen stands at the screen's top-left corner.
QPoint framePositionOnScreen(QPoint wanted, QSize size, const QList<QRect>& screens);

// Puts the window's frame at `topLeft` (on a screen), once it has its size: a window that has
// never been shown is sized first, since sizing it later would take the place for its client
// area's and leave the title bar above the screen.
void placeWindow(QWidget* window, QPoint topLeft);
// The same with a place that depends on the frame's size (to centre the window, say).
void placeWindow(QWidget* window, const std::function<QPoint(QSize frame)>& topLeft);

// Escape that no control of the window takes closes the window.
void closeOnEscape(QWidget* window);

// Puts a shown window in front of the others and makes it the active one: a window that a
// command calls up is seen, also when it stood open behind another.
void bringToFront(QWidget* window);
