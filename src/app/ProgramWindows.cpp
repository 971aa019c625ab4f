/*
 * Creates the program's windows through the registry, one create call each, starting with
 * FormDiziv, the only window that gets the start options. Twelve of the dialogs are then set to
 * close on Escape, once every create call has run.
 */
#include "app/ProgramWindows.h"

#include "app/About.h"
#include "app/UnitDir.h"
#include "app/UnitDiziv.h"
#include "app/UnitHistory.h"
#include "app/UnitICO.h"
#include "app/UnitMove.h"
#include "app/UnitSearch.h"
#include "app/UnitSettings.h"
#include "editor/REMain.h"
#include "platform/WindowPlacement.h"
#include "platform/WindowRegistry.h"
#include "web/U_Internet.h"
#include "web/U_manager.h"
#include "web/UnitFiltr.h"
#include "web/UnitHTML.h"
#include "web/UnitHtmlKategory.h"
#include "web/UnitStopList.h"
#include "web/Unit_kyes.h"
#include "zip/window/UnitZip.h"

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
    // FormDir is created last. It is left out of the Escape list below, as are FormDiziv,
    // FormEdit, FormSettings and FormA.
    registry.create(FormDir);
    // The dialogs close with Escape of their own.
    for (QWidget* window : std::initializer_list<QWidget*>{FormHistory, FormSearch, FormICO, FormHTMLKategory, FormStopList, FormMove,
                                                        FormI, FormM, FormZip, FormFiltr, FormHTML, Form_keys})
        closeOnEscape(window);
}
