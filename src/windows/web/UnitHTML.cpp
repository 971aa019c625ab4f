/*
 * A dialog that exports the open project as a site into a chosen folder. Showing it fills the
 * folder field with the project's "html/" subfolder and the keywords and description with the
 * first lines of project files; closing it writes back whichever of the two the user changed.
 * "HTML" has the main window write its held work, exports the tree's nodes and opens the new
 * index.html if asked. Two hidden buttons list the project folder or write WRD scripts.
 */
#include "windows/web/UnitHTML.h"

#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/Screen.h"
#include "platform/WindowPlacement.h"
#include "textfiles/Files.h"
#include "textfiles/TextList.h"
#include "windows/main/UnitDiziv.h"
#include "windows/web/PageFiles.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormHTML* FormHTML = nullptr;

namespace {

// The first line of a project file, when it exists and holds one.
std::optional<QString> firstLine(const QString& projectDir, const QString& name) {
    // An absent or empty file gives no value, so callers fall back to their own default.
    const QStringList lines = textfiles::loadTextList(textfiles::findNoCase(projectDir, name));
    if (lines.isEmpty()) return std::nullopt;
    return lines.first();
}

// The export's own keywords: "keywords" is the search-phrase list and is never written here.
constexpr QLatin1String kKeywordsFile("htmlkeywords");
constexpr QLatin1String kDescriptionFile("description");

}  // namespace

TFormHTML::TFormHTML() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("HTML project maker form"));
    // Fixed geometry: labels at x 8, fields at x 96 and 360 wide, buttons in the row at y 164.
    const auto label = [this](const QString& text, int y) { (new QLabel(text, this))->setGeometry(8, y, 80, 24); };
    const auto edit = [this](const char* name, int y) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(96, y, 360, 24);
        return box;
    };
    const auto button = [this](const char* name, const QString& caption, int x) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, 164, 80, 28);
        return b;
    };
    label(QStringLiteral("Catalog"), 8);
    Edit1 = edit("Edit1", 8);
    CheckBox1 = new QCheckBox(QStringLiteral("Open report"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(96, 40, 360, 22);
    CheckBox1->setChecked(true);
    CheckBox2 = new QCheckBox(QStringLiteral("Change Russian letters to English"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setGeometry(96, 64, 360, 22);
    CheckBox2->setChecked(true);
    label(QStringLiteral("keywords"), 96);
    EditKey = edit("EditKey", 96);
    label(QStringLiteral("Description"), 128);
    EditDes = edit("EditDes", 128);
    Button3 = button("Button3", QStringLiteral("Ind"), 96);
    Button4 = button("Button4", QStringLiteral("WRD"), 186);
    Button3->hide();
    Button4->hide();
    Button1 = button("Button1", QStringLiteral("HTML"), 286);
    Button2 = button("Button2", QStringLiteral("Cancel"), 376);
    connect(Button1, &QPushButton::clicked, this, &TFormHTML::MakeHTML);
    connect(Button2, &QPushButton::clicked, this, &TFormHTML::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFormHTML::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFormHTML::Button4Click);

    // Button2 spans x 376 to 455 and y 164 to 191, so the window is 496 by 232, 40 px past the
    // last button each way.
    resize(Button2->geometry().right() + 1 + 40, Button2->geometry().bottom() + 1 + 40);
    // The frame size is passed in, so the frame is centred: a 1920 by 1080 screen and a 500 by 260
    // frame give 710, 410.
    placeWindow(this, [](QSize frame) {
        const QSize screen = screenSize();
        return QPoint((screen.width() - frame.width()) / 2, (screen.height() - frame.height()) / 2);
    });
}

void TFormHTML::setVisible(bool visible) {
    QWidget::setVisible(visible);
    if (visible) bringToFront(this);
}

// With no open project all three fields are empty and closeEvent writes nothing. Keywords come
// from htmlkeywords, else from the keywords file, else stay empty.
void TFormHTML::FormActivate() {
    projectDir_ = FormDiziv && FormDiziv->projectOpen() ? FormDiziv->ProjectDir : QString();
    Edit1->setText(projectDir_.isEmpty() ? QString() : projectDir_ + "html/");
    // The defaults are kept so that closeEvent can tell which fields the user changed.
    keywordsDefault_.clear();
    descriptionDefault_.clear();
    if (!projectDir_.isEmpty()) {
        keywordsDefault_ = firstLine(projectDir_, kKeywordsFile)
                               .value_or(firstLine(projectDir_, QStringLiteral("keywords")).value_or(QString()));
        descriptionDefault_ = firstLine(projectDir_, kDescriptionFile).value_or(QString());
    }
    EditKey->setText(keywordsDefault_);
    EditDes->setText(descriptionDefault_);
}

// The defaults are set as the window opens, not at every activation, so that what the user
// typed stays while they look at another window.
void TFormHTML::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) FormActivate();
    QWidget::showEvent(event);
}

// Writes a field only when it differs from what the window opened with, keywords always to
// htmlkeywords; the close is accepted even when a write fails.
void TFormHTML::closeEvent(QCloseEvent* event) {
    if (!projectDir_.isEmpty()) {
        if (EditDes->text() != descriptionDefault_)
            saveTextListOrTell(textfiles::findNoCase(projectDir_, kDescriptionFile), {EditDes->text()});
        if (EditKey->text() != keywordsDefault_)
            saveTextListOrTell(textfiles::findNoCase(projectDir_, kKeywordsFile), {EditKey->text()});
    }
    event->accept();
}

// The folder as typed, trimmed and ending in "/", e.g. " out" gives "out/"; an empty field or the
// project folder itself gives no value after a message. FormDiziv must exist.
std::optional<QString> TFormHTML::exportFolder() const {
    QString folder = Edit1->text().trimmed();
    if (folder.isEmpty()) {
        dialogs().showMessage(QStringLiteral("Please enter the catalog"));
        return std::nullopt;
    }
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    if (webpages::sameFolder(folder, FormDiziv->ProjectDir)) {
        dialogs().showMessage(QStringLiteral("The catalog is the project folder; please choose another"));
        return std::nullopt;
    }
    return folder;
}

// Pairs line i of the main tree with its i-th node in preorder, so both must list the nodes in the
// same order and number; each entry carries level, text, image index and whether the selected
// index differs from 1.
std::vector<webpages::ExportNode> TFormHTML::exportNodes() const {
    std::vector<webpages::ExportNode> nodes;
    const std::vector<textfiles::TreeLine> lines = FormDiziv->Tree1->lines();
    const std::vector<QTreeWidgetItem*> items = FormDiziv->Tree1->preorder();
    nodes.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        nodes.push_back({lines[i].level, lines[i].text, TreeControl::imageIndex(items[i]),
                         TreeControl::selectedIndex(items[i]) != 1});
    }
    return nodes;
}

