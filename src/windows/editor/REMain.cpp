/*
 * An editor window with a menu bar, a toolbar that also holds the format controls, a ruler with
 * draggable indent marks, a rich-text control and a three-panel status bar. Two editor callbacks
 * drive the refresh: RichEditChange shows the modified mark and re-enables actions, and
 * SelectionChange copies the paragraph and character attributes into the bar and the ruler. The
 * bar's own handlers write back to CurrText or Paragraph, but only while UpdatingControls_ is
 * down; SelectionChange raises it for as long as it fills the controls. Each command that replaces
 * the text runs CheckFileSave first, and each save passes mayWrite and mayDropCharacters, while an
 * unattended run saves without questions and falls back to a recovery file.
 */
#include "windows/editor/REMain.h"

#include "components/EditorRules.h"
#include "components/LgRichEd.h"
#include "components/LgSpin.h"
#include "platform/Dialogs.h"
#include "platform/ExceptionGuard.h"
#include "platform/Graphics.h"
#include "platform/Launcher.h"
#include "platform/NamedAction.h"
#include "platform/ProjectLock.h"
#include "textfiles/Files.h"
#include "textfiles/RecoveryFiles.h"
#include "windows/editor/ParaFmt.h"
#include "windows/main/UnitDiziv.h"
#include "workspace/NodeFiles.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFrame>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextOption>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>

TFormEdit* FormEdit = nullptr;

namespace {

// The name a text without a file carries; FileSave, saveUnattended and EditFileFromTree compare
// EditFileName_ against it to tell whether there is a file to write.
const QString kUntitled = QStringLiteral("Untitled");
// Shown in status panel 1 by RichEditChange while the editor reports itself modified; markSaved
// clears the panel again.
const QString kModified = QStringLiteral("Modified");
// Pairs of "description|pattern" handed to the open and save dialogs.
const QString kTextFilter = QStringLiteral("Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT");
const QString kPictureFilter = QStringLiteral("Picture files (*.bmp;*.jpg;*.gif)|*.bmp;*.jpg;*.gif");

// The ruler panel draws its caption, the row of tab-stop bars, left-justified.
class RulerPanel : public QWidget {
public:
    using QWidget::QWidget;
    // Drawn exactly as it is set; SetupRuler fills it with tab and bar pairs, so each bar lands on
    // the next tab stop.
    QString caption;
    // Called after every resize; buildRuler points it at RulerResize so the line and the marks
    // follow the panel's width.
    std::function<void()> onResize;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QTextOption option(Qt::AlignLeft | Qt::AlignTop);
        // The platform's default tab stops: eight average characters.
        option.setTabStopDistance(8 * fontMetrics().averageCharWidth());
        // NoWrap keeps the whole row of bars on one line instead of folding it below the first.
        option.setWrapMode(QTextOption::NoWrap);
        painter.drawText(QRectF(rect()), caption, option);
    }
    void resizeEvent(QResizeEvent* event) override {
        // The base handler runs first, so the hook sees the new size already in place.
        QWidget::resizeEvent(event);
        if (onResize) onResize();
    }
};

// Builds the font dialog's starting font from the name, the point size and four style flags only;
// pitch and charset are dropped, and colorOfText reads the colour separately.
QFont fontOfAttributes(const TLgTextAttributes& attributes) {
    TFont current;
    attributes.AssignTo(current);
    QFont font(current.Name);
    font.setPointSize(current.Size);
    font.setBold(current.Style & fsBold);
    font.setItalic(current.Style & fsItalic);
    font.setUnderline(current.Style & fsUnderline);
    font.setStrikeOut(current.Style & fsStrikeOut);
    return font;
}

// The class library's colour (red + 256 x green + 65536 x blue) of a colour; invalid for the
// text's automatic colour.
QColor colorOfText(TColor color) { return color == clWindowText ? QColor() : QColor(color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF); }

// The chosen face, size and style in one change, and the colour when the user picked one; the
// charset is not in the box, and an unpicked colour is left alone, so each part of the
// selection keeps its own.
void applyFont(TLgTextAttributes& attributes, const QFont& font, const std::optional<QColor>& color) {
    using namespace richedit;
    // 12 points is written as 240 twips; 2000 points is clamped to 1638, which gives 32760, and a
    // size of 0 or less becomes 1 point, which gives 20.
    constexpr int kMaxPoints = 1638;  // the most points whose twips the record holds
    const TFont picked = fontOf(font);
    CharFormat change;
    // Weight is in the mask beside bold, so the weight written below always agrees with the bold
    // effect.
    change.mask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_WEIGHT;
    if (color) {
        change.mask |= CFM_COLOR;
        // Packed as red | green << 8 | blue << 16, the reverse of colorOfText: red 255, green 128,
        // blue 0 gives 0x0080FF.
        change.textColor = static_cast<TColor>(color->red() | color->green() << 8 | color->blue() << 16);
    }
    change.faceName = picked.Name;
    // 1 only for a fixed-pitch font; any other pitch writes 0.
    change.pitchAndFamily = picked.Pitch == fpFixed ? 1 : 0;
    change.height = std::clamp(picked.Size, 1, kMaxPoints) * 20;
    change.effects = (picked.Style & fsBold ? CFE_BOLD : 0) | (picked.Style & fsItalic ? CFE_ITALIC : 0) |
                     (picked.Style & fsUnderline ? CFE_UNDERLINE : 0) | (picked.Style & fsStrikeOut ? CFE_STRIKEOUT : 0);
    change.weight = picked.Style & fsBold ? 700 : 400;
    // One change covers face, size, effects and weight together, so the selection is reformatted
    // in a single step.
    attributes.SetAttributes(change);
}

// A hint "short|long" shows its short part as a tool tip and its long part in the status bar.
template <class Target>
void setHint(Target* target, const QString& hint) {
    // "Bullets|Enter bullet mode" gives the tip "Bullets" and the status text "Enter bullet mode";
    // a hint with no bar, such as "Bold", is used whole for both.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    target->setToolTip(bar < 0 ? hint : hint.left(bar));
    target->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

}  // namespace

