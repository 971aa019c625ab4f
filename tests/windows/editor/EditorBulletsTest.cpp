// Bullets made with the Bullets button are written as the control writes them (a Symbol font
// entry and its glyph 0xB7), so that other readers draw a bullet; a bullet read from a file
// is written back with the bytes it was read with.

#include "EditorFixture.h"
#include "support/QtOutsideReaders.h"

#include <QRegularExpression>
#include <QToolBar>
#include <gtest/gtest.h>

TEST(EditorBullets, aBulletMadeWithTheButtonIsDrawnAsABulletByOtherReaders) {
    EditorFixture editor;
    editor.type("дом");
    QTest::mouseClick(editor.form->StandardToolBar->widgetForAction(editor.form->BulletsBtn), Qt::LeftButton);
    QTest::keyClick(editor.form->Editor, Qt::Key_Return);
    editor.type("сад");
    const QString file = editor.folder.file("note.rtf");
    editor.dialogs.saveFiles = {file};
    ASSERT_TRUE(editor.form->FileSave());

    const QString saved = QString::fromLatin1(editor.folder.read("note.rtf").value_or(QByteArray()));
    const QRegularExpressionMatch symbol = QRegularExpression(R"(\{\\f(\d+)\\fnil\\fcharset2 Symbol;\})").match(saved);
    ASSERT_TRUE(symbol.hasMatch()) << saved.toStdString();
    const QString font = symbol.captured(1);
    EXPECT_TRUE(saved.contains("{\\pntext\\f" + font + " \\'b7\\tab}")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("{\\*\\pn\\pnlvlblt\\pnf" + font + "\\pnindent0\\pnstart1{\\pntxtb \\'b7}}")) << saved.toStdString();

    // unrtf reads the marker in the Symbol font as a bullet before each paragraph.
    if (haveProgram(QStringLiteral("unrtf"))) {
        const QString html = unrtfHtml(file);
        EXPECT_EQ(html.count(QStringLiteral("&bull;")), 2) << html.toStdString();
    }
    if (!haveProgram(QStringLiteral("soffice"))) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    const QString odt = convertToOdt(editor.folder, QStringLiteral("note.rtf"));
    ASSERT_FALSE(odt.isEmpty());
    const std::vector<OdfBullet> bullets = odfBullets(runShell(QStringLiteral("unzip -p '%1' styles.xml content.xml").arg(odt)));
    ASSERT_FALSE(bullets.empty());
    EXPECT_EQ(bullets.front(), (OdfBullet{"\u00B7", "Symbol"}));
    const OdfParagraphs paragraphs = odfParagraphs(runShell(QStringLiteral("unzip -p '%1' content.xml").arg(odt)));
    EXPECT_TRUE(paragraphOf(paragraphs, "дом").inList);
    EXPECT_TRUE(paragraphOf(paragraphs, "сад").inList);
}

TEST(EditorBullets, aBulletReadFromAFileKeepsItsOwnBytes) {
    const QByteArray group = "{\\*\\pn\\pnlvlblt\\pnindent0\\pnstart1}";
    EditorFixture editor;
    editor.folder.write("note.rtf", "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}\r\n\\pard" + group +
                                        "\\fi-200\\li200\\f0\\fs20 \\'e4\\'ee\\'ec\\par\\pard plain\\par}");
    const QString file = editor.folder.file("note.rtf");
    editor.form->PerformFileOpen(file);
    editor.form->Editor->SetSelection(4, 4, false);
    editor.type("x");
    editor.dialogs.saveFiles = {file};
    ASSERT_TRUE(editor.form->FileSave());
    const QByteArray saved = editor.folder.read("note.rtf").value_or(QByteArray());
    EXPECT_TRUE(saved.contains(group)) << saved.toStdString();
    EXPECT_FALSE(saved.contains("Symbol")) << saved.toStdString();
}
