/*
 * Draws the picture components' hand and drag cursors into transparent 32-pixel pixmaps with
 * QPainter and puts them into the screen's cursor table under kHandCursor and kDragCursor. The
 * table holds them only after initializeLgConst has run.
 */
#include "components/LgConst.h"

#include "platform/Screen.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int kCursorSize = 32;

QPixmap blankCursor() {
    QPixmap pixmap(kCursorSize, kCursorSize);
    // A new QPixmap holds undefined pixels, so it is cleared to transparent and only the drawn
    // shapes show.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A pointing hand: the index finger up, the other fingers folded.
QCursor handCursor() {
    QPixmap pixmap = blankCursor();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.2));
    painter.setBrush(Qt::white);
    QPainterPath hand;
    hand.addRoundedRect(QRectF(9, 2, 5, 16), 2.5, 2.5);     // index finger
    hand.addRoundedRect(QRectF(7, 14, 16, 13), 4, 4);      // palm and folded fingers
    // simplified() merges the finger and palm rectangles into one outline, so no border is drawn
    // where they overlap, between y 14 and 18.
    painter.drawPath(hand.simplified());
    painter.drawLine(QPointF(14.5, 17), QPointF(14.5, 21));
    painter.drawLine(QPointF(18.5, 17), QPointF(18.5, 21));
    // The hot spot 11,2 is the fingertip: near the middle of the finger rectangle (x 9 to 14) at
    // its top edge.
    return QCursor(pixmap, 11, 2);
}

// An arrow carrying a page.
QCursor dragCursor() {
    QPixmap pixmap = blankCursor();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    const QPointF arrow[] = {{1, 1}, {1, 17}, {5, 13}, {8, 20}, {10, 19}, {7, 12}, {12, 12}};
    painter.drawPolygon(arrow, 7);
    painter.drawRect(QRectF(14, 16, 12, 10));
    // The hot spot 1,1 is the arrow's tip, the polygon's first point.
    return QCursor(pixmap, 1, 1);
}

}  // namespace

void initializeLgConst() {
    setScreenCursor(kHandCursor, handCursor());
    setScreenCursor(kDragCursor, dragCursor());
}
