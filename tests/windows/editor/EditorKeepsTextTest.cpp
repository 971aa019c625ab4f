// The editor loses nothing a user puts in: text beside pictures, formats set on mixed
// selections, the last paragraph's format, literal replacement characters. Each case goes
// through the window's real controls and a saved file.

#include "EditorFixture.h"
#include "support/QtOutsideReaders.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace {

// A 2 x 1 bitmap, 24 bits a pixel, red and blue, with `gap` bytes between its headers and its
// pixels.
QByteArray smallBitmap(int gap = 0) {
    QByteArray bytes;
    // Writes each value least significant byte first, as the bitmap format stores its header
    // fields.
    auto word = [&](quint16 v) { bytes.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto dword = [&](quint32 v) { word(quint16(v & 0xFFFF)), word(quint16(v >> 16)); };
    bytes.append("BM");
    // File size field: 14-byte file header, 40-byte info header, the gap, then 8 pixel bytes. With
    // `gap` 10 that is 72.
    dword(14 + 40 + gap + 8);
    dword(0);
    // Offset of the pixels from the start of the file (54 plus the gap). A reader must follow it
    // rather than assume the pixels start at 54.
    dword(14 + 40 + gap);
    // Info header: its size 40, width 2, height 1, one plane, 24 bits, no compression, 8 bytes of
    // pixel data, the two resolutions, and zero for both colour counts.
    dword(40), dword(2), dword(1), word(1), word(24), dword(0), dword(8), dword(2835), dword(2835), dword(0), dword(0);
    // The gap is filled with 0x7F, so a reader that ignores the offset would see grey, not red and
    // blue.
    bytes.append(QByteArray(gap, '\x7F'));
    // Pixels in blue-green-red order: 00 00 FF is red, FF 00 00 is blue, and two zero bytes pad
    // the 6-byte row to a multiple of 4.
    bytes.append("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);
    return bytes;
}

// Counts occurrences of a substring, so a picture group saved twice shows up as 2.
int count(const QByteArray& bytes, const char* what) { return static_cast<int>(bytes.count(what)); }

// The text of a saved file as the control reads it back: paragraphs end with "\r", a picture
// is U+FFFC.
QString textOfFile(const QString& file) {
    // A separate control reads the file, so the check sees what was written to disk and not what
    // the editor still holds in memory.
    TLgRichEdit control;
    control.Lines.LoadFromFile(file);
    return control.GetTextRange(0, -1);
}

// An input method event with no preedit text and only a commit string, so the text arrives as a
// finished composition and not as key presses.
void commit(QWidget* widget, const QString& text) {
    QInputMethodEvent event(QString(), {});
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

// Drops at the point on screen where the caret would stand at `position`, taken from the centre of
// the cursor rectangle.
void dropText(TLgRichEdit* editor, int position, const QString& text) {
    QTextCursor cursor(editor->document());
    cursor.setPosition(position);
    const QPoint at = editor->cursorRect(cursor).center();
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The events go to the viewport, the widget under the mouse in a scroll area. Enter, move and
    // drop are sent in the order a real drag produces them. `data` outlives all three calls
    // because each `sendEvent` returns before the function ends.
    QApplication::sendEvent(editor->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor->viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor->viewport(), &drop);
}

// The character the control puts in its text where a picture stands.
const QString kPicture(QChar::ObjectReplacementCharacter);

}  // namespace

// Each case starts a fresh window, types "before " (7 characters, positions 0 to 6), inserts the
// bitmap at position 7 through the scripted file dialog, then runs its action with the caret after
// the picture.
TEST(EditorPictures, textBesideAPictureIsSavedAsTextAndThePictureOnce) {
    struct Case {
        const char* name;
        std::function<void(EditorFixture&)> after;  // with the caret right after the picture
        QString text;                               // the whole text read back
    };
    const Case cases[] = {
        {"typed", [](EditorFixture& e) { e.type("ab"); }, "before " + kPicture + "ab"},
        {"pasted", [](EditorFixture& e) {
             QGuiApplication::clipboard()->setText("ab");
             QTest::keyClick(e.form->Editor, Qt::Key_V, Qt::ControlModifier);
         },
         "before " + kPicture + "ab"},
        {"dropped", [](EditorFixture& e) { dropText(e.form->Editor, e.form->Editor->SelStart(), "ab"); }, "before " + kPicture + "ab"},
        {"from the input method", [](EditorFixture& e) { commit(e.form->Editor, "ab"); }, "before " + kPicture + "ab"},
        {"typed on a new line", [](EditorFixture& e) {
             // Return starts a new paragraph, which reads back as "\r" between the picture and the
             // text.
             QTest::keyClick(e.form->Editor, Qt::Key_Return);
             e.type("ab");
         },
         "before " + kPicture + "\rab"},
        {"typed over a selection that ends with the picture", [](EditorFixture& e) {
             // Positions 3 to 8 cover "ore " and the picture at 7, so typing replaces both: "bef"
             // + "ab" = "befab", with no picture left.
             e.form->Editor->SetSelection(3, 8, false);
             e.type("ab");
         },
         "befab"},
        {"typed before it", [](EditorFixture& e) {
             // Position 7 is just before the picture, so "ab" lands between the space and the
             // picture.
             e.form->Editor->SetSelection(7, 7, false);
             e.type("ab");
         },
         "before ab" + kPicture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture editor;
        editor.folder.write("p.bmp", smallBitmap());
        editor.type("before ");
        editor.dialogs.files = {editor.folder.file("p.bmp")};
        editor.form->Picture1Click();
        c.after(editor);
        const QString file = editor.folder.file("note.rtf");
        editor.dialogs.saveFiles = {file};
        ASSERT_TRUE(editor.form->FileSave());
        const QByteArray saved = editor.folder.read("note.rtf").value_or(QByteArray());
        // The expected number of picture groups follows from the expected text: 1 in most cases, 0
        // for "befab".
        EXPECT_EQ(count(saved, "{\\pict"), c.text.count(kPicture)) << saved.toStdString();
        EXPECT_EQ(textOfFile(file), c.text);
    }
}

// The character arrives as committed text and no picture is inserted, so the file must hold no
// picture group for it.
TEST(EditorPictures, aLiteralReplacementCharacterStaysText) {
    EditorFixture editor;
    editor.type("a");
    commit(editor.form->Editor, kPicture + "b");
    const QString file = editor.folder.file("note.rtf");
    editor.dialogs.saveFiles = {file};
    ASSERT_TRUE(editor.form->FileSave());
    const QByteArray saved = editor.folder.read("note.rtf").value_or(QByteArray());
    EXPECT_EQ(count(saved, "{\\pict"), 0);
    EXPECT_EQ(textOfFile(file), "a" + kPicture + "b");
    // Read back and saved again, it is still the character.
    editor.form->PerformFileOpen(file);
    editor.type("c");
    // The second save writes over the file just opened, so a character read back as text must be
    // written as text again.
    ASSERT_TRUE(editor.form->FileSave());
    EXPECT_EQ(textOfFile(file), "ca" + kPicture + "b");
}

// Positions 0 to 13 cover "zero one two ", where only "one" already has the attribute. Applying it
// must set it on every character rather than toggle it off, and must not hang.
TEST(EditorFormats, underlineAndHiddenOnAMixedSelectionReturnAtOnceAndCoverIt) {
    struct Case {
        const char* name;
        const char* rtf;  // "one" already holds the attribute
        std::function<void(TFormEdit&)> apply;
        bool underline;  // else hidden
    };
    const Case cases[] = {
        {"U", "{\\rtf1 zero {\\ul one} two three\\par}",
         [](TFormEdit& f) { QTest::mouseClick(f.StandardToolBar->widgetForAction(f.UnderlineButton), Qt::LeftButton); }, true},
        {"Hiden", "{\\rtf1 zero {\\v one} two three\\par}", [](TFormEdit& f) { f.HiddenItem->trigger(); }, false},
        {"Hiden over underline", "{\\rtf1 zero {\\ul one} two {\\v three}\\par}", [](TFormEdit& f) { f.HiddenItem->trigger(); }, false},
    };
    // The watchdog fails the run if a case takes more than 10 seconds. `step` records the case
    // under way.
    Watchdog watchdog(std::chrono::seconds(10));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        watchdog.step(c.name);
        EditorFixture editor;
        editor.form->Editor->Lines.LoadFromBytes(c.rtf);
        editor.form->Editor->SetSelection(0, 13, false);
        c.apply(*editor.form);
        const QString file = editor.folder.file("note.rtf");
        editor.dialogs.saveFiles = {file};
        ASSERT_TRUE(editor.form->FileSave());
        TLgRichEdit control;
        control.Lines.LoadFromFile(file);
        // Each character is selected alone in the file read back, so a gap anywhere in the 13
        // shows up with its position.
        for (int at = 0; at < 13; ++at) {
            control.SetSelection(at, at + 1, false);
            EXPECT_TRUE(c.underline ? control.SelAttributes.Style() & fsUnderline : control.SelAttributes.Hidden()) << at;
        }
    }
}

TEST(EditorParagraphs, aCentredBulletedIndentedLastParagraphSurvivesTwoSaves) {
    // Checked once before the loop. Without LibreOffice, the editor's own read-back still runs for
    // both saves.
    const bool haveOffice = haveProgram(QStringLiteral("soffice"));
    EditorFixture editor;
    editor.type("first");
    QTest::keyClick(editor.form->Editor, Qt::Key_Return);
    editor.type("last");
    QToolBar* bar = editor.form->StandardToolBar;
    // Both buttons act on the paragraph holding the caret, which is "last".
    QTest::mouseClick(bar->widgetForAction(editor.form->CenterAlign), Qt::LeftButton);
    QTest::mouseClick(bar->widgetForAction(editor.form->BulletsBtn), Qt::LeftButton);
    // The first-line mark dragged 24 pixels right: 18 points.
    QLabel* mark = editor.form->FirstInd;
    // The press is made at the horizontal middle of the mark and 5 pixels from its top.
    const QPoint centre(mark->width() / 2, 5);
    QTest::mousePress(mark, Qt::LeftButton, {}, centre);
    // The move is built by hand so that it carries the left button as held during the drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(centre + QPoint(24, 0)), mark->mapToGlobal(QPointF(centre + QPoint(24, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(mark, &move);
    QTest::mouseRelease(mark, Qt::LeftButton, {}, centre + QPoint(24, 0));
    TLgParaAttributes& paragraph = editor.form->Editor->Paragraph;
    ASSERT_EQ(paragraph.Alignment(), 2);
    ASSERT_EQ(paragraph.Numbering(), richedit::PFN_BULLET);
    ASSERT_GT(paragraph.FirstIndent(), 0);
    // A snapshot of the whole paragraph format as set through the controls, compared after each
    // reopen.
    richedit::ParaFormat typed;
    paragraph.GetAttributes(typed);

    const QString file = editor.folder.file("note.rtf");
    editor.dialogs.saveFiles = {file};
    // The second pass saves a file that was read back, so the format must survive being read as
    // well as written.
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        ASSERT_TRUE(editor.form->FileSave());
        editor.form->PerformFileOpen(file);
        // "first" and its "\r" take positions 0 to 5, so position 8 lies inside "last".
        editor.form->Editor->SetSelection(8, 8, false);
        richedit::ParaFormat read;
        paragraph.GetAttributes(read);
        EXPECT_EQ(read, typed);
        // The first paragraph must stay as it was typed: the last paragraph's format must not
        // spread to it.
        editor.form->Editor->SetSelection(0, 0, false);
        EXPECT_EQ(paragraph.Alignment(), 0);
        EXPECT_EQ(paragraph.Numbering(), 0);
        if (!haveOffice) continue;
        const QString odt = convertToOdt(editor.folder, "note.rtf");
        ASSERT_FALSE(odt.isEmpty());
        const OdfParagraph last = paragraphOf(odfParagraphs(runShell(QStringLiteral("unzip -p '%1' content.xml").arg(odt))), "last");
        EXPECT_TRUE(last.inList);
        EXPECT_EQ(last.property("fo:text-align"), "center");
        // A positive left margin shows the indent reached LibreOffice.
        EXPECT_GT(odfTwips(last.property("fo:margin-left")), 0);
    }
    // Skipped only at the end, so the checks that need no LibreOffice still count.
    if (!haveOffice) GTEST_SKIP() << "LibreOffice (soffice) is not installed: read back by the editor only";
}

TEST(EditorFonts, aNewNoteTypesInTheEditorsFont) {
    EditorFixture editor;
    // The old note uses Courier New at 8 points, so a font carried over from it would fail the
    // checks below.
    editor.folder.write("old.rtf", "{\\rtf1{\\fonttbl{\\f0 Courier New;}}\\f0\\fs16 old\\par}");
    editor.form->PerformFileOpen(editor.folder.file("old.rtf"));
    // A node without a file, as the main window shows one.
    editor.form->EditFileFromTree();
    editor.type("new");
    editor.form->Editor->selectAll();
    EXPECT_EQ(editor.form->Editor->SelAttributes.Name(), "Arial");
    EXPECT_EQ(editor.form->Editor->SelAttributes.Size(), 11);
}

TEST(EditorPictures, aBitmapWithAGapBeforeItsPixelsReadsAsImageMagickReadsIt) {
    TestFolder folder;
    folder.write("gap.bmp", smallBitmap(10));
    const QImage image = loadPictureFile(folder.file("gap.bmp"));
    ASSERT_EQ(image.size(), QSize(2, 1));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0xFF, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 0xFF));
    // `compare` with the AE metric prints the number of differing pixels, and prints it on stderr,
    // hence the redirect. "0" means the two images are the same.
    if (!haveProgram("compare")) GTEST_SKIP() << "ImageMagick (compare) is not installed";
    ASSERT_TRUE(image.save(folder.file("ours.png")));
    EXPECT_EQ(runShell(QStringLiteral("compare -metric AE '%1' '%2' null: 2>&1").arg(folder.file("gap.bmp"), folder.file("ours.png"))).trimmed(), "0");
}

