// The program's windows, made as the program makes them, on a Cyrillic project: each row a
// user's way through them that once lost or bent what the files held. The files of the whole
// program folder are compared before and after.

#include "Workspace.h"

#include "platform/WindowRegistry.h"
#include "textfiles/Cp1251.h"
#include "windows/main/ProgramWindows.h"
#include "windows/main/UnitMove.h"
#include "windows/main/UnitSearch.h"
#include "windows/web/WebWindows.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Files = QMap<QString, QByteArray>;

// Tree and list files are compared in windows-1251, the encoding the program stores them in.
QByteArray cp1251(const QString& text) { return textfiles::encodeCp1251(text); }

// Every window of the program on project "P/" of a program folder; "Q/" is another project.
struct Session {
    // Files whose paths begin with "P/" go into the project; all others are written relative to
    // the program folder, so "Q/…" is a second project folder.
    Workspace ws;
    RecordingLauncher launcher;
    WindowRegistry windows;

    explicit Session(const Files& files) {
        Files project;
        for (auto it = files.begin(); it != files.end(); ++it) {
            if (it.key().startsWith("P/"))
                project.insert(it.key().mid(2), it.value());
            else
                ws.program.write(it.key(), it.value());
        }
        ws.project(project);
        // The faults reach the windows through globals such as FormDiziv, FormMove and
        // FormHTMLKategory once they are made here.
        createProgramWindows(windows, {ws.program.path(), {}});
    }

