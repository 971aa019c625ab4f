// Insert Picture of a GIF: the note gets the first frame, the clipboard the frame as an image
// beside the whole GIF under "GIF Image"; a damaged GIF, or one without frames, is an error
// and the note and the clipboard stay.

#include "EditorFixture.h"

#include "components/ComponentUnits.h"
#include "components/LgGIF.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

// The pixels as ImageMagick lists them, without its header line.
QByteArray pixelList(const QString& file) {
    const QByteArray text = runShell(QStringLiteral("convert '%1' -alpha off -depth 8 txt:-").arg(file));
    return text.mid(text.indexOf('\n') + 1);
}

}  // namespace

TEST(EditorGifPictures, insertedGifReadsBackAsItsFirstFrame) {
    for (const char* tool : {"convert"})
        if (!haveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    initializeComponentUnits();
    EditorFixture editor;
    const QString gif = editor.folder.file("кот.gif");
    runShell(QStringLiteral("convert -delay 10 -seed 2 -size 13x9 plasma: -colors 30 -size 13x9 xc:green '%1'").arg(gif));
    editor.type("a");
    editor.dialogs.files = {gif};
    editor.form->Picture1Click();

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasImage());
    const QByteArray block = data->data(kGifClipboardFormat);
    ASSERT_GT(block.size(), 4);
    const quint32 length = quint8(block[0]) | quint8(block[1]) << 8 | quint8(block[2]) << 16 | quint32(quint8(block[3])) << 24;
    EXPECT_EQ(length, quint32(block.size() - 4));
    EXPECT_TRUE(block.mid(4).startsWith("GIF89a"));

    const QString rtf = editor.folder.file("note.rtf");
    editor.dialogs.saveFiles = {rtf};
    ASSERT_TRUE(editor.form->FileSave());
    const QString out = editor.folder.file("out");
    int code = 0;
    runShell(QStringLiteral("mkdir -p '%1' && '%2/rtftool' pictures '%3' '%1'").arg(out, LEDGROVE_BIN_DIR, rtf), &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(pixelList(out + "/picture1.png"), pixelList(gif + "[0]"));
}

TEST(EditorGifPictures, damagedGifIsAnErrorAndChangesNothing) {
    initializeComponentUnits();
    EditorFixture editor;
    editor.type("text");
    editor.folder.write("cut.gif", QByteArray("GIF89a\x05\x00", 8));
    editor.folder.write("wrong.gif", "GIF90a and the rest");
    for (const auto& [name, message] : {std::pair{"cut.gif", "Stream read error"}, std::pair{"wrong.gif", "Unknown GIF version"}}) {
        SCOPED_TRACE(name);
        editor.dialogs.files = {editor.folder.file(name)};
        try {
            editor.form->Picture1Click();
            ADD_FAILURE() << "no error";
        } catch (const EInvalidGraphic& error) {
            EXPECT_STREQ(error.what(), message);
        }
        EXPECT_EQ(editor.form->Editor->Lines.Text(), "text\r\n");
    }
}

TEST(EditorGifPictures, aGifWithoutFramesIsRefusedAndTheClipboardKeepsWhatItHeld) {
    initializeComponentUnits();
    // A header and a 2x2 screen descriptor, with and without the trailer.
    const QByteArray screen("GIF89a\x02\x00\x02\x00\x00\x00\x00", 13);
    for (const QByteArray& gif : {screen, screen + ";"}) {
        SCOPED_TRACE(gif.size());
        EditorFixture editor;
        editor.type("text");
        editor.folder.write("empty.gif", gif);
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        editor.dialogs.files = {editor.folder.file("empty.gif")};
        // Insert > Insert Picture, clicked as the user does, so the error reaches the user as
        // every error of a command does.
        QAction* picture = editor.form->findChild<QAction*>(QStringLiteral("Picture1"));
        ASSERT_TRUE(picture);
        auto* insert = qobject_cast<QMenu*>(picture->parent());
        ASSERT_TRUE(insert);
        insert->popup(editor.form->mapToGlobal(QPoint(20, 20)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(insert));
        QTest::mouseClick(insert, Qt::LeftButton, {}, insert->actionGeometry(picture).center());
        EXPECT_EQ(editor.dialogs.messages, QStringList{"No GIF Data to write"});
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        EXPECT_EQ(editor.form->Editor->Lines.Text(), "text\r\n");
    }
}