TEST(EditorKeepsText, aPlainTextNoteAsksBeforeACharacterWindows1251CannotHoldBecomesAQuestionMark) {
    EditorFixture editor;
    // Plain-text bytes in windows-1251, ending with a CRLF.
    const QByteArray buy = "\xCA\xF3\xEF\xE8\xF2\xFC\r\n";  // windows-1251
    editor.folder.write("plan.TXT", buy);
    const QString file = editor.folder.file("plan.TXT");
    editor.form->PerformFileOpen(file);
    // Ω has no byte in windows-1251. It is typed at the start, where the caret stands after
    // opening.
    editor.type(QString::fromUtf8("Ω "));

    // The scripted answer is Cancel: the save fails, the file keeps its bytes, and the note stays
    // marked as modified.
    editor.dialogs.answers = {false};
    EXPECT_FALSE(editor.form->FileSave());
    ASSERT_EQ(editor.dialogs.confirmations.size(), 1);
    EXPECT_TRUE(editor.dialogs.confirmations[0].contains(QString::fromUtf8("Ω"))) << editor.dialogs.confirmations[0].toStdString();
    EXPECT_EQ(editor.folder.read("plan.TXT"), buy);
    EXPECT_EQ(editor.panel(1), "Modified");

    // An RTF note keeps the character: no question.
    editor.dialogs.saveFiles = {editor.folder.file("plan.rtf")};
    // Saving as RTF asks nothing, so the count of questions stays at 1.
    ASSERT_TRUE(editor.form->FileSaveAs());
    EXPECT_EQ(editor.dialogs.confirmations.size(), 1);
    EXPECT_TRUE(textOfFile(editor.folder.file("plan.rtf")).startsWith(QString::fromUtf8("Ω ")));

    // Confirmed, the plain-text note is written as windows-1251 has it.
    editor.form->PerformFileOpen(file);
    editor.type(QString::fromUtf8("Ω "));
    editor.dialogs.answers = {true};
    ASSERT_TRUE(editor.form->FileSave());
    EXPECT_EQ(editor.dialogs.confirmations.size(), 2);
    // Ω becomes "?" and the space after it stays, giving "? " before the old bytes.
    EXPECT_EQ(editor.folder.read("plan.TXT"), "? " + buy);

    // Text windows-1251 holds is saved without a question.
    editor.form->PerformFileOpen(file);
    editor.type(QString::fromUtf8("ё€ "));
    ASSERT_TRUE(editor.form->FileSave());
    EXPECT_EQ(editor.dialogs.confirmations.size(), 2);
    // ё and € are written as the bytes 0xB8 and 0x88, before the "? " saved earlier.
    EXPECT_EQ(editor.folder.read("plan.TXT"), "\xB8\x88 ? " + buy);
}

