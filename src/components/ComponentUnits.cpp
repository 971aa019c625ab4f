/*
 * Calls each component unit's start-up routine in turn, then builds the colour reduction's tables.
 */
#include "components/ComponentUnits.h"

#include "components/ClipIcon.h"
#include "components/LgConst.h"
#include "components/LgGIF.h"
#include "gif/ColorReduction.h"

void initializeComponentUnits() {
    initializeLgConst();
    initializeClipIcon();
    initializeLgGIF();
    gif::BuildLevelTables();
}
