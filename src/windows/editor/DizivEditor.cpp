// The main window's side of the editor: the docked editor panel and showing a note node.

#include "components/LgRichEd.h"
#include "platform/ExceptionGuard.h"
#include "platform/Launcher.h"
#include "windows/editor/REMain.h"
#include "windows/main/UnitDiziv.h"
#include "windows/web/UnitHtmlKategory.h"
#include "windows/web/UnitStopList.h"
#include "workspace/NodeFiles.h"
#include "workspace/TreeCommands.h"

#include <QTextDocument>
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

bool TFormDiziv::saveShownNote() {
    if (!FormEdit || readOnly() || FormEdit->StatusPanelText(1) != QLatin1String("Modified")) return true;
    const int revision = FormEdit->Editor->document()->revision();
    try {
        // A text that could not be saved and has not changed since is not tried again
        // unasked: the save question lets the user try again, give it up or stay.
        if (revision == unsavedRevision_)
            FormEdit->CheckFileSave();
        else if (!FormEdit->FileSave())
            throw SilentAbort();
        unsavedRevision_ = -1;
        return true;
    } catch (const SilentAbort&) {
    } catch (const std::exception& error) {
        showException(error);
    }
    unsavedRevision_ = revision;
    return false;
}

void TFormDiziv::backToShownNote(int previousIndex) {
    QStringList texts;
    const std::vector<QTreeWidgetItem*> nodes = Tree1->preorder();
    for (const QTreeWidgetItem* node : nodes) texts.append(node->text(0));
    int index = previousIndex;
    if (index < 0 || index >= texts.size() || texts.at(index) != shownNoteName_) index = texts.indexOf(shownNoteName_);
    if (index >= 0) {
        CurrentNodeIndex = index;
        selectVisibly(nodes[index]);
    }
    CurrentNodeName = shownNoteName_;
    CurrentNodeFile = workspace::nodeViewFor(ProjectDir, CurrentNodeName).file;
    // A page shown since hid the editor; the text is shown again where it can be saved from.
    PanelWeb->hide();
    PanelEditor->show();
    EditorShown = true;
    dockEditor();
    FormEdit->show();
    FormEdit->setWindowTitle(CurrentNodeName);
}

void TFormDiziv::showNote(bool reorganizing) {
    if (N_exEditor->isChecked()) {
        if (!closeEditor()) return;
        PanelWeb->hide();
        launcher().openInWordProcessor(workspace::nodeFile(ProjectDir, CurrentNodeName, QStringLiteral(".rtf")));
        return;
    }
    if (reorganizing) return;
    PanelWeb->hide();
    const int treeRight = x() + Tree1->width() + 10;
    if (FormStopList && treeRight > FormStopList->x()) FormStopList->move(treeRight, FormStopList->y());
    if (!FormEdit) return;
    PanelEditor->show();
    EditorShown = true;
    dockEditor();
    FormEdit->show();
    FormEdit->EditFileFromTree();
    // A project another program has open is only read here.
    FormEdit->Editor->setReadOnly(heldElsewhere_);
    shownNoteName_ = CurrentNodeName;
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