// A picture pasted into a plain-text note: the question says the picture is left out and which
// characters become "?"; Cancel keeps everything in the editor, OK writes what the file holds.
TEST(EditorKeepsText, aPlainTextNoteWithAPictureSaysThePictureIsLeftOutAndCancelKeepsIt) {
    EditorFixture editor;
    editor.folder.write("n.txt", "abc\r\n");
    editor.folder.write("p.bmp", smallBitmap());
    const QString file = editor.folder.file("n.txt");
    editor.form->PerformFileOpen(file);
    editor.dialogs.files = {editor.folder.file("p.bmp")};
    editor.form->Picture1Click();
    // The picture goes in at the caret and é is typed after it, so the text shown is the picture,
    // "é", then the old line.
    editor.type(QString::fromUtf8("é"));
    const QString shown = editor.form->Editor->GetTextRange(0, -1);
    ASSERT_EQ(shown, kPicture + QString::fromUtf8("éabc\r"));

    editor.dialogs.answers = {false};
    // The save goes through the window's action, the path a user's command takes.
    editor.form->FileSaveCmd->trigger();
    ASSERT_EQ(editor.dialogs.confirmations.size(), 1);
    EXPECT_EQ(editor.dialogs.confirmations[0],
              QString::fromUtf8("\"%1\" is plain text in windows-1251, which cannot hold all of this text: the picture or object "
                                "in the text is left out; these characters are written as \"?\": \"é\" (U+00E9).\nSave anyway? "
                                "Cancel keeps everything in the editor as it is.")
                  .arg(file));
    // After Cancel, neither the file nor the editor's text has changed.
    EXPECT_EQ(editor.folder.read("n.txt"), "abc\r\n");
    EXPECT_EQ(editor.form->Editor->GetTextRange(0, -1), shown);
    EXPECT_EQ(editor.panel(1), "Modified");
    // The picture kept is the picture: saved into a rich-text file it is there whole.
    editor.dialogs.saveFiles = {editor.folder.file("kept.rtf")};
    // Saving the same text as RTF writes exactly one picture group, so Cancel kept the real
    // picture and not just its placeholder character.
    ASSERT_TRUE(editor.form->FileSaveAs());
    EXPECT_EQ(count(editor.folder.read("kept.rtf").value_or(QByteArray()), "{\\pict"), 1);

    editor.form->PerformFileOpen(file);
    editor.dialogs.files = {editor.folder.file("p.bmp")};
    editor.form->Picture1Click();
    editor.type(QString::fromUtf8("é"));
    editor.dialogs.answers = {true};
    editor.form->FileSaveCmd->trigger();
    EXPECT_EQ(editor.dialogs.confirmations.size(), 2);
    // Confirmed: the picture is left out, é becomes "?", and the old line follows.
    EXPECT_EQ(editor.folder.read("n.txt"), "?abc\r\n");
    // A successful save clears the modified mark.
    EXPECT_EQ(editor.panel(1), "");
}

// A replacement character typed as text is no picture: the question lists it among the
// characters that become "?".
TEST(EditorKeepsText, aLiteralReplacementCharacterInAPlainTextNoteIsNamedAsACharacter) {
    EditorFixture editor;
    editor.folder.write("n.txt", "abc\r\n");
    editor.form->PerformFileOpen(editor.folder.file("n.txt"));
    commit(editor.form->Editor, kPicture);
    editor.dialogs.answers = {false};
    editor.form->FileSaveCmd->trigger();
    ASSERT_EQ(editor.dialogs.confirmations.size(), 1);
    // The question lists the character with its code point, as it does for any character
    // windows-1251 lacks.
    EXPECT_TRUE(editor.dialogs.confirmations[0].contains("written as \"?\": \"" + kPicture + "\" (U+FFFC)"))
        << editor.dialogs.confirmations[0].toStdString();
    // The word "picture" is absent, so the character was not taken for an inserted picture.
    EXPECT_FALSE(editor.dialogs.confirmations[0].contains("picture")) << editor.dialogs.confirmations[0].toStdString();
    editor.dialogs.answers = {true};
    editor.form->FileSaveCmd->trigger();
    EXPECT_EQ(editor.folder.read("n.txt"), "?abc\r\n");
}
