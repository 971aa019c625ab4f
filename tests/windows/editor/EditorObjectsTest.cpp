// "Insert Object" in the editor: the menu item reaches the control's insert-object box, the
// note shows "Modified", and what it saves reads back with the object.

#include "EditorFixture.h"

#include "rtf/ObjectData.h"
#include "rtf/RtfReader.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

TEST(EditorObjects, insertObjectFromTheMenuEmbedsTheFileAndMarksTheNoteModified) {
    EditorFixture editor;
    editor.type("ab");
    editor.form->Editor->setModified(false);
    editor.form->RichEditChange();
    editor.folder.write(QStringLiteral("Смета.ods"), "spreadsheet bytes");
    InsertObjectChoice choice;
    choice.source = InsertObjectChoice::Source::FromFile;
    choice.file = editor.folder.file(QStringLiteral("Смета.ods"));
    editor.dialogs.insertObjects.push_back(choice);
    auto* item = editor.form->MainMenu->findChild<QAction*>(QStringLiteral("Object1"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), QStringLiteral("Insert Object"));
    item->trigger();
    EXPECT_EQ(editor.form->Editor->objectCount(), 1);
    EXPECT_EQ(editor.panel(1), QStringLiteral("Modified"));
    EXPECT_TRUE(editor.launcher.opened.isEmpty());

    const QString file = editor.folder.file(QStringLiteral("note.rtf"));
    editor.dialogs.saveFiles = {file};
    ASSERT_TRUE(editor.form->FileSave());
    const QByteArray saved = editor.folder.read(QStringLiteral("note.rtf")).value_or(QByteArray());
    const rtf::Document document = rtf::readRtf(std::string_view(saved.constData(), static_cast<std::size_t>(saved.size())));
    const rtf::Object* object = nullptr;
    for (const rtf::Run& run : document.runs(0)) {
        if (document.object(run)) object = document.object(run);
    }
    ASSERT_TRUE(object);
    const rtf::ObjectContents contents = rtf::objectContents(*object);
    EXPECT_EQ(contents.kind, rtf::ObjectKind::Package);
    EXPECT_EQ(contents.package.fileName, "Смета.ods");
    EXPECT_EQ(contents.package.data, "spreadsheet bytes");
}

// A new object opens at once; undoing its insertion with the Undo command takes it out of the
// note and closes its copy, so what the other program saves later comes back nowhere.
TEST(EditorObjects, undoingANewObjectClosesItsCopy) {
    EditorFixture editor;
    editor.type("ab");
    editor.form->Editor->setModified(false);
    editor.form->RichEditChange();
    InsertObjectChoice choice;
    choice.kind = 0;
    editor.dialogs.insertObjects.push_back(choice);
    editor.form->MainMenu->findChild<QAction*>(QStringLiteral("Object1"))->trigger();
    ASSERT_EQ(editor.launcher.opened.size(), 1);
    const QString copy = editor.launcher.opened.first();
    ASSERT_TRUE(QFileInfo::exists(copy));

    editor.form->EditUndoCmd->trigger();
    EXPECT_EQ(editor.form->Editor->objectCount(), 0);
    EXPECT_EQ(editor.form->Editor->Lines.Text(), QStringLiteral("ab\r\n"));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(copy).path()));
    EXPECT_TRUE(editor.form->Editor->OpenCopies().empty());
}

// A click on an object or a picture selects it, as the right-click menu of an object needs;
// a click beside it places the caret; a double click opens the object.
TEST(EditorObjects, aClickOnAnObjectSelectsItAndADoubleClickOpensIt) {
    EditorFixture editor;
    editor.type("ab");
    editor.folder.write(QStringLiteral("Смета.ods"), "spreadsheet bytes");
    InsertObjectChoice choice;
    choice.source = InsertObjectChoice::Source::FromFile;
    choice.file = editor.folder.file(QStringLiteral("Смета.ods"));
    editor.dialogs.insertObjects.push_back(choice);
    editor.form->Object1Click();
    QTest::keyClick(editor.form->Editor, Qt::Key_End);
    editor.type("cd");
    TLgRichEdit* text = editor.form->Editor;
    ASSERT_EQ(text->objectCount(), 1);
    QTextCursor at(text->document());
    at.setPosition(2);
    const QRect before = text->cursorRect(at);
    at.setPosition(3);
    const QRect after = text->cursorRect(at);
    ASSERT_GT(after.left(), before.left() + 4);
    const QPoint centre((before.left() + after.left()) / 2, before.center().y());

    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(text->GetSelection().min, 2);
    EXPECT_EQ(text->GetSelection().max, 3);
    EXPECT_EQ(text->SelectionType(), stObject);
    QMenu* menu = text->GetPopupMenu();
    ASSERT_TRUE(menu);
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_TRUE(menu->actions().first()->text().endsWith(QStringLiteral("Properties")));

    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(after.left() + 30, after.center().y()));
    EXPECT_EQ(text->GetSelection().min, text->GetSelection().max) << "a click on the text after it only moves the caret";

    // A double click opens it, as its primary verb does.
    ASSERT_TRUE(editor.launcher.opened.isEmpty());
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(text->viewport(), Qt::LeftButton, {}, centre);
    ASSERT_EQ(editor.launcher.opened.size(), 1);
    EXPECT_TRUE(editor.launcher.opened.first().endsWith(QStringLiteral("Смета.ods")));
    EXPECT_EQ(text->Lines.Text().size(), QStringLiteral("ab\uFFFCcd\r\n").size()) << "the text stays as it was";
}

TEST(EditorObjects, aCancelledBoxChangesNothing) {
    EditorFixture editor;
    editor.type("ab");
    const QString before = editor.form->Editor->Lines.Text();
    editor.form->Object1Click();
    EXPECT_EQ(editor.form->Editor->Lines.Text(), before);
    EXPECT_EQ(editor.form->Editor->objectCount(), 0);
}

}  // namespace
