#pragma once
// The picture components' cursors, added to the screen's cursor table at start-up. No control
// of the program sets them.

inline constexpr int kHandCursor = 14000;  // "LG_HANDCUR"
inline constexpr int kDragCursor = 14001;  // "LG_DRAGCUR"

void initializeLgConst();