    // Returns the first node in preorder whose text matches; on a miss it records a failure and
    // returns nullptr.
    static QTreeWidgetItem* find(const TreeControl* tree, const QString& text) {
        for (QTreeWidgetItem* node : tree->preorder()) {
            if (node->text(0) == text) return node;
        }
        ADD_FAILURE() << "no node " << text.toStdString();
        return nullptr;
    }
    // Selects a node of the main tree and clicks it.
    void click(const QString& text) {
        // The node is made current first, because Tree1Click works on the current node.
        FormDiziv->Tree1->setCurrentItem(find(FormDiziv->Tree1, text));
        FormDiziv->Tree1Click();
    }
    void chooseTarget(const QString& folder) {
        // An invalid rectangle means the folder is not shown in the reorganizer's folder view.
        const QRect rect = folderRect(FormMove->dl, ws.program.file(folder));
        ASSERT_TRUE(rect.isValid()) << folder.toStdString();
        QTest::mouseClick(FormMove->dl->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Drags of the real control cannot run offscreen: the drop handler gets what the
    // reorganizer's tree gives it for a drop of the main tree's selected node on `target`.
    void drop(const QString& node, const QString& target) {
        FormDiziv->Tree1->setCurrentItem(find(FormDiziv->Tree1, node));
        FormMove->TVDragDrop(FormDiziv->Tree1->currentItem(), find(FormMove->TV, target));
    }
};

// Keys pressed and released one by one, any letters included.
void typeKeys(QWidget* widget, const QString& text) {
    for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// One user path through the windows: the files before it, the actions, and how the program folder
// must differ afterwards.
struct Fault {
    const char* name;
    Files before;
    std::function<void(Session&)> act;
    Files changed;  // the files that differ afterwards; a null array for a file gone
};

// Lets googletest print a fault by its name instead of by its bytes.
void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

// The root "Menue" with two pages under it.
const QByteArray kTwoProjectsTree = cp1251("Menue\r\n\tСтатья\r\n\tЗаметка\r\n");
const QByteArray kTargetTree = cp1251("Корень\r\n\tПапка\r\n");
const QByteArray kPage = "<!-- DownloadURL=\"http://x/\" -->\r\n<html>\r\n</html>\r\n";

const Fault kFaults[] = {
    {"reorganizerWritesTheTargetTreeAsItIsOnDiskWhenShownAgain",
     {{"P/Menue", kTwoProjectsTree}, {"P/Статья.html", kPage}, {"P/Заметка.txt", "note"},
      {"Q/Menue", kTargetTree}, {"Q/Menue_ind", "0\r\n3\r\n"}},
     [](Session& s) {
         // Opens the reorganizer, picks Q as the target and clicks its panel before the target's
         // tree changes on disk.
         FormDiziv->Restruct1Click();
         s.chooseTarget("Q");
         QTest::mouseClick(FormMove->Panel1, Qt::LeftButton);
         // Meanwhile a node is added in the target project.
         s.ws.program.write("Q/Menue", cp1251("Корень\r\n\tПапка\r\n\t\tНовый\r\n"));
         s.ws.program.write("Q/Menue_ind", "0\r\n3\r\n5\r\n");
         // Shown again, the reorganizer must take Q's tree as it now is, so "Новый" stays, with
         // the dropped page placed before it under "Папка" with icon 0.
         FormDiziv->Restruct1Click();
         s.drop("Статья", "Папка");
     },
     {{"P/Статья.html", {}}, {"Q/Статья.html", kPage},
      {"P/Menue", cp1251("Menue\r\n\tЗаметка\r\n")}, {"P/Menue_ind", "0\r\n0\r\n"},
      {"Q/Menue", cp1251("Корень\r\n\tПапка\r\n\t\tСтатья\r\n\t\tНовый\r\n")}, {"Q/Menue_ind", "0\r\n3\r\n0\r\n5\r\n"}}},

    {"reorganizerReadsTheTargetTreeAgainJustBeforeADropWrites",
     {{"P/Menue", kTwoProjectsTree}, {"P/Статья.html", kPage}, {"P/Заметка.txt", "note"},
      {"Q/Menue", kTargetTree}, {"Q/Menue_ind", "0\r\n3\r\n"}},
     [](Session& s) {
         // Here the target changes after it is chosen but before the drop, so the drop must read Q
         // again and keep "Впереди" and its icon 7.
         FormDiziv->Restruct1Click();
         s.chooseTarget("Q");
         s.ws.program.write("Q/Menue", cp1251("Корень\r\n\tВпереди\r\n\tПапка\r\n"));
         s.ws.program.write("Q/Menue_ind", "0\r\n7\r\n3\r\n");
         s.drop("Статья", "Папка");
     },
     {{"P/Статья.html", {}}, {"Q/Статья.html", kPage},
      {"P/Menue", cp1251("Menue\r\n\tЗаметка\r\n")}, {"P/Menue_ind", "0\r\n0\r\n"},
      {"Q/Menue", cp1251("Корень\r\n\tВпереди\r\n\tПапка\r\n\t\tСтатья\r\n")}, {"Q/Menue_ind", "0\r\n7\r\n3\r\n0\r\n"}}},

    {"pageMovedByTheReorganizerTakesItsPendingCategoryEdits",
     {{"P/Menue", kTwoProjectsTree}, {"P/Статья.html", kPage}, {"P/Заметка.txt", "note"}, {"Q/Menue", kTargetTree}},
     [](Session& s) {
         // A keyword edit is made before the move and a description edit after it; both must end
         // up in the moved copy under Q.
         s.click("Статья");
         triggerAction(FormHTMLKategory, "AddUserKeywordsClick");
         FormDiziv->Restruct1Click();
         s.chooseTarget("Q");
         s.drop("Статья", "Корень");
         triggerAction(FormHTMLKategory, "AddUserDescriptionClick");
         s.click("Заметка");
         FormHTMLKategory->close();
     },
     {{"P/Статья.html", {}},
      {"Q/Статья.html", "<!-- DownloadURL=\"http://x/\" -->\r\n<!-- UserKeywords=\" \" -->\r\n<!-- UserDescription=\" \" -->\r\n"
                        "<html>\r\n</html>\r\n"},
      {"P/Menue", cp1251("Menue\r\n\tЗаметка\r\n")}, {"P/Menue_ind", "0\r\n0\r\n"},
      {"Q/Menue", cp1251("Корень\r\n\tСтатья\r\n\tПапка\r\n")}}},

    {"deletedPageWithPendingCategoryEditsIsNotWrittenAgain",
     {{"P/Menue", kTwoProjectsTree}, {"P/Статья.html", kPage}, {"P/Заметка.txt", "note"}},
     [](Session& s) {
         // The page is deleted while a keyword edit waits, so the edit must not make the file
         // again; "menue_undo" keeps the tree from before the delete.
         s.click("Статья");
         triggerAction(FormHTMLKategory, "AddUserKeywordsClick");
         triggerAction(FormDiziv, "Dell_node");
         s.click("Заметка");
         FormHTMLKategory->close();
     },
     {{"P/Статья.html", {}}, {"P/Menue", cp1251("Menue\r\n\tЗаметка\r\n")}, {"P/Menue_ind", "0\r\n0\r\n"},
      {"P/menue_undo", kTwoProjectsTree}}},

    {"searchPhraseWithACharacterWindows1251CannotHoldIsRefused",
     {{"P/Menue", kTwoProjectsTree}, {"P/keywords", cp1251("кот\r\n")}},
     [](Session& s) {
         // "é" has no windows-1251 code, so the phrase is refused, kept in the field and not added
         // to the list.
         Form_keys->show();
         typeText(Form_keys->Edit1, QStringLiteral("café"));
         QTest::keyClick(Form_keys->Edit1, Qt::Key_Return);
         EXPECT_EQ(s.ws.dialogs.messages.value(0),
                   QStringLiteral("The character \"é\" cannot be stored in the search phrase list; please write the phrase without it."));
         EXPECT_EQ(Form_keys->Edit1->text(), QStringLiteral("café")) << "the phrase stays to be mended";
         EXPECT_EQ(listTexts(Form_keys->ListBox1), QStringList{"кот"});
         // A character outside the Basic Multilingual Plane is refused too, and the message quotes
         // it whole.
         Form_keys->Edit1->setText(QString::fromUtf8("smile \xF0\x9F\x98\x80"));
         QTest::keyClick(Form_keys->Edit1, Qt::Key_Return);
         EXPECT_TRUE(s.ws.dialogs.messages.value(1).contains(QString::fromUtf8("\"\xF0\x9F\x98\x80\"")));
         Form_keys->close();
     },
     {}},

    {"stopListKeepsANoBreakSpaceInALineNobodyTouched",
     {{"P/Menue", kTwoProjectsTree}, {"P/StopList", "http://a/\xA0" "b\r\nhttp://\xE1/\r\n"}},
     [](Session&) {
         // The existing lines' bytes, 0xA0 and 0xE1 included, are written back as read; only the
         // typed line is added.
         FormStopList->show();
         QPlainTextEdit* memo = FormStopList->MemoStop;
         memo->moveCursor(QTextCursor::End);
         typeText(memo, "\nhttp://d/");
         FormStopList->close();
     },
     {{"P/StopList", "http://a/\xA0" "b\r\nhttp://\xE1/\r\nhttp://d/\r\n"}}},

    {"emptyTreeFileLineIsNoNodeForTheTreeTheSearchOrTheIcons",
     {{"P/Menue", cp1251("Menue\r\n\r\n\tb\r\n\tЦ\r\n\t\tC\r\n")}, {"P/Menue_ind", "1\r\n2\r\n3\r\n4\r\n5\r\n"}},
     [](Session&) {
         // The empty line of "Menue" is no node, so it is dropped together with the icon line
         // beside it: icons 1,2,3,4,5 become 1,3,4,5, and "b" gets icon 3.
         FormDiziv->Find_node();
         typeKeys(FormSearch->Edit1, QStringLiteral("b"));
         ASSERT_EQ(listTexts(FormSearch->ListFind), QStringList{"b <1>"});
         QListWidget* list = FormSearch->ListFind;
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
         const QTreeWidgetItem* selected = FormDiziv->Tree1->currentItem();
         ASSERT_TRUE(selected);
         EXPECT_EQ(selected->text(0), QStringLiteral("b"));
         EXPECT_EQ(TreeControl::imageIndex(selected), 3);
         EXPECT_EQ(TreeControl::selectedIndex(selected), 23);
         // FormDestroy writes the tree and icon files, and the faults' expectations are checked
         // against those files.
         FormDiziv->FormDestroy();
     },
     {{"P/Menue", cp1251("Menue\r\n\tb\r\n\tЦ\r\n\t\tC\r\n")}, {"P/Menue_ind", "1\r\n3\r\n4\r\n5\r\n"}}},

    {"iconNumberOutOfTheImageListReadsAsNone",
     {{"P/Menue", kTwoProjectsTree}, {"P/Menue_ind", "2147483647\r\n-5\r\n19\r\n"}},
     [](Session&) {
         // 2147483647 and -5 lie outside the image list, so they read and write back as 0, while
         // 19 is kept.
         EXPECT_EQ(TreeControl::selectedIndex(FormDiziv->Tree1->nodeByAbsoluteIndex(2)), 39);
         FormDiziv->FormDestroy();
     },
     {{"P/Menue_ind", "0\r\n0\r\n19\r\n"}}},

    {"categoryLinesAreTwinsByTheirFirst30Characters",
     {{"P/Menue", kTwoProjectsTree},
      {"P/Статья.html", cp1251("<!-- TreeKategory=\"Menue/Папка/Один/\"-->\r\n<!-- TreeKategory=\"Menue/Папка/Два/\"-->\r\n<html>\r\n")}},
     [](Session& s) {
         // Both category lines share their first 30 characters, "<!-- TreeKategory=\"Menue/Папка",
         // so writing the page keeps only the first.
         s.click("Статья");
         triggerAction(FormHTMLKategory, "AddUserKeywordsClick");
         s.click("Заметка");
     },
     {{"P/Статья.html", cp1251("<!-- TreeKategory=\"Menue/Папка/Один/\"-->\r\n<!-- UserKeywords=\" \" -->\r\n<html>\r\n")}}},

    {"categoryListLoadedAgainLeavesNoEditTextBehind",
     {{"P/Menue", kTwoProjectsTree}, {"P/Статья.html", kPage}, {"P/Заметка.htm", "<html>\r\n"}},
     [](Session& s) {
         // The double-click fills the edit field; loading another page must clear and disable it.
         s.click("Статья");
         QListWidget* list = FormHTMLKategory->ListKategory;
         list->setCurrentRow(0);
         FormHTMLKategory->ListKategoryDblClick();
         ASSERT_FALSE(FormHTMLKategory->EditKategory->text().isEmpty());
         s.click("Заметка");
         EXPECT_TRUE(FormHTMLKategory->EditKategory->text().isEmpty());
         EXPECT_FALSE(FormHTMLKategory->EditKategory->isEnabled());
     },
     {}},

    {"keywordsFileOpensInTheTextEditorWhateverItsCase",
     {{"P/Menue", kTwoProjectsTree}, {"P/KEYWORDS", cp1251("кот\r\n")}},
     [](Session& s) {
         Form_keys->show();
         triggerAction(Form_keys, "OpenListClick");
         // The file is found by the name it has on disk, "KEYWORDS", and passed to the launcher.
         EXPECT_EQ(s.launcher.started, QStringList{"notepad.exe " + s.ws.program.file("P/KEYWORDS")});
     },
     {}},

    {"makeFilesStopsAtAnEntryThatGivesNoPageName",
     {{"P/Menue", kTwoProjectsTree}, {"P/keywords", cp1251("url:x\r\nкот\r\n")}},
     [](Session& s) {
         // "url:x" gives no page name, so the run stops with a single message and writes nothing.
         Form_keys->show();
         triggerAction(Form_keys, "Check_html_files");
         EXPECT_EQ(s.ws.dialogs.messages.size(), 1);
         Form_keys->close();
     },
     {}},
};

class LoseNothing : public ::testing::TestWithParam<Fault> {};

}  // namespace

// The expected files start from the folder as it is once the windows are made, so anything their
// creation writes is not counted as a change.
TEST_P(LoseNothing, filesHoldWhatTheUserDid) {
    const Fault& fault = GetParam();
    Session session(fault.before);
    Files expected = session.ws.program.snapshot();
    fault.act(session);
    for (auto it = fault.changed.begin(); it != fault.changed.end(); ++it) {
        // A null value marks a file that must be gone afterwards; any other value is that file's
        // new content.
        if (it.value().isNull())
            expected.remove(it.key());
        else
            expected.insert(it.key(), it.value());
    }
    EXPECT_EQ(session.ws.program.snapshot(), expected);
}

// Each case is named after its fault in the test output.
INSTANTIATE_TEST_SUITE_P(ToolWindows, LoseNothing, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });
