#pragma once

#include <QCursor>
#include <QSize>

// The size of the primary screen, for windows that place themselves by it.
QSize screenSize();

// The screen's cursor table: the cursors the units add by id; the arrow for an id nobody added.
void setScreenCursor(int id, const QCursor& cursor);
QCursor screenCursor(int id);
