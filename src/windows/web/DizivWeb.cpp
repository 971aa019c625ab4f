// The main window's web panel and its page commands.

#include "pages/PageCommands.h"
#include "pages/PageHeader.h"
#include "pages/SearchPhrases.h"
#include "pages/StopList.h"
#include "platform/Dialogs.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"
#include "windows/main/UnitDiziv.h"
#include "windows/web/PageFiles.h"
#include "windows/web/UnitHtmlKategory.h"
#include "windows/web/UnitStopList.h"
#include "windows/web/Unit_kyes.h"
#include "workspace/NodeFiles.h"

#include <QListWidget>

// Remembers which file the panel was sent to, so later page commands work on that file even if the
// current node changes first.
void TFormDiziv::NavigateWebPanel() {
    shownPage_ = CurrentNodeFile;
    WB1->navigate(shownPage_);
}

void TFormDiziv::onShownPage(const std::function<void(const QString& page)>& command) {
    // Commands run only when the project is not held elsewhere and a page is shown. Pending header
    // edits in the category window are written before the file changes, and its list is reloaded
    // afterwards.
    if (heldElsewhere_ || shownPage_.isEmpty()) return;
    if (FormHTMLKategory) FormHTMLKategory->HTMLSave();
    command(shownPage_);
    if (FormHTMLKategory) FormHTMLKategory->LoadHTMLList();
}

// Returns false when the copy cannot be written, leaving the previous undo page and copy in place.
// Only one copy is kept, so each new command replaces the undo of the last one.
bool TFormDiziv::keepUndoCopy(const QString& page, const QByteArray& bytes) {
    // The copy lives in the project's scratch folder, apart from the files other commands
    // write there, and goes back only onto this page.
    textfiles::createFolder(ProjectDir + "temp/");
    const QString copy = ProjectDir + "temp/undo_deleting";
    if (!writeFileOrTell(copy, bytes)) return false;
    undoPage_ = page;
    undoCopy_ = copy;
    return true;
}

void TFormDiziv::ButtonDelSelection1Click() {
    // The selection arrives in a callback. The undo copy is taken from the bytes read before the
    // cut, so Return restores the page exactly as it was.
    WB1->selectedText([this](const QString& selected) {
        if (selected.isEmpty()) return dialogs().showMessage(QStringLiteral("Please select text."));
        // `selected` is captured by reference; this holds because onShownPage runs the command
        // before it returns.
        onShownPage([this, &selected](const QString& page) {
            const std::optional<QByteArray> bytes = textfiles::readWholeFile(page);
            if (!bytes) return dialogs().showMessage("Could not read " + page);
            if (!keepUndoCopy(page, *bytes)) return;
            const std::optional<QStringList> cut = webpages::cutBeforeSelection(textfiles::parseTextList(*bytes), selected);
            if (!cut)
                return dialogs().showMessage(
                    QStringLiteral("Do not find selection. Please select text befor you want delete tags"));
            if (!saveTextListOrTell(page, *cut)) return;
            // The return button appears only once a page has actually been changed.
            ButtonReturn1->setVisible(true);
            WB1->navigate(page);
        });
    });
}

void TFormDiziv::ButtonReturn1Click() {
    onShownPage([this](const QString& page) {
        // Return works only while the page whose copy was kept is still the one shown, so the copy
        // is never written over a different page.
        if (page != undoPage_) return;
        const std::optional<QByteArray> bytes = textfiles::readWholeFile(undoCopy_);
        if (!bytes) return dialogs().showMessage("Could not read " + undoCopy_);
        if (!writeFileOrTell(page, *bytes)) return;
        WB1->navigate(page);
    });
}

void TFormDiziv::DeleteStyleHTMLClick() {
    onShownPage([this](const QString& page) {
        const std::optional<QByteArray> bytes = textfiles::readWholeFile(page);
        if (!bytes) return dialogs().showMessage("Could not read " + page);
        // Breaking the keywords cannot be told apart from the page's own text afterwards, so
        // it can be undone like a deletion.
        if (const std::optional<QStringList> broken =
                webpages::withKeywordsNeutralised(textfiles::parseTextList(*bytes))) {
            // A page with nothing to neutralise is left unwritten and the undo copy is left
            // untouched, but the panel still reloads it.
            if (!keepUndoCopy(page, *bytes) || !saveTextListOrTell(page, *broken)) return;
            ButtonReturn1->setVisible(true);
        }
        WB1->navigate(page);
    });
}

void TFormDiziv::DownloadselectedURL1Click() {
    if (WB1->url().isEmpty()) return dialogs().showMessage(QStringLiteral("The is no document"));
    WB1->selectedText([this](const QString& text) {
        const QString selected = text.trimmed();
        if (selected.isEmpty()) return dialogs().showMessage(QStringLiteral("Please select text."));
        WB1->elements(QStringLiteral("A"), [this, selected](const QList<BrowserElement>& links) {
            QStringList texts;
            for (const BrowserElement& link : links) texts.append(link.text);
            // linksShowing gives the positions of the links whose text matches the selection. None
            // asks the user to select again, and one becomes a new child node. With several, each
            // is rewritten in the page with its number n+1, so the user can pick one.
            const QList<qsizetype> showing = webpages::linksShowing(texts, selected);
            if (showing.isEmpty()) return dialogs().showMessage(QStringLiteral("Please select URL again."));
            if (showing.size() == 1) {
                if (!Form_keys) return;
                // `links` and `texts` have the same order, so a position in `texts` indexes
                // `links` directly.
                Form_keys->NewPageName = links[showing.first()].address;
                return MakeChildNodeClick();
            }
            for (qsizetype n = 0; n < showing.size(); ++n)
                WB1->setElementText(QStringLiteral("A"), showing[n], webpages::numberedLinkText(texts[showing[n]], n + 1));
            dialogs().showMessage(QStringLiteral("Find more then one selecrion."));
        });
    });
}

