// The main window's widgets: the layer tabs, the tree, the web and editor panels, the rename
// panel and the timers, then the tool bar and the menus, each command named after its handler.

#include "platform/NamedAction.h"
#include "windows/main/UnitDiziv.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

// Builds the central widget from top to bottom: the tab strip, then a splitter with the tree on
// the left and a column with the web and editor panels on the right. The name boxes and the rename
// panel are children of the central widget but are not in its layout, so they float over it. Event
// filters send the keys and mouse of the tree, its viewport, both name boxes and the rename box
// through this window's eventFilter.
void TFormDiziv::buildLayout() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TN = new TabStrip(central);
    TN->setObjectName(QStringLiteral("TN"));
    // The tab strip starts hidden. ActionsContextMenu makes its right-click menu list the actions
    // that buildMenus adds to it later.
    TN->hide();
    TN->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(TN, &TabStrip::currentChanged, this, &TFormDiziv::TNChange);
    layout->addWidget(TN);

    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Tree1 = new TreeControl(Splitter1);
    Tree1->setObjectName(QStringLiteral("Tree1"));
    QFont treeFont = Tree1->font();
    // A 17-pixel font is set on the tree, so node text has the same size whatever the system font
    // is.
    treeFont.setPixelSize(17);
    Tree1->setFont(treeFont);
    Tree1->setContextMenuPolicy(Qt::ActionsContextMenu);
    Tree1->installEventFilter(this);
    // Mouse events on the items arrive at the viewport, not at the tree widget, so the viewport
    // needs its own filter.
    Tree1->viewport()->installEventFilter(this);
    connect(Tree1, &QTreeWidget::itemClicked, this, &TFormDiziv::Tree1Click);
    connect(Tree1, &TreeControl::nodeDropped, this, &TFormDiziv::Tree1DragDrop);
    connect(Tree1, &TreeControl::dragFinished, this, &TFormDiziv::selectShownNode);

    auto* right = new QWidget(Splitter1);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    PanelWeb = new QWidget(right);
    PanelWeb->setObjectName(QStringLiteral("PanelWeb"));
    // Must run after PanelWeb exists, because it lays out into it. It also creates WB1, which
    // buildMenus later needs for the page menu, so buildLayout must run before buildMenus.
    buildWebPanel();
    PanelEditor = new QWidget(right);
    PanelEditor->setObjectName(QStringLiteral("PanelEditor"));
    rightLayout->addWidget(PanelWeb);
    rightLayout->addWidget(PanelEditor);
    // Only the right column (index 1) gets a stretch factor, so resizing the window goes to the
    // panels and the tree keeps its width.
    Splitter1->setStretchFactor(1, 1);
    // Stretch 1 gives the splitter all the height left below the tab strip.
    layout->addWidget(Splitter1, 1);
    setCentralWidget(central);

    // The layer name boxes stand over the top of the window when in use.
    Edit1 = new QLineEdit(central);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->hide();
    Edit1->installEventFilter(this);
    Edit2 = new QLineEdit(central);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->hide();
    Edit2->installEventFilter(this);

    // The rename panel.
    Panel1 = new QFrame(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setAutoFillBackground(true);
    auto* panelLayout = new QVBoxLayout(Panel1);
    auto* label = new QLabel(QStringLiteral("Node name"), Panel1);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    wrd = new QLineEdit(Panel1);
    wrd->setObjectName(QStringLiteral("wrd"));
    wrd->installEventFilter(this);
    connect(wrd, &QLineEdit::returnPressed, this, &TFormDiziv::RenameFile);
    Button2 = new QPushButton(QStringLiteral("Ins from Catalog"), Panel1);
    connect(Button2, &QPushButton::clicked, this, &TFormDiziv::Button2Click);
    Button1 = new QPushButton(QStringLiteral("OK"), Panel1);
    connect(Button1, &QPushButton::clicked, this, &TFormDiziv::RenameFile);
    // One button a row, so that both captions show whole in a panel as narrow as the tree.
    panelLayout->addWidget(label);
    panelLayout->addWidget(wrd);
    panelLayout->addWidget(Button2);
    panelLayout->addWidget(Button1);
    Panel1->hide();

    statusBar()->hide();

    Timer1 = new QTimer(this);
    // Single-shot: each start gives one timeout one second later.
    Timer1->setInterval(1000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TFormDiziv::Timer1Timer);
    TimerTree = new QTimer(this);
    // Once started, it repeats every 60000 ms, which is once a minute. Nothing here starts it.
    TimerTree->setInterval(60000);
    connect(TimerTree, &QTimer::timeout, this, &TFormDiziv::TimerTreeTimer);
}

