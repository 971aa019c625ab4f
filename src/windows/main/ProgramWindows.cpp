/*
 * Creates each program window once through the registry, in a fixed order, with the main window
 * first. Only the main window receives the start options. Twelve of the dialogs are then given
 * Escape-to-close. The main window, the editor, the settings window, the about box and the
 * directory window are not in that list.
 */
#include "windows/main/ProgramWindows.h"

#include "platform/WindowPlacement.h"
#include "platform/WindowRegistry.h"
#include "windows/archive/UnitZip.h"
#include "windows/editor/REMain.h"
#include "windows/main/About.h"
#include "windows/main/UnitDir.h"
#include "windows/main/UnitDiziv.h"
#include "windows/main/UnitHistory.h"
#include "windows/main/UnitICO.h"
#include "windows/main/UnitMove.h"
#include "windows/main/UnitSearch.h"
#include "windows/main/UnitSettings.h"
#include "windows/web/U_Internet.h"
#include "windows/web/U_manager.h"
#include "windows/web/UnitFiltr.h"
#include "windows/web/UnitHTML.h"
#include "windows/web/UnitHtmlKategory.h"
#include "windows/web/UnitStopList.h"
#include "windows/web/Unit_kyes.h"

// The loop at the end reads the global window pointers, so it has to come after all seventeen
// create calls.
void createProgramWindows(WindowRegistry& registry, const TFormDiziv::StartOptions& options) {
    registry.create(FormDiziv, options);
    registry.create(FormHistory);
    registry.create(FormEdit);
    registry.create(FormSearch);
    registry.create(FormICO);
    registry.create(FormHTMLKategory);
    registry.create(FormStopList);
    registry.create(FormMove);
    registry.create(FormI);
    registry.create(FormM);
    registry.create(FormZip);
    registry.create(FormSettings);
    registry.create(FormFiltr);
    registry.create(FormHTML);
    registry.create(FormA);
    registry.create(Form_keys);
    registry.create(FormDir);
    // The dialogs close with Escape of their own.
    for (QWidget* window : std::initializer_list<QWidget*>{FormHistory, FormSearch, FormICO, FormHTMLKategory, FormStopList, FormMove,
                                                        FormI, FormM, FormZip, FormFiltr, FormHTML, Form_keys})
        closeOnEscape(window);
}
