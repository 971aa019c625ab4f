#pragma once

#include "windows/main/UnitDiziv.h"

class WindowRegistry;

// Creates every window of the program once, in the program's order, the main window first.
void createProgramWindows(WindowRegistry& registry, const TFormDiziv::StartOptions& options);
