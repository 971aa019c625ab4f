// The main window's side of the editor: the docked editor panel and showing a note node.

#include "app/UnitDiziv.h"
#include "app/workspace/NodeFiles.h"
#include "components/LgRichEd.h"
#include "editor/REMain.h"
#include "platform/Launcher.h"
#include "web/UnitHtmlKategory.h"
#include "web/UnitStopList.h"

#include <QVBoxLayout>

void TFormDiziv::dockEditor() {
    if (!FormEdit || FormEdit->parentWidget() == PanelEditor) return;
    if (!PanelEditor->layout()) {
        auto* layout = new QVBoxLayout(PanelEditor);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    FormEdit->setParent(PanelEditor);
    PanelEditor->layout()->addWidget(FormEdit);
}

void TFormDiziv::undockEditor() {
    // The editor is a window of its own that outlives this one's widgets.
    if (FormEdit && FormEdit->parentWidget() == PanelEditor) FormEdit->setParent(nullptr);
}

void TFormDiziv::showNote(bool reorganizing) {
    if (N_exEditor->isChecked()) {
        closeEditor();
        PanelWeb->hide();
        launcher().openInWordProcessor(workspace::nodeFile(ProjectDir, CurrentNodeName, QStringLiteral(".rtf")));
        return;
    }
    if (reorganizing) return;
    PanelWeb->hide();
    const int treeRight = x() + Tree1->width() + 10;
    if (FormStopList && treeRight > FormStopList->x()) FormStopList->move(treeRight, FormStopList->y());
    if (!FormEdit) return;
    // The text shown before is saved before the new node is loaded.
    if (FormEdit->StatusPanelText(1) == QLatin1String("Modified") && !readOnly()) FormEdit->FileSave();
    PanelEditor->show();
    EditorShown = true;
    dockEditor();
    FormEdit->show();
    FormEdit->EditFileFromTree();
    if (FormHTMLKategory && FormHTMLKategory->isVisible()) {
        FormHTMLKategory->show();
        FormHTMLKategory->raise();
    }
}

void TFormDiziv::closeEditorUnsaved() {
    if (!FormEdit) return;
    FormEdit->Editor->setModified(false);
    closeEditor();
}
