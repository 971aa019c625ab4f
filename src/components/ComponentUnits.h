#pragma once
// What the component units do when the program starts: the cursors, the icon clipboard
// format, the GIF picture format and the colour reduction's level tables. One call from the
// program's main and from the tests that need it (a static initializer in a static library
// may be dropped by the linker).

void initializeComponentUnits();