// The layout order is menu bar, toolbar, ruler, editor and status bar; FormCreate runs last
// because it needs the font list, the marks and the panels to exist.
TFormEdit::TFormEdit() : QWidget(nullptr) {
    setWindowTitle(QStringLiteral("Editor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu = new QMenuBar(this);
    layout->setMenuBar(MainMenu);
    StandardToolBar = new QToolBar(this);
    StandardToolBar->setObjectName(QStringLiteral("StandardToolBar"));
    layout->addWidget(StandardToolBar);
    // The ruler is built before the editor; RulerResize tests Editor, so a ruler resize that comes
    // this early skips SelectionChange.
    buildRuler();
    layout->addWidget(Ruler);
    Editor = new TLgRichEdit(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    // Stretch 1 gives the editor all the height the fixed bars leave over.
    layout->addWidget(Editor, 1);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    StatusBar->setFixedHeight(24);
    const int widths[] = {120, 60, 50};
    for (int i = 0; i < 3; ++i) {
        // Panel 0 holds the caret position (UpdateCursorPos) and panel 1 the modified mark
        // (RichEditChange, markSaved).
        panels_[i] = new QLabel(StatusBar);
        panels_[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        // The caret's place in a long note ("Line: 150000   Col:  12") is wider than its panel
        // in this font: that panel grows rather than cut the column off.
        if (i == 0) {
            panels_[i]->setMinimumWidth(widths[i]);
        } else {
            panels_[i]->setFixedWidth(widths[i]);
        }
        StatusBar->addWidget(panels_[i]);
    }
    // Centred, so "Modified" sits in the middle of its 60 pixels.
    panels_[1]->setAlignment(Qt::AlignCenter);
    layout->addWidget(StatusBar);
    // The standard actions and their separator are added before the format widgets, so on the
    // shared toolbar the format controls come after them.
    buildMenusAndBar();
    buildFormatBar();

    // "Arial", 18 pixels high on the form's 120 pixels an inch: 10.8 points, 11 as a whole size.
    QFont editorFont(QStringLiteral("Arial"));
    editorFont.setPointSizeF(18 * 72.0 / 120);
    Editor->setFont(editorFont);
    Editor->setHideSelection(false);
    Editor->setWantTabs(true);
    // Each editor callback is routed to a member handler; the editor pointer passed in is ignored,
    // because there is only one editor.
    Editor->OnChange = [this](TLgCustomRichEdit*) { RichEditChange(); };
    Editor->OnSelectionChange = [this](TLgCustomRichEdit*) { SelectionChange(); };
    Editor->OnTextNotFound = [this](TLgCustomRichEdit*, const QString& text) { Editor1TextNotFound(text); };
    Editor->OnURLClick = [this](TLgCustomRichEdit*, const QString& url, TMouseButton button) { Editor1URLClick(url, button); };
    // One filter watches both objects: the editor for its resizes and the viewport for drags, and
    // eventFilter tells them apart by the watched object.
    Editor->installEventFilter(this);
    Editor->viewport()->installEventFilter(this);
    // The viewport has to accept drops for the drag events to reach eventFilter at all.
    Editor->viewport()->setAcceptDrops(true);
    // A change to the clipboard re-runs ActionList2Update, so Paste enables as soon as there is
    // something to paste.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TFormEdit::ActionList2Update);
    FormCreate();
}

TFormEdit::~TFormEdit() {
    // Removes the application-wide filter that FormCreate installed, so no event of another widget
    // is delivered to a window that is going away.
    qApp->removeEventFilter(this);
    if (FormDiziv) FormDiziv->EditorShown = false;
}

QAction* TFormEdit::makeAction(const char* name, const QString& caption, const QString& hint, const QKeySequence& shortcut,
                               void (TFormEdit::*handler)()) {
    QAction* action = namedAction(this, this, QLatin1String(name), caption, handler);
    // An empty hint sets no tip and no status text.
    if (!hint.isEmpty()) setHint(action, hint);
    action->setShortcut(shortcut);
    // The shortcut fires only while the focus is in this window or one of its children.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    return action;
}

void TFormEdit::buildMenusAndBar() {
    using F = TFormEdit;
    FileNewCmd = makeAction("FileNewCmd", "&New", "Create a new file", QKeySequence("Ctrl+N"), &F::FileNew);
    FileOpenCmd = makeAction("FileOpenCmd", "&Open...", "Open an existing file", QKeySequence("Ctrl+O"), &F::FileOpen);
    // No handler here: FileSave returns bool, so the next line connects it through a lambda that
    // drops the result.
    FileSaveCmd = makeAction("FileSaveCmd", "&Save", "Save current file", QKeySequence("Ctrl+S"), nullptr);
    connect(FileSaveCmd, &QAction::triggered, this, [this] { FileSave(); });
    FilePrintCmd = makeAction("FilePrintCmd", "&Print", "Print current file", QKeySequence("Ctrl+P"), &F::FilePrint);
    FileExitCmd = makeAction("FileExitCmd", "E&xit", "Exit this application", QKeySequence("Alt+X"), &F::FileExit);
    FileSaveAsCmd = makeAction("FileSaveAsCmd", "Save &As...", "Save current file under a new name", QKeySequence(), nullptr);
    connect(FileSaveAsCmd, &QAction::triggered, this, [this] { FileSaveAs(); });
    EditUndoCmd = makeAction("EditUndoCmd", "&Undo", "Undo the last action", QKeySequence("Ctrl+Z"), &F::EditUndo);
    EditCutCmd = makeAction("EditCutCmd", "Cu&t", "Delete selected item", QKeySequence("Ctrl+X"), &F::EditCut);
    EditCopyCmd = makeAction("EditCopyCmd", "&Copy", "Copy selected item to clipboard", QKeySequence("Ctrl+C"), &F::EditCopy);
    EditPasteCmd = makeAction("EditPasteCmd", "&Paste", "Paste contents of clipboard", QKeySequence("Ctrl+V"), &F::EditPaste);
    EditFontCmd = makeAction("EditFontCmd", "&Font...", QString(), QKeySequence(), &F::SelectFont);
    ToolButton3 = makeAction("ToolButton3", "Redo", QString(), QKeySequence(), &F::ToolButton3Click);
    ToolButton4 = makeAction("ToolButton4", "Find", QString(), QKeySequence(), &F::ToolButton4Click);
    EditUndoCmd->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo")));
    EditCutCmd->setIcon(QIcon::fromTheme(QStringLiteral("edit-cut")));
    EditCopyCmd->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy")));
    EditPasteCmd->setIcon(QIcon::fromTheme(QStringLiteral("edit-paste")));
    ToolButton3->setIcon(QIcon::fromTheme(QStringLiteral("edit-redo")));
    ToolButton4->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));

    QMenu* file = MainMenu->addMenu(QStringLiteral("&File"));
    file->addActions({FileNewCmd, FileOpenCmd, FileSaveCmd, FileSaveAsCmd});
    file->addSeparator();
    file->addAction(FilePrintCmd);
    file->addSeparator();
    QMenu* edit = MainMenu->addMenu(QStringLiteral("&Edit"));
    edit->addAction(EditUndoCmd);
    edit->addSeparator();
    edit->addActions({EditCutCmd, EditCopyCmd, EditPasteCmd});
    edit->addSeparator();
    edit->addAction(EditFontCmd);
    QMenu* insert = MainMenu->addMenu(QStringLiteral("Insert"));
    // The Insert and Format items are made in place and get object names, so they can be found by
    // name like the named actions.
    insert->addAction(QStringLiteral("Insert Picture"), this, &F::Picture1Click)->setObjectName(QStringLiteral("Picture1"));
    insert->addAction(QStringLiteral("Insert Object"), this, &F::Object1Click)->setObjectName(QStringLiteral("Object1"));
    QMenu* format = MainMenu->addMenu(QStringLiteral("Format"));
    format->addAction(QStringLiteral("Font"), this, &F::Font1Click)->setObjectName(QStringLiteral("Font1"));
    format->addAction(QStringLiteral("Paragraph"), this, &F::Paragraph1Click)->setObjectName(QStringLiteral("Paragraph1"));
    // The three items are checkable, and toggleAttribute sets each one's check from the attribute
    // as stored.
    ProtectedItem = format->addAction(QStringLiteral("Protected"), this, &F::ProtectedItemClick);
    DisabledItem = format->addAction(QStringLiteral("Disabled"), this, &F::DisabledItemClick);
    HiddenItem = format->addAction(QStringLiteral("Hiden"), this, &F::HiddenItemClick);
    for (QAction* item : {ProtectedItem, DisabledItem, HiddenItem}) item->setCheckable(true);
    // Protected and Disabled stay hidden, so only the "Hiden" item shows in the menu.
    ProtectedItem->setVisible(false);
    DisabledItem->setVisible(false);
    // Execute selection sits directly on the menu bar as a command, not inside a menu.
    Executeselection1 = MainMenu->addAction(QStringLiteral("Execute selection"), this, &F::Executeselection1Click);
    Executeselection1->setObjectName(QStringLiteral("Executeselection1"));

    StandardToolBar->setIconSize(QSize(20, 20));
    StandardToolBar->addActions({EditCutCmd, EditCopyCmd, EditPasteCmd, EditUndoCmd, ToolButton3, ToolButton4});
    StandardToolBar->addSeparator();
}

void TFormEdit::buildFormatBar() {
    FontName = new QComboBox(StandardToolBar);
    FontName->setObjectName(QStringLiteral("FontName"));
    // Editable so a name can be typed; NoInsert keeps typed text out of the list, and
    // FontNameChange applies a name only when it is found there.
    FontName->setEditable(true);
    FontName->setInsertPolicy(QComboBox::NoInsert);
    FontName->setFixedWidth(125);
    FontName->setMaxVisibleItems(10);
    setHint(FontName, QStringLiteral("Font Name|Select font name"));
    StandardToolBar->addWidget(FontName);
    // Starts at 11, the editor font's 10.8 points as a whole size.
    FontSize = new QLineEdit(QStringLiteral("11"), StandardToolBar);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setFixedWidth(26);
    setHint(FontSize, QStringLiteral("Font Size|Select font size"));
    StandardToolBar->addWidget(FontSize);
    UpDown1 = new TLgUpDown(StandardToolBar);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setFixedHeight(FontSize->sizeHint().height());
    // The up-down is bound to the size box: each step rewrites its number, within 0..100.
    UpDown1->OnClick = [this](TUDBtnType button) {
        bool ok = false;
        const int size = FontSize->text().toInt(&ok);
        // Text "12" with the up button gives 13; text that is not a number counts as 11, so the
        // buttons give 12 or 10; 100 with the up button stays at 100.
        const int position = std::clamp((ok ? size : 11) + (button == btNext ? 1 : -1), 0, 100);
        // This setText is not guarded, so its textChanged reaches FontSizeChange and applies the
        // new size.
        FontSize->setText(QString::number(position));
    };
    StandardToolBar->addWidget(UpDown1);

    // Makes a checkable action with an icon from the theme, gives it a hint and adds it to the
    // toolbar after what is already there.
    auto toggle = [this](const char* name, const QString& text, const char* icon, const QString& hint) {
        auto* action = new QAction(QIcon::fromTheme(QLatin1String(icon)), text, this);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        setHint(action, hint);
        StandardToolBar->addAction(action);
        return action;
    };
    BoldButton = toggle("BoldButton", "B", "format-text-bold", "Bold");
    ItalicButton = toggle("ItalicButton", "I", "format-text-italic", "Italic");
    UnderlineButton = toggle("UnderlineButton", "U", "format-text-underline", "Underline");
    StandardToolBar->addSeparator();
    LeftAlign = toggle("LeftAlign", "Left", "format-justify-left", "Align Left");
    CenterAlign = toggle("CenterAlign", "Center", "format-justify-center", "Center");
    RightAlign = toggle("RightAlign", "Right", "format-justify-right", "Align Right");
    auto* alignments = new QActionGroup(this);
    // Exclusive, so checking one alignment, by hand or from SelectionChange, unchecks the other
    // two.
    alignments->setExclusive(true);
    // Tags as the paragraph holds alignment: 0 left, 2 centre, 1 right.
    for (const auto& [action, tag] : {std::pair{LeftAlign, 0}, {CenterAlign, 2}, {RightAlign, 1}}) {
        alignments->addAction(action);
        // The tag is copied into the lambda, so each button sends its own alignment value.
        connect(action, &QAction::triggered, this, [this, tag = tag] { AlignButtonClick(tag); });
    }
    StandardToolBar->addSeparator();
    BulletsBtn = toggle("BulletsBtn", "Bullets", "format-list-unordered", "Bullets|Enter bullet mode");

    connect(FontName, &QComboBox::currentTextChanged, this, &TFormEdit::FontNameChange);
    // textChanged also fires on the setText in SelectionChange; FontSizeChange returns early there
    // because UpdatingControls_ is raised.
    connect(FontSize, &QLineEdit::textChanged, this, &TFormEdit::FontSizeChange);
    // triggered comes only from the user, not from setChecked, so SelectionChange can set these
    // buttons without writing a style back.
    connect(BoldButton, &QAction::triggered, this, &TFormEdit::BoldButtonClick);
    connect(ItalicButton, &QAction::triggered, this, &TFormEdit::ItalicButtonClick);
    connect(UnderlineButton, &QAction::triggered, this, &TFormEdit::UnderlineButtonClick);
    connect(BulletsBtn, &QAction::triggered, this, &TFormEdit::BulletsBtnClick);
}

void TFormEdit::buildRuler() {
    auto* ruler = new RulerPanel(this);
    Ruler = ruler;
    Ruler->setObjectName(QStringLiteral("Ruler"));
    Ruler->setFixedHeight(32);
    QFont rulerFont(QStringLiteral("Arial"));
    rulerFont.setPixelSize(15);
    Ruler->setFont(rulerFont);
    ruler->onResize = [this] { RulerResize(); };
    Bevel1 = new QFrame(Ruler);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    // The width is the ruler's width when the ruler is built; RulerResize keeps it matched
    // afterwards.
    Bevel1->setGeometry(0, 0, Ruler->width(), 2);
    RulerLine = new QFrame(Ruler);
    RulerLine->setFrameShape(QFrame::HLine);
    RulerLine->setFrameShadow(QFrame::Sunken);
    RulerLine->setGeometry(5, 15, 100, 2);
    // The marks: first-line indent above the line, left indent under it, right indent at the end.
    auto mark = [this, &rulerFont](const char* name, const QString& glyph, const QRect& geometry) {
        auto* label = new QLabel(glyph, Ruler);
        label->setObjectName(QLatin1String(name));
        label->setFont(rulerFont);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(geometry);
        // The filter brings each mark's presses, moves and releases to eventFilter, which turns
        // them into drags.
        label->installEventFilter(this);
        return label;
    };
    // The first-line mark points down from above the line and the other two point up from below
    // it; SelectionChange gives all three their real positions.
    FirstInd = mark("FirstInd", QString(QChar(0x25BC)), QRect(2, 2, 13, 12));
    LeftInd = mark("LeftInd", QString(QChar(0x25B2)), QRect(2, 15, 13, 13));
    RightInd = mark("RightInd", QString(QChar(0x25B2)), QRect(708, 17, 12, 16));
}

// --- creation and showing

void TFormEdit::FormCreate() {
    // An application-wide filter, so a StatusTip sent to any widget of the program also passes
    // eventFilter.
    qApp->installEventFilter(this);
    OpenDialogFolder_ = FormDiziv ? FormDiziv->ProgramDir : QString();
    SetFileName(kUntitled);
    // The font list is filled before the first SelectionChange, so findText can find the
    // selection's face.
    GetFontNames();
    SetupRuler();
    // The first pass places the marks and fills the bar from the editor as it stands.
    SelectionChange();
    Editor->setModified(false);
    panels_[1]->clear();
    TFont start;
    start.Name = QStringLiteral("Arial");
    start.Size = 12;
    // With nothing selected CurrText is the word attributes, so Arial 12 is what the text typed
    // next is given.
    CurrText().Assign(start);
    // A second pass is needed so the bar shows the Arial 12 just assigned.
    SelectionChange();
}

void TFormEdit::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs on every show, so the title, the caret and the focus are set again each time the window
    // appears.
    FormShow();
}

void TFormEdit::FormShow() {
    if (FormDiziv) setWindowTitle(FormDiziv->CurrentNodeName);
    UpdateCursorPos();
    RichEditChange();
    Editor->setFocus();
    const QStringList arguments = QCoreApplication::arguments();
    // A first command-line argument that names an existing file is opened on each show event.
    if (arguments.size() > 1 && QFileInfo(arguments.at(1)).isFile()) PerformFileOpen(arguments.at(1));
}

void TFormEdit::closeEvent(QCloseEvent* event) {
    // The save question; a cancel, or a save that fails, keeps the window open.
    try {
        CheckFileSave();
    } catch (const SilentAbort&) {
        // Ignoring the event keeps the window open after a cancel or a save that failed.
        event->ignore();
        return;
    } catch (const std::exception& error) {
        // Any other error is shown to the user and the window likewise stays open.
        showException(error);
        event->ignore();
        return;
    }
    event->accept();
    // EditorShown is cleared only once the close has been accepted.
    if (FormDiziv) FormDiziv->EditorShown = false;
}

bool TFormEdit::eventFilter(QObject* watched, QEvent* event) {
    // Every hint of the program shows in this status bar.
    if (event->type() == QEvent::StatusTip) {
        ShowHint(static_cast<QStatusTipEvent*>(event)->tip());
        // Returning false lets the tip event still reach its own target.
        return false;
    }
    if (watched == Editor && event->type() == QEvent::Resize) {
        // A resize moves the margins, and SelectionChange then repositions the marks and the caret
        // text.
        SetEditRect();
        SelectionChange();
    }
    if (watched == Editor->viewport() && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QMimeData* data = drop->mimeData();
        // Only a drag whose first URL is a local file is taken over; any other drag falls through
        // to the default handling.
        if (data && data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile()) {
            drop->acceptProposedAction();
            if (event->type() == QEvent::Drop) {
                QStringList files;
                for (const QUrl& url : data->urls())
                    if (url.isLocalFile()) files.append(url.toLocalFile());
                // All local files are collected, but WMDropFiles opens only the first one.
                WMDropFiles(files);
            }
            // Consuming the event keeps the editor from running its own drop, which would insert
            // the file's data into the text.
            return true;
        }
    }
    if (auto* mark = qobject_cast<QLabel*>(watched); mark && (mark == FirstInd || mark == LeftInd || mark == RightInd)) {
        // Events other than the three mouse events pass through to the mark untouched.
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove && event->type() != QEvent::MouseButtonRelease)
            return false;
        // The x position is relative to the mark itself; the drag handlers add the mark's own x to
        // get ruler coordinates.
        const int x = static_cast<int>(static_cast<QMouseEvent*>(event)->position().x());
        if (event->type() == QEvent::MouseButtonPress) {
            RulerItemMouseDown(mark, x);
        } else if (event->type() == QEvent::MouseMove) {
            RulerItemMouseMove(mark, x);
        } else if (mark == FirstInd) {
            FirstIndMouseUp(x);
        } else if (mark == LeftInd) {
            LeftIndMouseUp(x);
        } else {
            RightIndMouseUp(x);
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- files

QString TFormEdit::StatusPanelText(int index) const { return index >= 0 && index < 3 ? panels_[index]->text() : QString(); }

void TFormEdit::SetFileName(const QString& FileName) {
    EditFileName_ = FileName;
    // "/notes/a.rtf" gives a title of "a.rtf - " followed by the application name; FormShow
    // replaces the title with the node name when FormDiziv is present.
    setWindowTitle(QStringLiteral("%1 - %2").arg(QFileInfo(FileName).fileName(), QCoreApplication::applicationName()));
}

void TFormEdit::markSaved() {
    // The modified flag and the Modified panel are cleared together on every open, successful
    // save, new file or discarded change.
    Editor->setModified(false);
    panels_[1]->clear();
}

void TFormEdit::PerformFileOpen(const QString& FileName) {
    // If the load throws, the file name, the modified state and the focus are left as they were.
    Editor->Lines.LoadFromFile(FileName);
    SetFileName(FileName);
    Editor->setFocus();
    markSaved();
    SelectionChange();
}

void TFormEdit::EditFileFromTree() {
    const QString project = FormDiziv ? FormDiziv->ProjectDir : QString();
    const QString node = FormDiziv ? FormDiziv->CurrentNodeName : QString();
    // The ".txt" file is tried first, so when both files exist the plain-text one is opened.
    const QString text = workspace::nodeFile(project, node, QStringLiteral(".txt"));
    if (!text.isEmpty() && QFileInfo(text).isFile()) {
        PerformFileOpen(text);
        return;
    }
    const QString rich = workspace::nodeFile(project, node, QStringLiteral(".rtf"));
    if (!rich.isEmpty() && QFileInfo(rich).isFile()) {
        PerformFileOpen(rich);
        return;
    }
    // No file yet: an empty text, saved as ".rtf" (a name that can have no file asks for one,
    // in the project folder).
    Editor->Lines.Clear();
    // The name is set directly, without SetFileName, so the window title stays as it is.
    EditFileName_ = rich.isEmpty() ? kUntitled : rich;
    // With no name to use, the save dialog opens in the project folder.
    if (rich.isEmpty() && !project.isEmpty()) OpenDialogFolder_ = project;
    markSaved();
    SelectionChange();
}

bool TFormEdit::mayWrite(const QString& FileName) const {
    // Writing is refused only when the project is held elsewhere and the file lies in its folder;
    // any other case, or no FormDiziv at all, is allowed.
    if (!FormDiziv || !FormDiziv->projectHeldElsewhere() || !liesInFolder(FileName, FormDiziv->ProjectDir)) return true;
    dialogs().showMessage(QStringLiteral("The project \"%1\" is open in another Ledgrove program and is only read here: \"%2\" is not "
                                         "written. Save As can keep the text outside the project folder.")
                              .arg(FormDiziv->ProjectDir, FileName));
    return false;
}

// A plain-text note is windows-1251: a character it cannot hold would be written as "?", a
// picture or object would be left out.
bool TFormEdit::mayDropCharacters(const QString& FileName) const {
    if (!Editor->Lines.SavesAsPlainText(FileName)) return true;
    // The loss is counted from the text and the number of embedded objects; no loss means no
    // question is asked.
    const PlainTextLoss loss = plainTextLoss(Editor->Lines.Text(), Editor->embeddedCount());
    return loss.none() || dialogs().confirm(plainTextLossQuestion(FileName, loss), Dialogs::Buttons::OkCancel);
}

bool TFormEdit::saveUnattended() {
    // A text still named "Untitled" has no file to write, so the plan can only offer to keep it as
    // a recovery file.
    const bool hasFile = EditFileName_ != kUntitled;
    UnattendedSave plan = unattendedSave(hasFile, hasFile && mayWrite(EditFileName_),
                                         hasFile && Editor->Lines.SavesAsPlainText(EditFileName_), Editor->Lines.Text(),
                                         Editor->embeddedCount());
    // A plan that neither writes nor keeps a recovery file counts as done, so the close goes
    // ahead.
    bool kept = !plan.writeFile && !plan.keepRecovery;
    if (plan.writeFile) {
        try {
            Editor->Lines.SaveToFile(EditFileName_);
            kept = true;
        } catch (const std::exception& error) {
            tellStandardError(QString::fromUtf8(error.what()));
            // A failed write is reported on standard error and turns the plan over to a recovery
            // file.
            plan.keepRecovery = true;
        }
    }
    // writeRecoveryFile comes first in the expression, so it always runs when asked for, even if
    // the write already succeeded.
    if (plan.keepRecovery) kept = writeRecoveryFile() || kept;
    if (kept) markSaved();
    return kept;
}

bool TFormEdit::writeRecoveryFile() {
    const QString folder = textfiles::recoveryFolder();
    const auto fail = [this](const QString& reason) {
        tellStandardError(QStringLiteral("The whole text of \"%1\" could not be kept: %2").arg(EditFileName_, reason));
        return false;
    };
    // No data folder means nowhere to put the file; the failure is reported and false returned.
    if (folder.isEmpty()) return fail(QStringLiteral("the user has no data folder"));
    // The folder's creation is not checked here; if it fails, the save below throws and is
    // reported.
    textfiles::createFolder(folder);
    // The name is made from the folder, the note's file name and the current time.
    const QString path = textfiles::recoveryFileName(folder, EditFileName_, QDateTime::currentDateTime());
    try {
        Editor->Lines.SaveToFile(path);
    } catch (const std::exception& error) {
        return fail(QString::fromUtf8(error.what()));
    }
    // Success is reported on standard error as well, with the path, so the kept text can be found.
    tellStandardError(QStringLiteral("The whole text of \"%1\" is kept in \"%2\"").arg(EditFileName_, path));
    return true;
}

bool TFormEdit::FileSave() {
    if (isUnattended()) return saveUnattended();
    // An emptied note is saved empty; an empty text without a name has nothing to keep.
    if (EditFileName_ == kUntitled) return Editor->Lines.Count() == 0 || FileSaveAs();
    // mayWrite comes first, so the question about lost characters is never asked for a file that
    // will not be written.
    if (!mayWrite(EditFileName_) || !mayDropCharacters(EditFileName_)) return false;
    // If SaveToFile throws, markSaved is skipped and the text stays modified; from closeEvent the
    // error is shown and the window stays open.
    Editor->Lines.SaveToFile(EditFileName_);
    markSaved();
    return true;
}

bool TFormEdit::FileSaveAs() {
    const QString name = dialogs().saveFileName(OpenDialogFolder_, kTextFilter);
    if (name.isEmpty() || !mayWrite(name)) return false;
    // Both No and Cancel to the overwrite question abandon the save.
    if (QFileInfo::exists(name) && dialogs().askYesNoCancel(QStringLiteral("OK to overwrite %1").arg(name)) != Dialogs::Answer::Yes)
        return false;
    if (!mayDropCharacters(name)) return false;
    Editor->Lines.SaveToFile(name);
    // The name changes only after the write succeeded, so a failure keeps the old name.
    SetFileName(name);
    markSaved();
    return true;
}

void TFormEdit::CheckFileSave() {
    // An unmodified text needs no question, and every caller goes on.
    if (!Editor->Modified()) return;
    // Nobody is there to answer: the text is kept with no question.
    if (isUnattended()) {
        // SilentAbort stops the caller (a new file, an open, a drop or a close) with no message
        // shown.
        if (!saveUnattended()) throw SilentAbort();
        return;
    }
    switch (dialogs().askYesNoCancel(QStringLiteral("Save changes to %1?").arg(EditFileName_))) {
    case Dialogs::Answer::Yes:
        // A refused or failed save also stops the caller, so the text is not replaced.
        if (!FileSave()) throw SilentAbort();
        break;
    case Dialogs::Answer::No:
        // The text is given up: nothing saves it later.
        markSaved();
        break;
    // Cancel stops the caller, leaving the text and its modified state as they were.
    case Dialogs::Answer::Cancel: throw SilentAbort();
    }
}

void TFormEdit::FileNew() {
    // If CheckFileSave throws, the text and its name are left as they were.
    CheckFileSave();
    SetFileName(kUntitled);
    Editor->Lines.Clear();
    markSaved();
}

void TFormEdit::FileOpen() {
    CheckFileSave();
    const QString name = dialogs().openFileName(OpenDialogFolder_, kTextFilter);
    // A cancelled dialog leaves the current text, which by now is saved or given up.
    if (!name.isEmpty()) PerformFileOpen(name);
}

void TFormEdit::FilePrint() {
    QPrinter printer;
    if (!dialogs().choosePrinter(printer)) return;
    // A printer may print into a file.
    if (!printer.outputFileName().isEmpty() && !mayWrite(printer.outputFileName())) return;
    // The file name is passed along with the printer as the print's name.
    Editor->PrintDocument(EditFileName_, printer);
}

void TFormEdit::FileExit() { close(); }

void TFormEdit::WMDropFiles(const QStringList& FileNames) {
    // Only the first dropped file is opened, and an empty name opens nothing.
    if (FileNames.isEmpty() || FileNames.first().isEmpty()) return;
    CheckFileSave();
    PerformFileOpen(FileNames.first());
}

// --- edit commands

// An undone format leaves the caret where it stood: no selection change updates the bar.
void TFormEdit::EditUndo() {
    Editor->undo();
    // Re-reads the attributes at the caret, so the bar and the ruler show the undone format.
    SelectionChange();
}

void TFormEdit::EditCut() { Editor->cut(); }

void TFormEdit::EditCopy() { Editor->copy(); }

void TFormEdit::EditPaste() { Editor->paste(); }

// Cut and Copy need a selection; Undo and Paste follow the editor's own state. This runs after
// each change, each selection change and each clipboard change.
void TFormEdit::ActionList2Update() {
    const bool selected = Editor->SelLength() > 0;
    EditCutCmd->setEnabled(selected);
    EditCopyCmd->setEnabled(selected);
    EditUndoCmd->setEnabled(Editor->canUndo());
    EditPasteCmd->setEnabled(Editor->canPaste(0));
}

// With a selection the change covers the selection; with none it covers the word attributes at the
// caret, as when "abc" is selected and only those three letters are changed.
TLgTextAttributes& TFormEdit::CurrText() { return Editor->SelLength() > 0 ? Editor->SelAttributes : Editor->WordAttributes; }

void TFormEdit::SelectFont() {
    // SelectionChange runs again after the dialog, so the bar shows the font that was chosen.
    Font1Click();
    SelectionChange();
}

// Setting attributes moves no caret, so the format bar and the ruler are brought up to date here.
void TFormEdit::Font1Click() {
    // The dialog starts from the selection's attributes, even when CurrText is the word
    // attributes.
    QFont font = fontOfAttributes(Editor->SelAttributes);
    const QColor shown = colorOfText(Editor->SelAttributes.Color());
    QColor color = shown;
    if (dialogs().chooseFont(font, color)) {
        // A colour is written only when it differs from the one shown: picking black again over
        // black passes no colour, so a selection of mixed colours keeps each of its own.
        applyFont(CurrText(), font, color != shown ? std::optional<QColor>(color) : std::nullopt);
        SelectionChange();
    }
    // Focus returns to the editor only when it can take it.
    if (Editor->isEnabled() && Editor->isVisible()) Editor->setFocus();
}

void TFormEdit::Paragraph1Click() {
    // The bar and the ruler are refreshed only when the user pressed OK.
    if (ExecuteParaFormatDialog(Editor->Paragraph)) SelectionChange();
    if (Editor->isEnabled() && Editor->isVisible()) Editor->setFocus();
}

void TFormEdit::Picture1Click() {
    const QString name = dialogs().openFileName(OpenDialogFolder_, kPictureFilter);
    if (name.isEmpty()) return;
    // The picture's own class puts it on the clipboard: a GIF gives its first frame as an
    // image beside the whole GIF, which the control pastes as the frame.
    TPicture picture;
    picture.LoadFromFile(name);
    // The picture replaces the clipboard's contents before it is pasted, so whatever was on the
    // clipboard before is lost.
    ClipboardAssign(picture.Graphic());
    Editor->paste();
}

void TFormEdit::Object1Click() { Editor->ShowInsertObjectDialog(); }

void TFormEdit::ToolButton3Click() {
    Editor->Redo();
    // The modified mark and the action states are refreshed before the bar and the ruler.
    RichEditChange();
    SelectionChange();
}

// The find dialog starts with the selected text as its search text.
void TFormEdit::ToolButton4Click() { Editor->ShowFindDialog(Editor->SelText()); }

void TFormEdit::Editor1TextNotFound(const QString& FindText) { dialogs().showWarning(QStringLiteral("Text \"%1\" not found.").arg(FindText)); }

void TFormEdit::Editor1URLClick(const QString& URLText, int Button) {
    // Only a left click opens the URL; any other button does nothing.
    if (Button == mbLeft) launcher().shellOpen(URLText);
}

void TFormEdit::Executeselection1Click() {
    // The selected text is classified as nothing usable, a thing to open, or a command line to
    // start.
    const SelectionCommand command = selectionCommand(Editor->SelText());
    switch (command.kind) {
    case SelectionCommand::Kind::Nothing: dialogs().showMessage(QStringLiteral("Please select programm path or URL")); break;
    case SelectionCommand::Kind::Open: launcher().shellOpen(command.text); break;
    case SelectionCommand::Kind::Start: launcher().startCommandLine(command.text); break;
    }
}

void TFormEdit::toggleAttribute(QAction* Item, bool (TLgTextAttributes::*Get)() const, void (TLgTextAttributes::*Set)(bool)) {
    // No write is made while SelectionChange is filling the controls.
    if (UpdatingControls_) return;
    TLgTextAttributes& text = CurrText();
    (text.*Set)(!(text.*Get)());
    // The check mark is read back from the attributes, so it shows what was actually stored.
    Item->setChecked((text.*Get)());
}

void TFormEdit::ProtectedItemClick() { toggleAttribute(ProtectedItem, &TLgTextAttributes::Protected, &TLgTextAttributes::setProtected); }

void TFormEdit::DisabledItemClick() { toggleAttribute(DisabledItem, &TLgTextAttributes::Disabled, &TLgTextAttributes::setDisabled); }

void TFormEdit::HiddenItemClick() { toggleAttribute(HiddenItem, &TLgTextAttributes::Hidden, &TLgTextAttributes::setHidden); }

void TFormEdit::RichEditChange() {
    panels_[1]->setText(Editor->Modified() ? kModified : QString());
    ActionList2Update();
}

void TFormEdit::ShowHint(const QString& Hint) {
    // An empty hint clears the message instead of showing an empty one.
    if (Hint.isEmpty())
        StatusBar->clearMessage();
    else
        StatusBar->showMessage(Hint);
}

void TFormEdit::UpdateCursorPos() {
    const int start = Editor->SelStart();
    const int line = Editor->LineFromChar(start);
    panels_[0]->setText(caretPositionText(line + 1, start - Editor->LineIndex(line) + 1));
}

void TFormEdit::SetEditRect() {
    const QRect client = Editor->contentsRect();
    // Keeps 6 pixels clear at the left and right: contents 400 by 300 give a rect from x 6 to x
    // 394, over the whole height.
    Editor->setEditRect(QRect(QPoint(6, 0), QPoint(client.width() - 6, client.height())));
}

// --- format bar

void TFormEdit::GetFontNames() {
    QStringList names = QFontDatabase::families();
    names.sort(Qt::CaseInsensitive);
    // Raised while the list is cleared and refilled, so the box's text changes never reach
    // FontNameChange.
    const QScopedValueRollback updating(UpdatingControls_, true);
    FontName->clear();
    FontName->addItems(names);
}

void TFormEdit::SelectionChange() {
    // Raised for the whole body and put back on return, so every setText and setChecked below
    // leaves the text alone.
    const QScopedValueRollback updating(UpdatingControls_, true);
    const TLgParaAttributes& paragraph = Editor->Paragraph;
    const int first = paragraph.FirstIndent();
    FirstInd->move(ruler::firstIndentMark(first), FirstInd->y());
    LeftInd->move(ruler::leftIndentMark(paragraph.LeftIndent(), first), LeftInd->y());
    // The right mark is placed from the ruler's contents width, so it keeps its distance from the
    // right edge.
    RightInd->move(ruler::rightIndentMark(paragraph.RightIndent(), Ruler->contentsRect().width()), RightInd->y());
    const TFontStyles style = Editor->SelAttributes.Style();
    BoldButton->setChecked(style & fsBold);
    ItalicButton->setChecked(style & fsItalic);
    UnderlineButton->setChecked(style & fsUnderline);
    // Checked only for bullet numbering; any other numbering leaves it unchecked.
    BulletsBtn->setChecked(paragraph.Numbering() == richedit::PFN_BULLET);
    FontSize->setText(QString::number(Editor->SelAttributes.Size()));
    const QString name = Editor->SelAttributes.Name();
    // The match ignores case, and a face missing from the list is shown as typed text.
    const int entry = FontName->findText(name, Qt::MatchFixedString);
    if (entry >= 0)
        FontName->setCurrentIndex(entry);
    else
        FontName->setEditText(name);
    // 0 is left, 1 right and 2 centre; any other value leaves the previous button checked.
    switch (paragraph.Alignment()) {
    case 0: LeftAlign->setChecked(true); break;
    case 1: RightAlign->setChecked(true); break;
    case 2: CenterAlign->setChecked(true); break;
    default: break;
    }
    UpdateCursorPos();
    ActionList2Update();
}

void TFormEdit::FontNameChange() {
    if (UpdatingControls_) return;
    // A typed name that matches no entry changes nothing.
    const int entry = FontName->findText(FontName->currentText(), Qt::MatchFixedString);
    // The list's own spelling is applied, so "arial" typed in sets "Arial".
    if (entry >= 0) CurrText().setName(FontName->itemText(entry));
}

void TFormEdit::FontSizeChange() {
    if (UpdatingControls_) return;
    bool ok = false;
    const int size = FontSize->text().toInt(&ok);
    // Text that is not a whole number, such as the empty box left while typing, throws instead of
    // applying a size.
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(FontSize->text()).toStdString());
    CurrText().setSize(size);
}

void TFormEdit::setStyleBit(const QAction* Button, std::uint32_t Effect) {
    if (UpdatingControls_) return;
    // Only this one style is written: over a selection of mixed styles the others stay as each
    // part has them, where writing the whole style read from the first part would spread it.
    richedit::CharFormat change;
    change.mask = Effect;
    // A checked Bold gives a mask and effects of CFE_BOLD, and an unchecked one gives the mask
    // with no effect, which clears bold alone.
    change.effects = Button->isChecked() ? Effect : 0;
    CurrText().SetAttributes(change);
}

void TFormEdit::BoldButtonClick() { setStyleBit(BoldButton, richedit::CFE_BOLD); }

void TFormEdit::ItalicButtonClick() { setStyleBit(ItalicButton, richedit::CFE_ITALIC); }

void TFormEdit::UnderlineButtonClick() { setStyleBit(UnderlineButton, richedit::CFE_UNDERLINE); }

void TFormEdit::AlignButtonClick(int Tag) {
    if (UpdatingControls_) return;
    // The tag is the alignment as the paragraph holds it: 0 left, 1 right, 2 centre.
    Editor->Paragraph.setAlignment(Tag);
}

void TFormEdit::BulletsBtnClick() {
    if (UpdatingControls_) return;
    // Unchecking writes 0, which removes the numbering.
    Editor->Paragraph.setNumbering(BulletsBtn->isChecked() ? richedit::PFN_BULLET : 0);
}

// --- ruler

void TFormEdit::SetupRuler() {
    QString caption;
    // 100 pairs, each of a tab followed by a bar, so the bars land on successive tab stops.
    for (int i = 0; i < 100; ++i) caption += QStringLiteral("\t|");
    static_cast<RulerPanel*>(Ruler)->caption = caption;
    Ruler->update();
}

void TFormEdit::RulerResize() {
    // The line stays inset by its own x, 5 pixels, on both sides.
    RulerLine->resize(Ruler->contentsRect().width() - 2 * RulerLine->x(), RulerLine->height());
    Bevel1->resize(Ruler->width(), Bevel1->height());
    // The right mark keeps its distance from the ruler's right edge; the text's own resize may
    // come before or after this one.
    if (Editor) SelectionChange();
}

void TFormEdit::RulerItemMouseDown(QLabel* Mark, int X) {
    // Half the mark's width, so the drag keeps the mark's centre under the pointer: a mark 13
    // pixels wide gives 6.
    DragOffset_ = Mark->width() / 2;
    // The press in ruler coordinates: a mark at x 100 pressed at X 3 gives 103, and the mark jumps
    // to 97 so that it is centred.
    pressedAt_ = Mark->x() + X;
    Mark->move(Mark->x() + X - DragOffset_, Mark->y());
    Dragging_ = true;
}

void TFormEdit::RulerItemMouseMove(QLabel* Mark, int X) {
    // The mark's x plus X is the pointer in ruler coordinates; subtracting the offset keeps the
    // centre under it until the release.
    if (Dragging_) Mark->move(Mark->x() + X - DragOffset_, Mark->y());
}

// Compares the release with the press in ruler coordinates: after the jump to 97, a release at X 6
// gives 103, so a plain click counts as no move.
bool TFormEdit::markMoved(QLabel* Mark, int X) const { return Mark->x() + X != pressedAt_; }

void TFormEdit::FirstIndMouseUp(int X) {
    Dragging_ = false;
    if (markMoved(FirstInd, X)) {
        TLgParaAttributes& paragraph = Editor->Paragraph;
        // The left indent as an absolute position: first 10 and left 20 give 30, so a new first
        // indent of 25 leaves a left indent of 5.
        const int left = paragraph.FirstIndent() + paragraph.LeftIndent();
        paragraph.setFirstIndent(ruler::firstIndentAt(FirstInd->x(), DragOffset_));
        // The left indent counts from the first line's. Its mark has not moved, and like a mark
        // clicked where it stands it keeps its indent: read back from its pixels, it would creep.
        paragraph.setLeftIndent(left - paragraph.FirstIndent());
    }
    // Runs even after a plain click, snapping the mark back to where the indents actually put it.
    SelectionChange();
}

void TFormEdit::LeftIndMouseUp(int X) {
    Dragging_ = false;
    // The left indent is read from the mark's pixels relative to the first-line indent, which it
    // counts from.
    if (markMoved(LeftInd, X)) Editor->Paragraph.setLeftIndent(ruler::leftIndentAt(LeftInd->x(), DragOffset_, Editor->Paragraph.FirstIndent()));
    SelectionChange();
}

void TFormEdit::RightIndMouseUp(int X) {
    Dragging_ = false;
    if (markMoved(RightInd, X))
        Editor->Paragraph.setRightIndent(ruler::rightIndentAt(RightInd->x(), DragOffset_, Ruler->contentsRect().width()));
    SelectionChange();
}
