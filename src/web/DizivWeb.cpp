// The main window's web panel and its page commands.

#include "app/UnitDiziv.h"
#include "app/workspace/NodeFiles.h"
#include "platform/text/Files.h"
#include "platform/text/TextList.h"
#include "web/PageFiles.h"
#include "web/UnitStopList.h"
#include "web/pages/PageHeader.h"
#include "web/pages/StopList.h"

void TFormDiziv::NavigateWebPanel() { WB1->navigate(CurrentNodeFile); }

// Writes the selected node's ancestors, root first, into the node's kategory page: the last
// existing page in kTreeKategoryPageOrder, or else the name for a new page. A failed read stops
// without writing, and the file is rewritten only when withTreeKategory returns a list.
void TFormDiziv::LoadTreeKategory() {
    const QTreeWidgetItem* selected = Tree1->currentItem();
    if (!selected) return;
    QStringList ancestors;
    // Prepending while climbing gives root-first order: for root > A > selected the list is [root,
    // A], and the selected node itself is left out.
    for (const QTreeWidgetItem* node = selected->parent(); node; node = node->parent()) ancestors.prepend(node->text(0));
    QString file = workspace::lastNodeFile(ProjectDir, CurrentNodeName, webpages::kTreeKategoryPageOrder);
    if (file.isEmpty()) file = workspace::nodeFile(ProjectDir, CurrentNodeName, webpages::kNewKategoryPageExtension);
    if (file.isEmpty()) return;
    const std::optional<QStringList> lines = readTextListOrTell(file);
    if (!lines) return;
    if (const std::optional<QStringList> updated =
            webpages::withTreeKategory(*lines, webpages::treeKategoryPath(ancestors)))
        saveTextListOrTell(file, *updated);
}

// Adds a command line to the download page of the node at CurrentNodeIndex. Nothing happens in
// read-only mode, when the index is below 1, or when the page does not exist; the file is written
// only when withKomand returns a list.
void TFormDiziv::InsertKomandInToHTMLfile(const QString& line, const QString& word) {
    if (readOnly() || CurrentNodeIndex < 1) return;
    const QTreeWidgetItem* node = Tree1->nodeByAbsoluteIndex(CurrentNodeIndex);
    if (!node) return;
    const QString file = workspace::nodeFile(ProjectDir, node->text(0), webpages::kDownloadPageExtension);
    if (file.isEmpty() || !textfiles::fileExists(file)) return;
    const std::optional<QStringList> lines = readTextListOrTell(file);
    if (!lines) return;
    if (const std::optional<QStringList> changed = webpages::withKomand(*lines, line, word))
        saveTextListOrTell(file, *changed);
}

void TFormDiziv::MakeStopRecord(const QString& word) {
    if (readOnly()) return;
    if (QTreeWidgetItem* selected = Tree1->currentItem()) {
        // Toggles the selected node's picture between 15 and 0, and sets the selected picture 20
        // higher to match the image list's layout.
        const int image = TreeControl::imageIndex(selected) == 15 ? 0 : 15;
        TreeControl::setImageIndex(selected, image);
        TreeControl::setSelectedIndex(selected, image + 20);
        Tree1->viewport()->update();
    }
    if (CurrentNodeIndex < 1 || !FormStopList) return;
    const QTreeWidgetItem* node = Tree1->nodeByAbsoluteIndex(CurrentNodeIndex);
    if (!node) return;
    const QString text = node->text(0);
    const QString page = workspace::nodeFile(ProjectDir, text, webpages::kDownloadPageExtension);
    const QString address =
        webpages::stopRecordAddress(text, page.isEmpty() ? QStringList() : textfiles::loadTextList(page));
    // The stop-list window first follows the current project, so the record lands in that
    // project's list and not in one left over from another project.
    FormStopList->followProject();
    if (const std::optional<QStringList> changed =
            webpages::withStopRecord(FormStopList->stopList.lines(), address, word))
        FormStopList->ChangeStopList(*changed);
}
