/*
 * Keeps window frames on the available screen areas, closes a window on an unmodified Escape, and
 * raises windows that are already shown. placeWindow sizes a window that has not been created and
 * resized yet, collects the screens' available areas with the primary screen first, and moves the
 * frame to the corner that framePositionOnScreen clamps. The overload that takes a fixed corner
 * wraps that corner in a callback and calls the other.
 */
#include "platform/WindowPlacement.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint framePositionOnScreen(QPoint wanted, QSize size, const QList<QRect>& screens) {
    // With no screens to check against, the wanted corner stands unchanged.
    if (screens.isEmpty()) return wanted;
    const QRect frame(wanted, size);
    QRect screen = screens.first();
    // Only a strictly larger overlap replaces the choice, so ties and no overlap at all leave the
    // earlier screen, which starts as the first one. The qint64 area keeps width times height from
    // overflowing.
    qint64 most = 0;
    for (const QRect& candidate : screens) {
        const QRect common = candidate.intersected(frame);
        const qint64 area = static_cast<qint64>(common.width()) * common.height();
        if (area > most) {
            most = area;
            screen = candidate;
        }
    }
    // The upper bound is never below the screen's left edge, so a frame wider than its screen
    // lands on that edge. For example, a screen at x 0 that is 1920 wide and a frame 2000 wide
    // give clamp(100, 0, max(0, -80)), so x is 0.
    const int x = std::clamp(wanted.x(), screen.left(), std::max(screen.left(), screen.left() + screen.width() - size.width()));
    const int y = std::clamp(wanted.y(), screen.top(), std::max(screen.top(), screen.top() + screen.height() - size.height()));
    return {x, y};
}

void placeWindow(QWidget* window, QPoint topLeft) {
    placeWindow(window, [topLeft](QSize) { return topLeft; });
}

void placeWindow(QWidget* window, const std::function<QPoint(QSize frame)>& topLeft) {
    if (!window->testAttribute(Qt::WA_WState_Created) && !window->testAttribute(Qt::WA_Resized)) window->adjustSize();
    // Activating the layout settles the window's size before the frame size is read.
    if (QLayout* layout = window->layout()) layout->activate();
    QList<QRect> screens;
    // The primary screen goes first, so it is the screen chosen when the frame overlaps none.
    if (const QScreen* primary = QGuiApplication::primaryScreen()) screens.append(primary->availableGeometry());
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen()) screens.append(screen->availableGeometry());
    const QSize frame = window->frameGeometry().size();
    window->move(framePositionOnScreen(topLeft(frame), frame, screens));
}

namespace {

class EscapeCloses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A key that a control of the window left unused comes to the window itself.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            // The filter is installed on the window itself, so `watched` is that window. Returning
            // true keeps the key from going any further.
            static_cast<QWidget*>(watched)->close();
            return true;
        }
        return false;
    }
};

}  // namespace

void closeOnEscape(QWidget* window) { window->installEventFilter(new EscapeCloses(window)); }

void bringToFront(QWidget* window) {
    if (!window->isVisible()) return;
    window->raise();
    window->activateWindow();
}