void TFormDiziv::MakeChildNodeClick() {
    if (!Form_keys || heldElsewhere_) return;
    // LastLineOnly limits the check to the line just added and is reset afterwards. The code below
    // treats an emptied NewPageName as an address that already has a file.
    Form_keys->LastLineOnly = true;
    Form_keys->ListBox1->addItem("url:" + Form_keys->NewPageName);
    Form_keys->Check_html_files();
    Form_keys->LastLineOnly = false;
    if (Form_keys->NewPageName.isEmpty())
        return dialogs().showMessage(QStringLiteral("File whth this URL olready exists"));
    QTreeWidgetItem* parent = Tree1->currentItem();
    if (!parent) return;
    QTreeWidgetItem* node = Tree1->addChildFirst(parent, webpages::downloadPageFileBase(Form_keys->NewPageName));
    // Images 19 and 39 keep the plus-twenty pairing of normal and selected pictures.
    TreeControl::setImageIndex(node, 19);
    TreeControl::setSelectedIndex(node, 39);
    if (!readOnly()) SaveLayer();
}

void TFormDiziv::LoadTreeKategory() {
    const QTreeWidgetItem* selected = Tree1->currentItem();
    if (!selected) return;
    QStringList ancestors;
    // Ancestors are gathered from the parent upward and prepended, so the list runs from the root
    // down; the selected node itself is left out.
    for (const QTreeWidgetItem* node = selected->parent(); node; node = node->parent()) ancestors.prepend(node->text(0));
    // The last file in the tree-path page order is preferred, and a new category page file is the
    // fallback. With neither, nothing is written.
    QString file = workspace::lastNodeFile(ProjectDir, CurrentNodeName, webpages::kTreePathPageOrder);
    if (file.isEmpty()) file = workspace::nodeFile(ProjectDir, CurrentNodeName, webpages::kNewCategoryPageExtension);
    if (file.isEmpty()) return;
    const std::optional<QStringList> lines = readTextListOrTell(file);
    if (!lines) return;
    // When withTreePathLine returns nothing, the file is left as it is.
    if (const std::optional<QStringList> updated =
            webpages::withTreePathLine(*lines, webpages::treePath(ancestors)))
        saveTextListOrTell(file, *updated);
}

void TFormDiziv::InsertKomandInToHTMLfile(const QString& line, const QString& word) {
    // An index below 1 means there is no current node (it is set to 0 when the current node moves
    // away), so nothing is inserted.
    if (readOnly() || CurrentNodeIndex < 1) return;
    const QTreeWidgetItem* node = Tree1->nodeByAbsoluteIndex(CurrentNodeIndex);
    if (!node) return;
    const QString file = workspace::nodeFile(ProjectDir, node->text(0), webpages::kDownloadPageExtension);
    // Only a download page that already exists is changed.
    if (file.isEmpty() || !textfiles::fileExists(file)) return;
    const std::optional<QStringList> lines = readTextListOrTell(file);
    if (!lines) return;
    if (const std::optional<QStringList> changed = webpages::withHeaderLine(*lines, line, word))
        saveTextListOrTell(file, *changed);
}

void TFormDiziv::MakeStopRecord(const QString& word) {
    if (readOnly()) return;
    if (QTreeWidgetItem* selected = Tree1->currentItem()) {
        // Toggles the stop picture: a node showing image 15 goes back to 0 and any other node
        // takes 15, with selected image 20 or 35 to match.
        const int image = TreeControl::imageIndex(selected) == 15 ? 0 : 15;
        TreeControl::setImageIndex(selected, image);
        TreeControl::setSelectedIndex(selected, image + 20);
        Tree1->viewport()->update();
    }
    // The picture changes on the selected node, but the stop record is made for the current node,
    // and the two may differ.
    if (CurrentNodeIndex < 1 || !FormStopList) return;
    const QTreeWidgetItem* node = Tree1->nodeByAbsoluteIndex(CurrentNodeIndex);
    if (!node) return;
    const QString text = node->text(0);
    const QString page = workspace::nodeFile(ProjectDir, text, webpages::kDownloadPageExtension);
    const QString address =
        webpages::stopRecordAddress(text, page.isEmpty() ? QStringList() : textfiles::loadTextList(page));
    FormStopList->followProject();
    // When withStopRecord returns nothing, the stop list is not rewritten.
    if (const std::optional<QStringList> changed =
            webpages::withStopRecord(FormStopList->stopList.lines(), address, word))
        FormStopList->ChangeStopList(*changed);
}