// Fills the tool bar, the menu bar and three pop-up menus through namedAction, passing the window,
// the container, an object name, a caption and a handler. It must follow buildLayout, because it
// adds actions to TN and Tree1 and hands a menu to WB1.
void TFormDiziv::buildMenus() {
    using F = TFormDiziv;
    StandardToolBar = new QToolBar(QStringLiteral("StandardToolBar"), this);
    StandardToolBar->setObjectName(QStringLiteral("StandardToolBar"));
    StandardToolBar->setMovable(false);
    addToolBar(StandardToolBar);
    // Sets a tool tip only when a hint is given. An empty hint leaves the tool tip as namedAction
    // set it.
    const auto tool = [this](const QString& name, const QString& caption, void (F::*handler)(), const QString& hint = {}) {
        QAction* action = namedAction(this, StandardToolBar, name, caption, handler);
        if (!hint.isEmpty()) action->setToolTip(hint);
        return action;
    };
    tool("Dir_prog", "Open dir", &F::Dir_prog);
    StandardToolBar->addSeparator();
    tool("ADD_Node", "Add node", &F::ADD_Node);
    tool("Dell_node", "Dell node", &F::Dell_node, "delete node");
    tool("Edit_node", "Edit node", &F::Edit_node, "Edit the name node");
    tool("Find_node", "Find the node", &F::Find_node, "find");
    tool("Filrtreebykategory1Click", "Filter", &F::Filrtreebykategory1Click);
    tool("Tree1Click", "Edit text", &F::Tree1Click, "Edit description");
    // Kept in a member so that other code can reach it. It starts hidden.
    ToolUndo = tool("undo", "Undo", &F::undo);
    ToolUndo->setVisible(false);
    StandardToolBar->addSeparator();
    tool("Tree_prog", "Draw the tree", &F::Tree_prog, "Make tree");
    tool("Restruct1Click", "Restruct", &F::Restruct1Click);
    StandardToolBar->addSeparator();
    // These three tool buttons are kept in members. The last one starts disabled.
    n_i31 = tool("Searchwordsform2Click", "Search form", &F::Searchwordsform2Click);
    n_i2 = tool("Downloadmanager1Click", "Download manager", &F::Downloadmanager1Click, "Web download manager");
    n_i1 = tool("DownloadAllurls1Click", "Load all links", &F::DownloadAllurls1Click, "Load all links");
    n_i1->setEnabled(false);
    StandardToolBar->addSeparator();
    tool("Help_prog", "Help", &F::Help_prog);
    tool("Exit_prog", "Exit", &F::Exit_prog, "Quit");

    // Always sets visibility, so passing false creates the item hidden while its handler is still
    // connected.
    const auto item = [this](QMenu* menu, const QString& name, const QString& caption, void (F::*handler)(), bool visible = true) {
        QAction* action = namedAction(this, menu, name, caption, handler);
        action->setVisible(visible);
        return action;
    };
    N6 = menuBar()->addMenu(QStringLiteral("Operations whith tree"));
    N6->setObjectName(QStringLiteral("N6"));
    item(N6, "Dir_prog", "Coose project catalog form", &F::Dir_prog);
    item(N6, "SearchWordsform1Click", "Internet search engine form", &F::SearchWordsform1Click);
    item(N6, "ShowStopList", "Show the StopList file", &F::ShowStopList);
    item(N6, "Tree_prog", "reDraw the tree", &F::Tree_prog);
    item(N6, "zip", "Make the archive", &F::zip);
    item(N6, "unZip", "Extract from the archive", &F::unZip);
    item(N6, "ShowTheHistory", "Show the history", &F::ShowTheHistory, false);
    item(N6, "HTMLmaker", "Make the HTML report ", &F::HTMLmaker);
    N_FormOnTop = item(N6, "N_FormOnTopClick", "Always on top", &F::N_FormOnTopClick);
    // Made checkable after creation, so each trigger flips the check mark shown in the menu. The
    // same applies to the external-editor item below.
    N_FormOnTop->setCheckable(true);
    N_exEditor = item(N6, "N_exEditorClick", "Use only external Editor", &F::N_exEditorClick);
    N_exEditor->setCheckable(true);
    item(N6, "Restruct1Click", "Restruct files", &F::Restruct1Click);
    item(N6, "Filrtreebykategory1Click", "Filer by kategory", &F::Filrtreebykategory1Click);

    // A hidden action placed directly on the menu bar rather than in one of its menus.
    namedAction(this, menuBar(), "LoadTreeKategory", "Обнов кат", &F::LoadTreeKategory)->setVisible(false);

    n_i4 = menuBar()->addMenu(QStringLiteral("Operation whith Internet"));
    n_i4->setObjectName(QStringLiteral("n_i4"));
    // The whole menu is hidden through its menuAction. Its items keep their own visibility flags.
    n_i4->menuAction()->setVisible(false);
    item(n_i4, "Searchwordsform2Click", "Search words form", &F::Searchwordsform2Click);
    item(n_i4, "Downloadmanager1Click", "Download Manager", &F::Downloadmanager1Click);
    item(n_i4, "Addlinks1Click", "Add links", &F::Addlinks1Click);
    item(n_i4, "DownloadAllurls1Click", "Download Urls", &F::DownloadAllurls1Click, false);
    item(n_i4, "FronPage1Click", "FronPage", nullptr, false);
    item(n_i4, "DownloadselectedURL1Click", "Download selected URL", &F::DownloadselectedURL1Click);

    N9 = menuBar()->addMenu(QStringLiteral("?"));
    N9->setObjectName(QStringLiteral("N9"));
    item(N9, "Help_prog", "Help", &F::Help_prog);
    item(N9, "N32Click", "Author", &F::N32Click);
    item(N9, "Exit_prog", "Exit", &F::Exit_prog);
    item(N9, "Calculator1Click", "Calculator", &F::Calculator1Click);

    PopTree1 = new QMenu(this);
    PopTree1->setObjectName(QStringLiteral("PopTree1"));
    item(PopTree1, "ADD_Node", "Add node", &F::ADD_Node);
    item(PopTree1, "Edit_node", "Rename node", &F::Edit_node);
    item(PopTree1, "Move_UP", "Move node Up", &F::Move_UP);
    item(PopTree1, "DelTopLevel", "Cut first level", &F::DelTopLevel, false);
    item(PopTree1, "Dell_node", "Delete node", &F::Dell_node);
    item(PopTree1, "ICO", "Assign tne icon", &F::ICO);
    PopTree1->addSeparator();
    item(PopTree1, "Find_node", "Find the node", &F::Find_node);
    item(PopTree1, "OpenExEditor", "Open external", &F::OpenExEditor);
    item(PopTree1, "undo", "Undo", &F::undo, false);
    item(PopTree1, "OpenFile", "Add node from file structure", &F::OpenFile, false);
    // Copies the list as it stands now into the tree's context menu, hidden items included. Any
    // action added to PopTree1 after this line would not appear on the tree.
    Tree1->addActions(PopTree1->actions());

    PopTN = new QMenu(this);
    PopTN->setObjectName(QStringLiteral("PopTN"));
    item(PopTN, "ADD_Page", "Add the layer", &F::ADD_Page);
    item(PopTN, "Dell_Page", "Delete the layer", &F::Dell_Page);
    item(PopTN, "N20Click", "Rename the layer", &F::N20Click);
    item(PopTN, "ShiftLeft", "Move to left", &F::ShiftLeft);
    item(PopTN, "ShiftRight", "Shift to right", &F::ShiftRight);
    item(PopTN, "OpenExEditor", "Edit", &F::OpenExEditor);
    item(PopTN, "N23Click", "Delete all layers", &F::N23Click);
    // In the same way, the tab strip's right-click menu gets a copy of PopTN's actions as they are
    // at this point.
    TN->addActions(PopTN->actions());

    // The web panel's menu, popped up by a right click on the page in place of the browser's own.
    Popup_internet = new QMenu(this);
    Popup_internet->setObjectName(QStringLiteral("Popup_internet"));
    item(Popup_internet, "ButtonHTMLKategoryClick", "Show kategory form", &F::ButtonHTMLKategoryClick);
    item(Popup_internet, "ButtonTXT", "Show search form", &F::ButtonTXT);
    item(Popup_internet, "ButtonTXT", "Show as text file", &F::ButtonTXT);
    item(Popup_internet, "Showdownloadmanager1Click", "Show download manager", &F::Showdownloadmanager1Click);
    item(Popup_internet, "ButtonStopListClick", "Show stop list", &F::ButtonStopListClick);
    item(Popup_internet, "OpenExployer1Click", "Open Exployer", &F::OpenExployer1Click);
    Popup_internet->addSeparator();
    item(Popup_internet, "DownloadselectedURL1Click", "Download selected URL", &F::DownloadselectedURL1Click);
    item(Popup_internet, "ButtonReReadFileClick", "Re read page", &F::ButtonReReadFileClick);
    item(Popup_internet, "DownloadAllurls1Click", "Download all URLs", &F::DownloadAllurls1Click);
    Popup_internet->addSeparator();
    item(Popup_internet, "ButtonDelSelection1Click", "Delete text befor selection", &F::ButtonDelSelection1Click);
    // Kept in a member and hidden at start, so other code can show it.
    ButtonReturn1 = item(Popup_internet, "ButtonReturn1Click", "Undo deleting", &F::ButtonReturn1Click, false);
    item(Popup_internet, "DeleteStyleHTMLClick", "Delete style and scripts", &F::DeleteStyleHTMLClick);
    WB1->setPopupMenu(Popup_internet);
}

// Puts the browser's view, not the browser object itself, into PanelWeb's layout. It adds a hidden
// button wired to the same handler as the "Delete style and scripts" item of the page menu.
void TFormDiziv::buildWebPanel() {
    auto* layout = new QVBoxLayout(PanelWeb);
    layout->setContentsMargins(0, 0, 0, 0);
    WB1 = createBrowser(PanelWeb);
    WB1->view()->setObjectName(QStringLiteral("WB1"));
    layout->addWidget(WB1->view());
    DeleteStyleHTML = new QPushButton(QStringLiteral("DeleteStyleHTML"), PanelWeb);
    DeleteStyleHTML->setObjectName(QStringLiteral("DeleteStyleHTML"));
    // Hidden, so the button never takes a click from the user. Its handler stays connected.
    DeleteStyleHTML->hide();
    connect(DeleteStyleHTML, &QPushButton::clicked, this, &TFormDiziv::DeleteStyleHTMLClick);
    // Shown when a page node is clicked.
    PanelWeb->hide();
}
