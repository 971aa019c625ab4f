#pragma once

#include <QSize>

// The size of the primary screen, for windows that place themselves by it.
QSize screenSize();