void TFormHTML::MakeHTML() {
    if (!FormDiziv || !FormDiziv->projectOpen()) return;
    const std::optional<QString> folder = exportFolder();
    if (!folder) return;
    // The site holds what the user sees: the main window writes what it holds first.
    FormDiziv->writeHeldWork();
    const webpages::SiteExportResult result = webpages::exportSite(
        {FormDiziv->ProjectDir, *folder, exportNodes(), CheckBox2->isChecked(), EditKey->text(), EditDes->text()});
    // Unwritten files are told together; index.html opens only when this export wrote it, and the
    // dialog closes either way.
    tellNotWritten(result.failed, result.reason);
    const QString index = *folder + "index.html";
    if (CheckBox1->isChecked() && result.written.contains(index)) launcher().shellOpen(index);
    close();
}

void TFormHTML::Button2Click() { close(); }

// Writes the full path of each entry of the project folder, one per line, to the program folder's
// file_tree.
void TFormHTML::Button3Click() {
    if (!FormDiziv || !FormDiziv->projectOpen()) return;
    QStringList paths;
    for (const QString& name : textfiles::listFolder(FormDiziv->ProjectDir)) paths.append(FormDiziv->ProjectDir + name);
    saveTextListOrTell(textfiles::findNoCase(FormDiziv->ProgramDir, QStringLiteral("file_tree")), paths);
}

void TFormHTML::Button4Click() {
    if (!FormDiziv || !FormDiziv->projectOpen()) return;
    const std::optional<QString> folder = exportFolder();
    if (!folder) return;
    // Takes the folder through the same checks as the export.
    const webpages::SiteExportResult result = webpages::writeWrdScripts(FormDiziv->ProjectDir, *folder, exportNodes());
    tellNotWritten(result.failed, result.reason);
}
